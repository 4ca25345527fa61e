// The shell's file information: small icons of the system image list. Every
// program (".exe", ".dll") of the device has a fixed icon of its own, chosen
// by its file name; a folder has icon 1, any other file the generic icon 5.
// System icons belong to the shell: DestroyIcon of one does nothing.
#pragma once

#include "platform/kernel/types.h"

namespace ce {

constexpr UINT SHGFI_SMALLICON = 0x000001;
constexpr UINT SHGFI_ICON = 0x000100;
constexpr UINT SHGFI_SYSICONINDEX = 0x004000;

constexpr int SYSTEM_FOLDER_ICON = 1;
constexpr int SYSTEM_GENERIC_ICON = 5;

struct SHFILEINFO {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    WCHAR szDisplayName[MAX_PATH];
    WCHAR szTypeName[80];
};

// With SHGFI_SYSICONINDEX: the system image list (non-zero) and iIcon; with
// SHGFI_ICON also hIcon. 0 for a path that does not exist (a device path,
// quotes around it allowed).
DWORD_PTR SHGetFileInfo(const WCHAR* path, DWORD file_attributes, SHFILEINFO* info, UINT info_size, UINT flags);
BOOL DestroyIcon(HICON icon);

// The image-list index behind a system icon handle; -1 for any other.
int system_icon_index(HICON icon);

}  // namespace ce
