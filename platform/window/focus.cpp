#include "platform/window/window.h"

#include "platform/window/window_internal.h"

#include <algorithm>

namespace ce {

using namespace detail;

HWND SetFocus(HWND hwnd) {
    if (hwnd) {
        auto w = find_window(hwnd);
        if (!w || w->thread_id != GetCurrentThreadId()) return nullptr;
        std::lock_guard lock(windows_mutex());
        if (w->style & WS_DISABLED) return nullptr;
    }
    auto q = current_queue();
    HWND old;
    {
        std::lock_guard lock(q->m);
        old = q->focus;
        if (old == hwnd) return old;
        q->focus = hwnd;
    }
    if (old && find_window(old)) SendMessage(old, WM_KILLFOCUS, WPARAM(hwnd), 0);
    if (hwnd) SendMessage(hwnd, WM_SETFOCUS, WPARAM(old), 0);
    return old;
}

HWND GetFocus() {
    auto q = current_queue();
    std::lock_guard lock(q->m);
    return q->focus;
}

HWND SetCapture(HWND hwnd) {
    auto q = current_queue();
    HWND old;
    {
        std::lock_guard lock(q->m);
        old = q->capture;
        q->capture = hwnd;
    }
    if (old && old != hwnd && find_window(old)) SendMessage(old, WM_CAPTURECHANGED, 0, LPARAM(hwnd));
    return old;
}

BOOL ReleaseCapture() {
    auto q = current_queue();
    HWND old;
    {
        std::lock_guard lock(q->m);
        old = q->capture;
        q->capture = nullptr;
    }
    if (old && find_window(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return 1;
}

HWND GetCapture() {
    auto q = current_queue();
    std::lock_guard lock(q->m);
    return q->capture;
}

HWND SetActiveWindow(HWND hwnd) {
    if (hwnd) {
        auto w = find_window(hwnd);
        if (!w || w->thread_id != GetCurrentThreadId() || !w->top_level()) return nullptr;
        std::lock_guard lock(windows_mutex());
        if (w->style & WS_DISABLED) return nullptr;
        if (w->ex_style & WS_EX_NOACTIVATE) return nullptr;
    }
    auto q = current_queue();
    HWND old;
    {
        std::lock_guard lock(q->m);
        old = q->active;
        if (old == hwnd) return old;
        q->active = hwnd;
    }
    if (old && find_window(old)) SendMessage(old, WM_ACTIVATE, WA_INACTIVE, LPARAM(hwnd));
    if (hwnd) SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, LPARAM(old));
    return old;
}

HWND GetActiveWindow() {
    auto q = current_queue();
    std::lock_guard lock(q->m);
    return q->active;
}

}  // namespace ce
