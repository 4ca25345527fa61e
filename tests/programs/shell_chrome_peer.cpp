// A device program for the tests of the shell's menu bar, popup menus and
// message boxes. Its argument is "pocket" (a bar of soft keys from the
// program's menu-bar template, rebuilt through the toolbar messages) or
// "smartphone" (the bar of "tapres.dll", the Back key overridden). What it
// receives is appended to <state>/chrome-peer.log, one event a line:
//   ready                      the form and its bar are up
//   command ID                 WM_COMMAND
//   initmenupopup ID           WM_INITMENUPOPUP, the low word of lParam
//   context -> ID              a tap on the form opened a context menu
//   popup -> ID                the Smartphone's right soft key menu
//   answer ID                  a message box's answer
//   hotkey WPARAM LPARAM       WM_HOTKEY (lParam in hex)
//   key VK                     WM_KEYDOWN that reached the form
#include "platform/device/device.h"
#include "platform/display/virtual_keys.h"
#include "platform/gdi/gdi.h"
#include "platform/process/module.h"
#include "platform/shell/menu_bar.h"
#include "platform/shell/message_box.h"
#include "platform/shell/popup_menu.h"
#include "platform/system/system_info.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace ce;

bool smartphone = false;
bool toolbar = false;
HWND form = nullptr;
HWND bar = nullptr;
HMENU right_popup = nullptr;
bool quality_high = true;
std::string last_event = "ready";

void log_event(const std::string& line) {
    std::ofstream(device_state_dir() / "chrome-peer.log", std::ios::app) << line << "\n";
    last_event = line;
    if (form) InvalidateRect(form, nullptr, 1);
}

LPCWSTR w(const char16_t* s) {
    return reinterpret_cast<LPCWSTR>(s);
}

void set_text(UINT command, const char16_t* text) {
    TBBUTTONINFO info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT | TBIF_STATE;
    info.fsState = TBSTATE_ENABLED;
    info.pszText = const_cast<LPWSTR>(w(text));
    SendMessage(bar, TB_SETBUTTONINFO, command, LPARAM(&info));
}

// As the recorder's forms do it: every button deleted, then inserted anew.
void rebuild(const char16_t* left_text, int left_command) {
    const int count = int(SendMessage(bar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) SendMessage(bar, TB_DELETEBUTTON, 0, 0);
    right_popup = CreatePopupMenu();
    TBBUTTON left{I_IMAGENONE, left_command, TBSTATE_ENABLED, 0x10, {0, 0}, 0, LONG_PTR(left_text)};
    TBBUTTON right{I_IMAGENONE, 101, TBSTATE_ENABLED, 0x98, {0, 0}, DWORD_PTR(right_popup), LONG_PTR(u"Menu")};
    int at = 0;
    SendMessage(bar, TB_INSERTBUTTON, at++, LPARAM(&left));
    if (toolbar) {
        TBBUTTON separator{0, 0, 0, TBSTYLE_SEP, {0, 0}, 0, 0};
        TBBUTTON stop{I_IMAGENONE, 103, 0, 0x10, {0, 0}, 0, LONG_PTR(u"Stop")};
        SendMessage(bar, TB_INSERTBUTTON, at++, LPARAM(&separator));
        SendMessage(bar, TB_INSERTBUTTON, at++, LPARAM(&stop));
    }
    SendMessage(bar, TB_INSERTBUTTON, at, LPARAM(&right));
}

void fill_menu(HMENU menu) {
    while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
    AppendMenuW(menu, MF_CHECKED, 110, w(u"Play\tP"));
    AppendMenuW(menu, MF_GRAYED, 111, w(u"Stop"));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    const HMENU quality = CreatePopupMenu();
    AppendMenuW(quality, quality_high ? MF_CHECKED : 0, 120, w(u"High"));
    AppendMenuW(quality, quality_high ? 0 : MF_CHECKED, 121, w(u"Low"));
    AppendMenuW(menu, MF_POPUP, UINT_PTR(quality), w(u"Quality"));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, 0, 200, w(u"Ask..."));
    AppendMenuW(menu, 0, 201, w(u"Rename left key"));
}

void ask() {
    const int answer =
        MessageBoxW(form, w(u"Delete the recording \"Meeting 3\"? It cannot be brought back afterwards."),
                    w(u"Voxtrel"), MB_YESNO | MB_ICONQUESTION);
    log_event("answer " + std::to_string(answer));
}

void command(int id) {
    log_event("command " + std::to_string(id));
    if (id == 120 || id == 121) quality_high = id == 120;
    if (id == 200) ask();
    if (id == 201 && !smartphone) rebuild(u"Pause", 102);
    if (id == 201 && smartphone) set_text(IDM_TAPRES_LEFT, u"Pause");
}

}  // namespace

namespace {

int screen_w() {
    return int(device_profile().get_int("screen_width", 240));
}

void smartphone_menu() {
    const HMENU menu = CreatePopupMenu();
    fill_menu(menu);
    RECT place;
    GetWindowRect(bar, &place);
    const int chosen =
        TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, screen_w(), place.top, form, nullptr);
    DestroyMenu(menu);
    log_event("popup -> " + std::to_string(chosen));
    if (chosen) command(chosen);
}

void paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(form, &ps);
    RECT all;
    GetClientRect(form, &all);
    HBRUSH white = CreateSolidBrush(RGB(0xF4, 0xF4, 0xF0));
    FillRect(dc, &all, white);
    DeleteObject(white);
    SetBkMode(dc, TRANSPARENT);
    RECT line{8, 8, all.right - 8, 40};
    const std::u16string title = u"Chrome test";
    DrawTextW(dc, w(title.c_str()), int(title.size()), &line, DT_LEFT);
    std::u16string event(last_event.begin(), last_event.end());
    line.top += 24;
    line.bottom += 24;
    DrawTextW(dc, w(event.c_str()), int(event.size()), &line, DT_LEFT);
    EndPaint(form, &ps);
}

LRESULT form_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT:
        paint();
        return 0;
    case WM_COMMAND:
        if (smartphone && LOWORD(DWORD(wparam)) == IDM_TAPRES_RIGHT) {
            log_event("command " + std::to_string(IDM_TAPRES_RIGHT));
            smartphone_menu();
            return 0;
        }
        command(LOWORD(DWORD(wparam)));
        return 0;
    case WM_INITMENUPOPUP:
        log_event("initmenupopup " + std::to_string(LOWORD(DWORD(lparam))));
        if (HMENU(wparam) == right_popup) fill_menu(right_popup);
        return 0;
    case WM_HOTKEY: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "hotkey %u %#lx", unsigned(wparam), static_cast<unsigned long>(lparam));
        log_event(buf);
        if (lparam & MOD_KEYUP) SHNavigateBack();
        return 0;
    }
    case WM_KEYDOWN:
        log_event("key " + std::to_string(wparam));
        return 0;
    case WM_LBUTTONDOWN: {
        POINT p{short(LOWORD(DWORD(lparam))), short(HIWORD(DWORD(lparam)))};
        ClientToScreen(hwnd, &p);
        const HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, 0, 300, w(u"Copy"));
        AppendMenuW(menu, MF_GRAYED, 301, w(u"Paste"));
        AppendMenuW(menu, 0, 302, w(u"Delete"));
        const int chosen =
            TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, p.x, p.y, hwnd, nullptr);
        DestroyMenu(menu);
        log_event("context -> " + std::to_string(chosen));
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wparam, lparam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    smartphone = argc > 1 && std::string(argv[1]) == "smartphone";
    toolbar = argc > 1 && std::string(argv[1]) == "toolbar";
    WNDCLASS wc{};
    wc.lpfnWndProc = form_proc;
    wc.lpszClassName = u"ShellChromeForm";
    RegisterClass(&wc);
    // Between the shell's title bar and its menu bar, as a device's own
    // programs place their forms: its text must not hide under the title.
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    form = CreateWindowEx(0, u"ShellChromeForm", u"Chrome test", WS_VISIBLE, work.left, work.top,
                          work.right - work.left, work.bottom - work.top, nullptr, nullptr, nullptr, nullptr);
    if (!form) return 1;
    SetForegroundWindow(form);
    SHMENUBARINFO info{};
    info.cbSize = SHMENUBARINFO_HANDHELD_SIZE;
    info.hwndParent = form;
    if (smartphone) {
        const HMODULE tapres = LoadLibraryEx(u"tapres.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        info.nToolBarId = IDR_TAPRES_SOFTKEYS;
        info.hInstRes = tapres;
        const BOOL made = SHCreateMenuBar(&info);
        FreeLibrary(tapres);
        if (!made) return 2;
        bar = info.hwndMB;
        set_text(IDM_TAPRES_LEFT, u"Record");
        set_text(IDM_TAPRES_RIGHT, u"Menu");
        SendMessage(bar, SHCMBM_OVERRIDEKEY, VK_TBACK,
                    MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
    } else {
        info.nToolBarId = toolbar ? 121 : 1121;
        if (!SHCreateMenuBar(&info)) return 2;
        bar = info.hwndMB;
        if (!LoadBitmap(nullptr, MAKEINTRESOURCEW(115)) && CommandBar_AddBitmap(bar, nullptr, 115, 1, 16, 16) == -1)
            log_event("no bitmaps");
        rebuild(u"Record", 100);
    }
    log_event("ready");
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return 0;
}
