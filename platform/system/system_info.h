// What the device says about itself: its OS version and platform type, both
// from the device profile (keys os_major, os_minor, platform).
#pragma once

#include "platform/window/windows_types.h"

namespace ce {

struct OSVERSIONINFO {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char16_t szCSDVersion[128];
};

constexpr DWORD VER_PLATFORM_WIN32_CE = 3;

// False with ERROR_INSUFFICIENT_BUFFER when dwOSVersionInfoSize is too small.
BOOL GetVersionEx(OSVERSIONINFO* info);

constexpr UINT SPI_GETPLATFORMTYPE = 257;
// SPI_GETPLATFORMTYPE: "PocketPC" or "SmartPhone" (profile key platform
// "Smartphone", any case) into `pv`, a buffer of `ui` bytes; too small fails
// with ERROR_INSUFFICIENT_BUFFER. Other actions fail with
// ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfo(UINT action, UINT ui, void* pv, UINT win_ini);

}  // namespace ce
