// What the device says about itself: its OS version and platform type, both
// from the device profile (keys os_major, os_minor, platform).
#pragma once

#include "platform/kernel/types.h"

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

constexpr UINT SPI_SETWORKAREA = 47;
constexpr UINT SPI_GETWORKAREA = 48;
constexpr UINT SPI_GETPLATFORMTYPE = 257;
// SPI_GETPLATFORMTYPE: "PocketPC" or "SmartPhone" (profile key platform
// "Smartphone", any case) into `pv`, a buffer of `ui` bytes; too small fails
// with ERROR_INSUFFICIENT_BUFFER. SPI_GETWORKAREA: the RECT between the
// shell's title bar and its menu bar (see ShellLayout). Other actions fail
// with ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfo(UINT action, UINT ui, void* pv, UINT win_ini);

// Where the device shell puts its bars. A Pocket PC has a title bar at the
// top and the menu bar at the bottom, both as high as its dpi asks (26 below
// 128 dpi, 35 from 128, 52 from 192); a Smartphone has its title bar and its
// soft-key bar as high as its screen width asks (176: 20; 240, 320, 400: 27;
// 352: 40; 480, 640, 800: 54; any other width: none).
struct ShellLayout {
    int width = 0;
    int height = 0;
    int dpi = 96;
    bool smartphone = false;
    int bar = 0;       // height of each bar
    RECT title_bar{};  // top
    RECT menu_bar{};   // bottom: the menu bar's or the soft keys' place
    RECT work_area{};  // between the two
};
int shell_bar_height(bool smartphone, int screen_width, int dpi);
bool device_is_smartphone();
// The layout of the device's screen as its profile describes it now.
ShellLayout shell_layout();

}  // namespace ce
