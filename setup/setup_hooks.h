// The four hooks the device's CAB installer calls around installing and
// removing the program, with the installer's signatures. Every hook answers
// 0: go on (the init hooks) or done (the exit hooks).
#pragma once

#include "platform/kernel/types.h"

extern "C" {

int Install_Init(ce::HWND parent, ce::BOOL first_call, ce::BOOL previously_installed, const ce::WCHAR* install_dir);
int Install_Exit(ce::HWND parent, const ce::WCHAR* install_dir, ce::WORD failed_dirs, ce::WORD failed_files,
                 ce::WORD failed_registry_keys, ce::WORD failed_registry_values, ce::WORD failed_shortcuts);
int Uninstall_Init(ce::HWND parent, const ce::WCHAR* install_dir);
int Uninstall_Exit(ce::HWND parent);
}

using InstallInitFn = int (*)(ce::HWND, ce::BOOL, ce::BOOL, const ce::WCHAR*);
using InstallExitFn = int (*)(ce::HWND, const ce::WCHAR*, ce::WORD, ce::WORD, ce::WORD, ce::WORD, ce::WORD);
using UninstallInitFn = int (*)(ce::HWND, const ce::WCHAR*);
using UninstallExitFn = int (*)(ce::HWND);
