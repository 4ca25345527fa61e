// The shell's special folders of the device, by CSIDL number.
#pragma once

#include "platform/kernel/types.h"

#include <string>
#include <vector>

namespace ce {

constexpr int CSIDL_PROGRAMS = 0x02;       // \Windows\Start Menu\Programs
constexpr int CSIDL_PERSONAL = 0x05;       // \My Documents
constexpr int CSIDL_FAVORITES = 0x06;      // \Windows\Favorites
constexpr int CSIDL_STARTUP = 0x07;        // \Windows\StartUp
constexpr int CSIDL_STARTMENU = 0x0B;      // \Windows\Start Menu
constexpr int CSIDL_APPDATA = 0x1A;        // \Application Data
constexpr int CSIDL_WINDOWS = 0x24;        // \Windows
constexpr int CSIDL_PROGRAM_FILES = 0x26;  // \Program Files

// The folder's device path, without trailing separator; empty for a CSIDL
// the shell does not know. The folder need not exist.
std::u16string special_folder_path(int csidl);

// The shell call: copies the path (at most MAX_PATH characters with the
// terminating zero) to buffer. FALSE for an unknown CSIDL. With create set,
// a missing folder is created first.
BOOL SHGetSpecialFolderPath(HWND owner, WCHAR* buffer, int csidl, BOOL create);

// Every folder a fresh device has: the special folders and "\Temp", parents
// first. devicectl init creates them.
std::vector<std::u16string> device_folders();

// Creates every folder of device_folders() that is missing; false when one
// could not be made.
bool create_device_folders();

}  // namespace ce
