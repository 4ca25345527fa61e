#include "platform/window/window.h"

#include "platform/window/paint.h"
#include "platform/window/window_internal.h"

#include <algorithm>

namespace ce {

using namespace detail;

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    auto w = own_window(hwnd);
    if (!w) return 0;
    bool moved = false, sized = false;
    RECT r, old_place;
    UINT redraw_style = 0;
    bool was_visible, raised = false;
    {
        std::lock_guard lock(windows_mutex());
        old_place = screen_rect_locked(*w);
        was_visible = effectively_visible_locked(*w);
        r = w->rect;
        if (!(flags & SWP_NOMOVE)) {
            const int width = r.right - r.left, height = r.bottom - r.top;
            moved = r.left != x || r.top != y;
            r = RECT{x, y, x + width, y + height};
        }
        if (!(flags & SWP_NOSIZE)) {
            cx = std::max(0, cx);
            cy = std::max(0, cy);
            sized = (r.right - r.left) != cx || (r.bottom - r.top) != cy;
            r.right = r.left + cx;
            r.bottom = r.top + cy;
        }
        w->rect = r;
        redraw_style = w->cls->style;
        if (!(flags & SWP_NOZORDER) && w->top_level()) {
            w->z = next_z();
            raised = true;
        }
    }
    if (moved) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
    if (sized) {
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right - r.left, r.bottom - r.top));
        if ((redraw_style & (CS_HREDRAW | CS_VREDRAW)) && !(flags & SWP_NOREDRAW)) InvalidateRect(hwnd, nullptr, 1);
    }
    if (moved || sized || raised) screen_area_changed(hwnd, old_place, was_visible);
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    if (w->top_level()) republish_window(hwnd);
    return 1;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    if (!SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE)) return 0;
    if (repaint) InvalidateRect(hwnd, nullptr, 1);
    return 1;
}

namespace {

POINT client_origin_locked(const Window* w) {
    POINT p{0, 0};
    for (; w; w = w->parent ? find_window_locked(w->parent) : nullptr) {
        p.x += w->rect.left;
        p.y += w->rect.top;
    }
    return p;
}

}  // namespace

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    std::lock_guard lock(windows_mutex());
    Window* w = find_window_locked(hwnd);
    if (!w || !rect) return 0;
    const POINT o = client_origin_locked(w);
    *rect = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return 1;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    std::lock_guard lock(windows_mutex());
    Window* w = find_window_locked(hwnd);
    if (!w || !rect) return 0;
    *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return 1;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    std::lock_guard lock(windows_mutex());
    Window* w = find_window_locked(hwnd);
    if (!w || !point) return 0;
    const POINT o = client_origin_locked(w);
    point->x += o.x;
    point->y += o.y;
    return 1;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    std::lock_guard lock(windows_mutex());
    Window* w = find_window_locked(hwnd);
    if (!w || !point) return 0;
    const POINT o = client_origin_locked(w);
    point->x -= o.x;
    point->y -= o.y;
    return 1;
}

}  // namespace ce
