#include "platform/device/special_folders.h"

#include "platform/fs/files.h"

#include <algorithm>

namespace ce {
namespace {

struct SpecialFolder {
    int csidl;
    const char16_t* path;
};

// Parents come before their children, so creating in this order works.
constexpr SpecialFolder special_folders[] = {
    {CSIDL_PERSONAL, u"\\My Documents"},
    {CSIDL_WINDOWS, u"\\Windows"},
    {CSIDL_STARTUP, u"\\Windows\\StartUp"},
    {CSIDL_STARTMENU, u"\\Windows\\Start Menu"},
    {CSIDL_PROGRAMS, u"\\Windows\\Start Menu\\Programs"},
    {CSIDL_PROGRAM_FILES, u"\\Program Files"},
    {CSIDL_FAVORITES, u"\\Windows\\Favorites"},
    {CSIDL_APPDATA, u"\\Application Data"},
};

}  // namespace

std::u16string special_folder_path(int csidl) {
    for (const auto& f : special_folders)
        if (f.csidl == csidl) return f.path;
    return {};
}

BOOL SHGetSpecialFolderPath(HWND, WCHAR* buffer, int csidl, BOOL create) {
    std::u16string path = special_folder_path(csidl);
    if (path.empty() || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (create && GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(path);
    std::copy(path.begin(), path.end(), buffer);
    buffer[path.size()] = 0;
    return TRUE;
}

std::vector<std::u16string> device_folders() {
    std::vector<std::u16string> out;
    for (const auto& f : special_folders) out.emplace_back(f.path);
    out.emplace_back(u"\\Temp");
    return out;
}

bool create_device_folders() {
    bool ok = true;
    for (const auto& folder : device_folders())
        if (GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES && !CreateDirectoryW(folder)) ok = false;
    return ok;
}

}  // namespace ce
