// The device shell: the one process of a device that shows its screen.
//
// Every program draws its top-level windows into pictures of its own; the
// shell (tools/deviceshell) maps those pictures (files in <run>/pictures),
// composes them in the device's z-order with its own chrome (title bar with
// the foreground window's title and OK button, the menu-bar area, the input
// panel) on the one display of the device, and hands each tap and key to
// the process that owns the window under the stylus or in front. The first
// program that paints starts it when none runs; it ends by itself when the
// device folder goes away or when no program has had a window for
// shell_idle_seconds (profile, default 30), or on `devicectl shell stop`.
// With the profile key shell = off (or no shell program to be found) the
// first program that paints shows the screen itself, as before.
#pragma once

#include "platform/kernel/types.h"

#include <string>

namespace ce {

// The title bar's OK button for a window (the shell shows it while that
// window is the one whose title it shows); a tap sends WM_COMMAND IDOK.
constexpr DWORD SHDB_SHOW = 0x0001;
constexpr DWORD SHDB_HIDE = 0x0002;
BOOL SHDoneButton(HWND hwnd, DWORD state);

// The input panel (a keyboard the shell draws above the menu bar).
enum SIPSTATE { SIP_UP = 0, SIP_DOWN = 1, SIP_FORCEDOWN = 2, SIP_UNCHANGED = 3, SIP_INPUTDIALOG = 4 };
// SIP_UP shows the panel, SIP_DOWN and SIP_FORCEDOWN hide it; the others
// leave it. A change is announced to every top-level window of the device
// with WM_SETTINGCHANGE, wParam SPI_SETSIPINFO.
BOOL SHSipPreference(HWND hwnd, SIPSTATE state);

constexpr DWORD SIPF_OFF = 0x0;
constexpr DWORD SIPF_ON = 0x1;
constexpr DWORD SIPF_DOCKED = 0x2;
constexpr UINT SPI_SETSIPINFO = 224;
constexpr UINT SPI_GETSIPINFO = 225;
// wParam of WM_SETTINGCHANGE after the screen changed size or turned.
constexpr WPARAM SETTINGCHANGE_RESET = 0x3002;

struct SIPINFO {
    DWORD cbSize;
    DWORD fdwFlags;
    RECT rcVisibleDesktop;  // the screen between the title bar and the panel (or the menu bar)
    RECT rcSipRect;         // where the panel is (or would be)
    DWORD dwImDataSize;
    void* pvImData;
};
// SPI_GETSIPINFO fills `pv` (a SIPINFO whose cbSize is at least its size);
// SPI_SETSIPINFO shows or hides the panel by pv's SIPF_ON. Otherwise false
// with ERROR_INVALID_PARAMETER.
BOOL SHSipInfo(UINT action, UINT param, void* pv, UINT win_ini);

// Whether the input panel is up, and where it goes (screen coordinates) on
// this device's screen: above the menu bar, the full width.
bool input_panel_shown();
RECT input_panel_rect();
// Shows or hides the panel: the state is the device's (<run>/sip), the
// shell redraws, every top-level window hears WM_SETTINGCHANGE 224. False
// when it already was so (nothing announced).
bool set_input_panel(bool shown);

// The running shell's process, 0 for none.
DWORD device_shell_process();
// Starts the shell when none runs (detached, its output in
// .device/shell.out); true once one answers. False when the profile says
// shell = off or no program can be found: VOXTREL_SHELL, else "deviceshell"
// beside this program, else the profile key shell_program.
bool ensure_device_shell();
// A request to the running shell: "wake" (compose now), "stop", "screen"
// (the profile's screen changed). False when no shell answers.
bool shell_request(const std::string& request);
// After the profile's screen size or dpi changed: the shell (or, without
// one, this process) resizes the screen, every program's framebuffer
// follows and every top-level window hears WM_SETTINGCHANGE 0x3002.
void announce_screen_change();

// The shell program's whole life (tools/deviceshell): returns its exit status.
int run_device_shell();

}  // namespace ce
