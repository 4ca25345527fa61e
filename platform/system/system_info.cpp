#include "platform/system/system_info.h"

#include "platform/device/device.h"
#include "platform/system/last_error.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ce {

BOOL GetVersionEx(OSVERSIONINFO* info) {
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFO)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const auto profile = device_profile();
    info->dwMajorVersion = DWORD(profile.get_int("os_major", 5));
    info->dwMinorVersion = DWORD(profile.get_int("os_minor", 1));
    info->dwBuildNumber = DWORD(profile.get_int("os_build", 0));
    info->dwPlatformId = VER_PLATFORM_WIN32_CE;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    return 1;
}

bool device_is_smartphone() {
    std::string platform = device_profile().get("platform", "PocketPC");
    for (char& c : platform)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return platform == "smartphone";
}

int shell_bar_height(bool smartphone, int screen_width, int dpi) {
    if (!smartphone) return dpi >= 192 ? 52 : dpi >= 128 ? 35 : 26;
    switch (screen_width) {
    case 176:
        return 20;
    case 240:
    case 320:
    case 400:
        return 27;
    case 352:
        return 40;
    case 480:
    case 640:
    case 800:
        return 54;
    default:
        return 0;
    }
}

ShellLayout shell_layout() {
    const auto profile = device_profile();
    ShellLayout l;
    l.width = int(std::clamp(profile.get_int("screen_width", 240), 1L, 4096L));
    l.height = int(std::clamp(profile.get_int("screen_height", 320), 1L, 4096L));
    l.dpi = int(std::clamp(profile.get_int("screen_dpi", 96), 1L, 1000L));
    l.smartphone = device_is_smartphone();
    l.bar = std::min(shell_bar_height(l.smartphone, l.width, l.dpi), l.height / 2);
    l.title_bar = RECT{0, 0, l.width, l.bar};
    l.menu_bar = RECT{0, l.height - l.bar, l.width, l.height};
    l.work_area = RECT{0, l.bar, l.width, l.height - l.bar};
    return l;
}

BOOL SystemParametersInfo(UINT action, UINT ui, void* pv, UINT) {
    if (action == SPI_GETWORKAREA && pv) {
        *static_cast<RECT*>(pv) = shell_layout().work_area;
        return 1;
    }
    if (action != SPI_GETPLATFORMTYPE || !pv) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string text = device_is_smartphone() ? u"SmartPhone" : u"PocketPC";
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    if (ui < bytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(pv, text.c_str(), bytes);
    return 1;
}

}  // namespace ce
