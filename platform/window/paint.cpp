#include "platform/window/paint.h"

#include "platform/window/window_internal.h"

#include <algorithm>
#include <atomic>

namespace ce {

using namespace detail;

namespace {

std::atomic<WindowDcProvider*> dc_provider{nullptr};

RECT intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

RECT unite(const RECT& a, const RECT& b) {
    if (IsRectEmpty(a)) return b;
    if (IsRectEmpty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT client_of(const Window& w) {
    return RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
}

void wake_owner(DWORD thread_id) {
    if (auto q = queue_of_thread(thread_id)) {
        std::lock_guard lock(q->m);
        q->changed();
    }
}

}  // namespace

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    DWORD tid;
    {
        std::lock_guard lock(windows_mutex());
        Window* w = find_window_locked(hwnd);
        if (!w) return 0;
        const RECT area = rect ? intersect(*rect, client_of(*w)) : client_of(*w);
        if (IsRectEmpty(area)) return 1;
        w->invalid_rect = w->invalid ? unite(w->invalid_rect, area) : area;
        w->invalid = true;
        w->erase = w->erase || erase;
        tid = w->thread_id;
    }
    wake_owner(tid);
    return 1;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    std::lock_guard lock(windows_mutex());
    Window* w = find_window_locked(hwnd);
    if (!w) return 0;
    if (!w->invalid) return 1;
    // A rectangle is kept, not a region: validating a part that covers the
    // whole invalid area clears it, a smaller part leaves it as it was.
    const RECT& inv = w->invalid_rect;
    if (!rect ||
        (rect->left <= inv.left && rect->top <= inv.top && rect->right >= inv.right && rect->bottom >= inv.bottom)) {
        w->invalid = false;
        w->erase = false;
        w->invalid_rect = RECT{};
    }
    return 1;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
    std::lock_guard lock(windows_mutex());
    Window* w = find_window_locked(hwnd);
    if (!w) return 0;
    if (rect) *rect = w->invalid ? w->invalid_rect : RECT{};
    return w->invalid;
}

BOOL UpdateWindow(HWND hwnd) {
    bool invalid;
    {
        std::lock_guard lock(windows_mutex());
        Window* w = find_window_locked(hwnd);
        if (!w) return 0;
        invalid = w->invalid && effectively_visible_locked(*w);
    }
    if (invalid) SendMessage(hwnd, WM_PAINT, 0, 0);
    return 1;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    if (!ps) return nullptr;
    *ps = PAINTSTRUCT{};
    bool erase;
    {
        std::lock_guard lock(windows_mutex());
        Window* w = find_window_locked(hwnd);
        if (!w) return nullptr;
        ps->rcPaint = w->invalid ? w->invalid_rect : RECT{};
        erase = w->erase;
        w->invalid = false;
        w->erase = false;
        w->invalid_rect = RECT{};
    }
    if (auto* p = dc_provider.load()) ps->hdc = p->acquire_window_dc(hwnd, ps->rcPaint);
    ps->fErase = erase ? (SendMessage(hwnd, WM_ERASEBKGND, WPARAM(ps->hdc), 0) == 0) : 0;
    return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps) return 0;
    if (auto* p = dc_provider.load(); p && ps->hdc) p->release_window_dc(hwnd, ps->hdc);
    return 1;
}

void set_window_dc_provider(WindowDcProvider* provider) {
    dc_provider.store(provider);
}
WindowDcProvider* window_dc_provider() {
    return dc_provider.load();
}

}  // namespace ce
