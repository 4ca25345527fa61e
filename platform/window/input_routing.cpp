// Where the display's input events go: a tap to the window under it (or the
// one holding the capture), a key to the focus of the thread in front.
#include "platform/window/screen.h"

#include "platform/display/virtual_keys.h"
#include "platform/window/window_internal.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace ce {

using namespace detail;

namespace {

constexpr WPARAM kLeftButton = 0x0001;  // MK_LBUTTON

// Stylus targets: the deepest visible window under the point, topmost
// first; only inside `within` when the shell named the top-level window.
HWND window_at(POINT p, HWND within = nullptr) {
    std::lock_guard lock(windows_mutex());
    std::vector<std::shared_ptr<Window>> tops;
    for (auto& w : all_windows_locked())
        if (w->top_level() && (w->style & WS_VISIBLE) && !w->destroying && (!within || w->handle == within))
            tops.push_back(w);
    std::sort(tops.begin(), tops.end(), [](auto& a, auto& b) { return a->z > b->z; });
    auto inside = [&](const Window& w) {
        const RECT r = screen_rect_locked(w);
        return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
    };
    for (auto& t : tops) {
        if (!inside(*t)) continue;
        // Children made later lie on top of their older siblings.
        const Window* hit = t.get();
        for (bool deeper = true; deeper;) {
            deeper = false;
            const Window* best = nullptr;
            for (auto& c : all_windows_locked())
                if (c->parent == hit->handle && (c->style & WS_VISIBLE) && !c->destroying && inside(*c) &&
                    (!best || (reinterpret_cast<std::uintptr_t>(c->handle) & 0xFFFFFFFFu) >
                                  (reinterpret_cast<std::uintptr_t>(best->handle) & 0xFFFFFFFFu)))
                    best = c.get();
            if (best) {
                hit = best;
                deeper = true;
            }
        }
        return hit->handle;
    }
    return nullptr;
}

HWND capture_for(HWND target) {
    if (HWND c = GetCapture()) return c;
    if (!target) return nullptr;
    auto w = find_window(target);
    if (!w) return nullptr;
    auto q = queue_of_thread(w->thread_id);
    if (!q) return nullptr;
    std::lock_guard lock(q->m);
    return q->capture;
}

// Keys go to the focus (or active) window of the thread of the window the
// shell found in front; else to the input thread's focus (or active)
// window, else to the focus of the thread of this process's foreground
// window.
HWND key_target(HWND front = nullptr) {
    if (front && is_local_handle(front)) {
        if (auto w = find_window(front)) {
            if (auto q = queue_of_thread(w->thread_id)) {
                std::lock_guard lock(q->m);
                if (q->focus) return q->focus;
                if (q->active) return q->active;
            }
            return front;
        }
    }
    {
        auto q = current_queue();
        std::lock_guard lock(q->m);
        if (q->focus) return q->focus;
        if (q->active) return q->active;
    }
    const HWND fg = GetForegroundWindow();
    if (!fg || !is_local_handle(fg)) return nullptr;
    auto w = find_window(fg);
    if (!w) return nullptr;
    if (auto q = queue_of_thread(w->thread_id)) {
        std::lock_guard lock(q->m);
        if (q->focus) return q->focus;
    }
    return fg;
}

// The character that TranslateMessage will make of the last key pressed:
// the host's own text event for that key is then not delivered twice.
char16_t translated_pending = 0;

char16_t fold(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// While Alt is held, keys arrive as system keys with the context bit.
bool alt_down = false;
constexpr LPARAM kContextBit = LPARAM(1) << 29;

}  // namespace

void route_input_event(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    switch (e.kind) {
    case Kind::stylus_down:
    case Kind::stylus_move:
    case Kind::stylus_up: {
        translated_pending = 0;
        POINT p{e.x, e.y};
        HWND target = window_at(p, reinterpret_cast<HWND>(std::uintptr_t(e.window)));
        if (HWND c = capture_for(target)) target = c;
        if (!target || !ScreenToClient(target, &p)) return;
        const UINT message = e.kind == Kind::stylus_down   ? WM_LBUTTONDOWN
                             : e.kind == Kind::stylus_move ? WM_MOUSEMOVE
                                                           : WM_LBUTTONUP;
        post_input_message(target, message, e.kind == Kind::stylus_up ? 0 : kLeftButton, MAKELPARAM(p.x, p.y));
        return;
    }
    case Kind::key_down:
    case Kind::key_up: {
        const bool down = e.kind == Kind::key_down;
        if (e.key == VK_MENU) alt_down = down;
        // Alt itself is a system key; so is every key while it is held.
        const bool system = alt_down || e.key == VK_MENU;
        translated_pending = down ? key_character(e.key) : 0;
        LPARAM flags = down ? 1 : LPARAM(0xC0000001u);
        if (system && e.key != VK_MENU) flags |= kContextBit;
        const UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
        if (HWND target = key_target(reinterpret_cast<HWND>(std::uintptr_t(e.window))))
            post_input_message(target, message, e.key, flags);
        return;
    }
    case Kind::character: {
        const bool duplicate = translated_pending && fold(translated_pending) == fold(e.ch);
        translated_pending = 0;
        if (duplicate) return;
        if (HWND target = key_target(reinterpret_cast<HWND>(std::uintptr_t(e.window))))
            post_input_message(target, WM_CHAR, e.ch, 1);
        return;
    }
    case Kind::quit:
        PostQuitMessage(0);
        return;
    }
}

}  // namespace ce
