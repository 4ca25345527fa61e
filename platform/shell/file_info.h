// The shell's file information: system icon indexes and small icons. The
// emulated shell has no icon images of its own: an existing program gets an
// index fixed by its path (the same program always gets the same one), any
// other existing file the generic document index 5, a folder index 3. The
// icon handle only carries the index; the GDI draws what it stands for
// (icon_index_of).
#pragma once

#include "platform/kernel/types.h"

namespace ce {

struct SHFILEINFO {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    char16_t szDisplayName[260];
    char16_t szTypeName[80];
};

constexpr UINT SHGFI_SMALLICON = 0x000001;
constexpr UINT SHGFI_ICON = 0x000100;
constexpr UINT SHGFI_DISPLAYNAME = 0x000200;
constexpr UINT SHGFI_SYSICONINDEX = 0x004000;

constexpr int shell_folder_icon_index = 3;
constexpr int shell_document_icon_index = 5;

// 0 when the path does not exist. With SHGFI_SYSICONINDEX the answer is the
// (non-zero) system image list, else 1.
DWORD_PTR SHGetFileInfo(const char16_t* path, DWORD attributes, SHFILEINFO* info, UINT info_size, UINT flags);

namespace shell {
// The system icon index an icon handle of SHGetFileInfo stands for, or -1.
int icon_index_of(HICON icon);
}  // namespace shell

}  // namespace ce
