// A loaded library, owned: released when the owner goes.
#pragma once

#include "platform/process/module.h"

#include <string>

class DynamicLibrary {
public:
    // Expands the path (placeholders) and loads the library; a library that
    // cannot be loaded leaves the object without a module.
    explicit DynamicLibrary(const std::u16string& path);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Frees the library and forgets the handle.
    void release();
    bool is_loaded() const { return module_ != nullptr; }
    ce::HMODULE module() const { return module_; }
    // The export, or nullptr when the library is not loaded or lacks it.
    ce::FARPROC function(const char* name) const;

private:
    ce::HMODULE module_ = nullptr;
};

// The shell library "aygshell.dll", loaded while the program's static data
// is initialised and kept to the end of the process.
DynamicLibrary& shell_library();
