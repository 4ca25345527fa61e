// Window classes, windows, procedures, focus, capture, timers and the
// invalid-area bookkeeping of the emulated window system.
//
// Windows live in the process that made them and belong to the thread that
// made them: their procedure runs on that thread. Top-level windows (those
// without WS_CHILD, owned or not) are also published in the device's window
// table, so other processes can enumerate them, read class and title, bring
// one to the front and send it messages (platform/window/window_table.h).
#pragma once

#include "platform/kernel/types.h"
#include "platform/window/message_queue.h"

#include <string>

namespace ce {

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_TABSTOP = 0x00010000;

// Extended styles. A window that never activates (the shell's bars and
// menus) leaves the focus and the active window where they are.
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

constexpr int CW_USEDEFAULT = int(0x80000000);

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char16_t* lpszMenuName;
    const char16_t* lpszClassName;
};

struct CREATESTRUCT {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    const char16_t* lpszName;
    const char16_t* lpszClass;
    DWORD dwExStyle;
};

struct COPYDATASTRUCT {
    ULONG_PTR dwData;
    DWORD cbData;
    void* lpData;
};

// Classes are per process; names compare without regard to case. A second
// registration of a name fails with ERROR_CLASS_ALREADY_EXISTS.
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(const char16_t* class_name, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, const char16_t* class_name, WNDCLASS* out);

// A top-level window with CW_USEDEFAULT gets the screen of the device
// profile; WM_CREATE answering -1 makes creation fail. For a WS_CHILD window
// `parent` is its parent; otherwise it is the owner (may be null).
HWND CreateWindowEx(DWORD ex_style, const char16_t* class_name, const char16_t* title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Owned windows, then the window, then its children get WM_DESTROY.
BOOL DestroyWindow(HWND hwnd);
// Any window of the device (the table answers for other processes).
BOOL IsWindow(HWND hwnd);
// The parent of a child window, the owner of an owned top-level window.
HWND GetParent(HWND hwnd);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id);

// SW_HIDE hides; every other command shows. Returns whether it was visible.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);  // returns whether it was disabled
BOOL IsWindowEnabled(HWND hwnd);

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
inline HWND HWND_TOP() {
    return nullptr;
}
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
// Screen coordinates. There is no non-client area: the client rectangle is
// the window's own size.
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);

// Titles and class names: at most max_count - 1 characters and a terminating
// zero; the result is the number of characters copied.
BOOL SetWindowText(HWND hwnd, const char16_t* text);
int GetWindowText(HWND hwnd, char16_t* buffer, int max_count);
int GetWindowTextLength(HWND hwnd);
int GetClassName(HWND hwnd, char16_t* buffer, int max_count);

constexpr int GWL_WNDPROC = -4;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
// Pointer-sized, since procedures are stored through it. Non-negative indexes
// address the class's cbWndExtra bytes in steps of sizeof(LONG_PTR).
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value);
LONG_PTR GetWindowLong(HWND hwnd, int index);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// WM_CLOSE destroys, WM_PAINT validates, WM_ACTIVATE (active) takes the
// focus, WM_SETTEXT stores the title; the rest answer 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Focus, capture and activation belong to the calling thread's windows.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
// Any top-level window of the device: it becomes the top of the window
// table and the device's foreground window; a window of this process is also
// activated.
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
// Replaces a timer of the same window and id. With no window, a fresh id is
// returned and the timer belongs to the calling thread.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

}  // namespace ce
