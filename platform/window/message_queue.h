// Message queues of the emulated window system: one per thread, created when
// the thread first uses it or when a message is posted to the thread (any
// live thread of the process can receive PostThreadMessage, as if its queue
// had existed since its start).
//
// Retrieval order, as on the handheld: messages sent from other threads are
// handled inside the get/peek call first, then posted messages, then input,
// then WM_QUIT, then WM_PAINT for an invalid window, then WM_TIMER. WM_PAINT
// and WM_TIMER are not queued: they are produced while a window is invalid or
// a timer is due, and only when nothing else matches the filter.
#pragma once

#include "platform/kernel/types.h"

namespace ce {

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_WININICHANGE = 0x001A;
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_IME_COMPOSITION = 0x010F;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_MOUSELAST = 0x0209;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_HOTKEY = 0x0312;
constexpr UINT WM_USER = 0x0400;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Filter window for thread messages only (messages posted with no window).
inline HWND thread_messages_only() {
    return reinterpret_cast<HWND>(std::intptr_t(-1));
}

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

// Every top-level window of the device (PostMessage and SendMessage).
inline HWND HWND_BROADCAST() {
    return reinterpret_cast<HWND>(std::intptr_t(0xFFFF));
}

// Any thread may post. PostMessage with a null window posts to the calling
// thread, like PostThreadMessage to itself. A window of another process of
// the device gets the message over that process's socket.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// False with ERROR_INVALID_THREAD_ID when `thread_id` is no live thread of
// this process.
BOOL PostThreadMessage(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int exit_code);

// hwnd: null for every message of the thread, a window for it and its
// descendants, thread_messages_only() for messages posted with no window.
// min/max both 0: every message. Returns 0 for WM_QUIT, -1 on a bad window,
// else non-zero. Blocks, handling messages sent from other threads meanwhile.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove);
// Blocks until something new arrives in the calling thread's queue.
BOOL WaitMessage();
// Posts WM_CHAR (WM_SYSCHAR) for a WM_KEYDOWN (WM_SYSKEYDOWN) of a key that
// types a character, before it returns; true when it posted one.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);

// Same thread: the window procedure is called directly. Another thread: the
// caller waits until that thread has handled it, handling messages sent to
// itself meanwhile. Another process: only plain numbers and WM_COPYDATA cross;
// the caller waits until the receiver's thread has handled it.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Input from the display backend (keys, stylus): queued behind posted
// messages and ahead of paint and timers. A disabled window, or one inside a
// disabled window, takes none (false); posted and sent messages still reach it.
BOOL post_input_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace ce
