#include "platform/system/system_info.h"

#include "platform/device/device.h"
#include "platform/system/last_error.h"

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

BOOL SystemParametersInfo(UINT action, UINT ui, void* pv, UINT) {
    if (action != SPI_GETPLATFORMTYPE || !pv) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string platform = device_profile().get("platform", "PocketPC");
    for (char& c : platform)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    const std::u16string text = platform == "smartphone" ? u"SmartPhone" : u"PocketPC";
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    if (ui < bytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(pv, text.c_str(), bytes);
    return 1;
}

}  // namespace ce
