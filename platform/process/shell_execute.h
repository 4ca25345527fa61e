// Starting programs of the device. A device program (".exe") is a Linux
// executable at its host path; it runs as a process of its own with the
// same device, argv = { host path, parameters } (the parameters as one
// argument, never through a shell). Every request is recorded in
// <state>/shell.log.
#pragma once

#include "platform/kernel/handles.h"
#include "platform/window/windows_types.h"

namespace ce {

constexpr DWORD SEE_MASK_NOCLOSEPROCESS = 0x00000040;
constexpr DWORD SEE_MASK_FLAG_NO_UI = 0x00000400;

struct SHELLEXECUTEINFO {
    DWORD cbSize;
    DWORD fMask;
    HWND hwnd;
    const char16_t* lpVerb;
    const char16_t* lpFile;
    const char16_t* lpParameters;
    const char16_t* lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    const char16_t* lpClass;
    void* hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};

// False with ERROR_FILE_NOT_FOUND (no such program), ERROR_ACCESS_DENIED
// (not executable), ERROR_NO_ASSOCIATION (not a program) or
// ERROR_BAD_EXE_FORMAT (the system could not run it). With
// SEE_MASK_NOCLOSEPROCESS, hProcess is a handle that WaitForSingleObject
// signals when the process ends.
BOOL ShellExecuteEx(SHELLEXECUTEINFO* info);
BOOL GetExitCodeProcess(HANDLE process, DWORD* exit_code);
constexpr DWORD STILL_ACTIVE = 0x103;

}  // namespace ce
