// Libraries. The handheld's system libraries that the program loads by name
// ("aygshell.dll", "tapres.dll", "imgdecmp.dll") are provided by the platform
// itself: built-in modules with a table of exports that platform parts fill
// in with register_builtin_export. Any other name is a device path to an ELF
// shared object, loaded with dlopen (lookup without regard to case).
#pragma once

#include "platform/kernel/types.h"

namespace ce {

using FARPROC = void (*)();

constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;

// Null with ERROR_MOD_NOT_FOUND when there is no such library.
HMODULE LoadLibrary(const char16_t* name);
HMODULE LoadLibraryEx(const char16_t* name, HANDLE reserved, DWORD flags);
// Null with ERROR_PROC_NOT_FOUND when the library has no such export. A
// name whose value is below 0x10000 is an ordinal.
FARPROC GetProcAddress(HMODULE module, const char* name);
inline FARPROC GetProcAddress(HMODULE module, std::uintptr_t ordinal) {
    return GetProcAddress(module, reinterpret_cast<const char*>(ordinal));
}
BOOL FreeLibrary(HMODULE module);

// Adds an export of a built-in library (by name, by ordinal when ordinal is
// not 0). The library exists once it has an export or is named here with no
// function. `available` decides on each lookup whether the export is
// offered (e.g. a profile switch); null means always.
using ExportAvailable = bool (*)();
void register_builtin_export(const char* library, const char* name, unsigned ordinal, FARPROC function,
                             ExportAvailable available = nullptr);

}  // namespace ce
