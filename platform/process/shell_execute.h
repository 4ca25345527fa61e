// Starting programs of the device. A device program (".exe") is a Linux
// executable at its host path; it runs as a process of its own with the
// same device, argv = { host path, parameters } (the parameters as one
// argument, never through a shell). A bare program name is looked for in
// \Windows when the root has none. Web addresses and documents go to the
// host's open handler, "mailto:" addresses to its mail handler. Every
// request is recorded in <state>/shell.log.
#pragma once

#include "platform/kernel/handles.h"
#include "platform/kernel/types.h"

#include <string>
#include <vector>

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

// False with ERROR_FILE_NOT_FOUND (no such program or document),
// ERROR_ACCESS_DENIED (not executable), ERROR_NO_ASSOCIATION (a document
// or address, and the host has no handler for it) or
// ERROR_BAD_EXE_FORMAT (the system could not run it). With
// SEE_MASK_NOCLOSEPROCESS, hProcess is a handle that WaitForSingleObject
// signals when the process ends.
BOOL ShellExecuteEx(SHELLEXECUTEINFO* info);
BOOL GetExitCodeProcess(HANDLE process, DWORD* exit_code);
constexpr DWORD STILL_ACTIVE = 0x103;

// The host programs that take what the device cannot show itself: the
// device profile's "open_handler" (default "xdg-open") for documents and
// web addresses, "mail_handler" (default "xdg-email") for mail. A name
// without '/' is looked up in PATH; "none" means no handler.
enum class HostHandler { open, mail };

// Starts the handler with these arguments (each one argv entry, never
// through a shell) and records "<requester> -> handed to <program>
// <arguments>" (or why not) in
// shell.log. Returns the handler's process id, or 0 when the host has no
// such handler or it could not start.
int hand_to_host(HostHandler handler, const std::vector<std::string>& arguments, const std::string& requester);

// Adds one line to shell.log; control characters are written as \xNN so
// that nothing logged can forge a line.
void record_shell_request(const std::string& line);

}  // namespace ce
