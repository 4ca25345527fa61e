#include "foundation/dynamic_library.h"

#include "foundation/path.h"

DynamicLibrary::DynamicLibrary(const std::u16string& path) {
    // A path without a placeholder needs no module path: the shell library is
    // loaded during static initialisation, before tests choose theirs.
    std::u16string expanded = path;
    if (!path.empty() && path[0] == u'%')
        expanded = get_expanded_path(path);
    else
        for (auto& c : expanded)
            if (c == u'/') c = u'\\';
    module_ = ce::LoadLibrary(expanded.c_str());
}

DynamicLibrary::~DynamicLibrary() {
    release();
}

void DynamicLibrary::release() {
    if (module_) ce::FreeLibrary(module_);
    module_ = nullptr;
}

ce::FARPROC DynamicLibrary::function(const char* name) const {
    return module_ ? ce::GetProcAddress(module_, name) : nullptr;
}

DynamicLibrary& shell_library() {
    // Never destroyed: the library stays loaded until the process ends, even
    // for code that runs during static destruction.
    static DynamicLibrary* library = new DynamicLibrary(u"aygshell.dll");
    return *library;
}

namespace {
// Loads it during static initialisation, before the main routine.
[[maybe_unused]] const bool shell_library_loaded = shell_library().is_loaded();
}  // namespace
