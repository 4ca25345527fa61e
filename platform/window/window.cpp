#include "platform/window/window.h"

#include "platform/device/device.h"
#include "platform/system/clock.h"
#include "platform/system/last_error.h"
#include "platform/window/window_internal.h"
#include "platform/window/window_table.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <unordered_map>

namespace ce {
namespace detail {
namespace {

std::mutex& wm() {
    static auto* m = new std::mutex;
    return *m;
}

std::unordered_map<std::uintptr_t, std::shared_ptr<Window>>& windows() {
    static auto* w = new std::unordered_map<std::uintptr_t, std::shared_ptr<Window>>;
    return *w;
}

std::atomic<std::uint32_t> next_serial{1};

// The pid is read each time: a forked child makes handles of its own.
HWND make_handle() {
    const std::uint64_t v = (std::uint64_t(::getpid()) << 32) | next_serial.fetch_add(1);
    return reinterpret_cast<HWND>(std::uintptr_t(v));
}

}  // namespace

std::mutex& windows_mutex() {
    return wm();
}

Window* find_window_locked(HWND hwnd) {
    auto it = windows().find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == windows().end() ? nullptr : it->second.get();
}

std::shared_ptr<Window> find_window(HWND hwnd) {
    std::lock_guard lock(wm());
    auto it = windows().find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == windows().end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Window>> all_windows() {
    std::lock_guard lock(wm());
    std::vector<std::shared_ptr<Window>> out;
    for (auto& [h, w] : windows()) out.push_back(w);
    return out;
}

std::vector<std::shared_ptr<Window>> all_windows_locked() {
    std::vector<std::shared_ptr<Window>> out;
    for (auto& [h, w] : windows()) out.push_back(w);
    return out;
}

bool is_local_window(HWND hwnd) {
    return find_window(hwnd) != nullptr;
}

HWND local_parent(HWND hwnd) {
    std::lock_guard lock(wm());
    Window* w = find_window_locked(hwnd);
    return w ? w->parent : nullptr;
}

DWORD handle_process(HWND hwnd) {
    return DWORD(reinterpret_cast<std::uintptr_t>(hwnd) >> 32);
}
bool is_local_handle(HWND hwnd) {
    return handle_process(hwnd) == DWORD(::getpid());
}

bool is_descendant_or_self(HWND hwnd, HWND ancestor) {
    for (HWND h = hwnd; h;) {
        if (h == ancestor) return true;
        Window* w = find_window_locked(h);
        if (!w) return false;
        h = w->parent;
    }
    return false;
}

RECT screen_rect_locked(const Window& w) {
    POINT o{0, 0};
    for (const Window* p = &w; p; p = p->parent ? find_window_locked(p->parent) : nullptr) {
        o.x += p->rect.left;
        o.y += p->rect.top;
    }
    return RECT{o.x, o.y, o.x + (w.rect.right - w.rect.left), o.y + (w.rect.bottom - w.rect.top)};
}

bool effectively_visible_locked(const Window& w) {
    for (const Window* p = &w; p;) {
        if (!(p->style & WS_VISIBLE)) return false;
        p = p->parent ? find_window_locked(p->parent) : nullptr;
    }
    return true;
}

HWND window_needing_paint(DWORD thread_id, HWND filter) {
    std::lock_guard lock(wm());
    // Oldest first, so that a parent is painted before the children it made.
    const Window* best = nullptr;
    for (auto& [h, w] : windows()) {
        if (w->thread_id != thread_id || !w->invalid || w->destroying) continue;
        if (!effectively_visible_locked(*w)) continue;
        if (filter && !is_descendant_or_self(w->handle, filter)) continue;
        if (!best || (reinterpret_cast<std::uintptr_t>(w->handle) & 0xFFFFFFFFu) <
                         (reinterpret_cast<std::uintptr_t>(best->handle) & 0xFFFFFFFFu))
            best = w.get();
    }
    return best ? best->handle : nullptr;
}

LRESULT call_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == internal_activate_message) {
        SetActiveWindow(hwnd);
        return 0;
    }
    if (message == internal_run_message) {
        (*reinterpret_cast<std::function<void()>*>(wparam))();
        return 0;
    }
    WNDPROC proc = nullptr;
    {
        std::lock_guard lock(wm());
        Window* w = find_window_locked(hwnd);
        if (!w) return 0;
        proc = w->proc;
    }
    return proc ? proc(hwnd, message, wparam, lparam) : DefWindowProc(hwnd, message, wparam, lparam);
}

bool equal_no_case(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    auto fold = [](char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

std::u16string text_or_empty(const char16_t* s) {
    return s ? std::u16string(s) : std::u16string();
}

int copy_text(const std::u16string& text, char16_t* buffer, int max_count) {
    if (!buffer || max_count <= 0) return 0;
    const int n = std::min<int>(int(text.size()), max_count - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

std::shared_ptr<Window> own_window(HWND hwnd) {
    auto w = find_window(hwnd);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

}  // namespace detail

using namespace detail;

HWND CreateWindowEx(DWORD ex_style, const char16_t* class_name, const char16_t* title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    auto cls = find_class(text_or_empty(class_name));
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if ((style & WS_CHILD) && (!parent || !is_local_handle(parent) || !find_window(parent))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (parent && !IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    auto w = std::make_shared<Window>();
    w->handle = make_handle();
    w->thread_id = GetCurrentThreadId();
    w->cls = cls;
    w->proc = cls->proc;
    w->style = style & ~WS_VISIBLE;  // shown below, after WM_CREATE
    w->ex_style = ex_style;
    if (style & WS_CHILD)
        w->parent = parent;
    else
        w->owner = parent;
    w->title = text_or_empty(title);
    w->instance = instance;
    w->menu = menu;
    w->extra.assign((cls->window_extra + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR), 0);
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = (style & WS_CHILD) ? 0 : y;
    }
    if (width == CW_USEDEFAULT) {
        if (style & WS_CHILD) {
            width = height = 0;
        } else {
            const auto profile = device_profile();
            width = int(profile.get_int("screen_width", 240));
            height = int(profile.get_int("screen_height", 320));
        }
    }
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    w->z = next_z();
    {
        std::lock_guard lock(windows_mutex());
        windows()[reinterpret_cast<std::uintptr_t>(w->handle)] = w;
    }
    {
        std::lock_guard lock(classes_mutex());
        ++cls->windows;
    }
    current_queue();
    if (w->top_level()) {
        ensure_message_listener();
        publish_window(*w);
    }
    const std::u16string class_text = cls->name;
    CREATESTRUCT cs{
        param,   instance, menu, parent, height, width, y, x, LONG(style), w->title.c_str(), class_text.c_str(),
        ex_style};
    if (SendMessage(w->handle, WM_CREATE, 0, LPARAM(&cs)) == -1) {
        DestroyWindow(w->handle);
        return nullptr;
    }
    SendMessage(w->handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    if (style & WS_DISABLED) w->style |= WS_DISABLED;
    if (style & WS_VISIBLE) ShowWindow(w->handle, (style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
    return w->handle;
}

BOOL DestroyWindow(HWND hwnd) {
    auto w = own_window(hwnd);
    if (!w) return 0;
    std::vector<HWND> owned, children;
    RECT old_place;
    bool was_visible;
    {
        std::lock_guard lock(windows_mutex());
        if (w->destroying) return 1;
        old_place = screen_rect_locked(*w);
        was_visible = effectively_visible_locked(*w);
        w->destroying = true;
        for (auto& [h, other] : windows()) {
            if (other->owner == hwnd) owned.push_back(other->handle);
            if (other->parent == hwnd) children.push_back(other->handle);
        }
    }
    for (HWND o : owned) DestroyWindow(o);
    if (GetCapture() == hwnd) ReleaseCapture();
    {
        auto q = current_queue();
        std::lock_guard lock(q->m);
        if (q->focus && q->focus == hwnd) q->focus = nullptr;
    }
    if (w->top_level()) unpublish_window(hwnd);
    if (GetForegroundWindow() == hwnd) SetForegroundWindow(nullptr);
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    for (HWND c : children) DestroyWindow(c);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    remove_window_messages(hwnd, w->thread_id);
    {
        std::lock_guard lock(windows_mutex());
        windows().erase(reinterpret_cast<std::uintptr_t>(hwnd));
    }
    {
        std::lock_guard lock(classes_mutex());
        --w->cls->windows;
    }
    forget_window_picture(hwnd);
    if (was_visible) screen_area_changed(hwnd, old_place, true);
    return 1;
}

BOOL IsWindow(HWND hwnd) {
    if (!hwnd) return 0;
    if (is_local_handle(hwnd)) return find_window(hwnd) != nullptr;
    return read_table_entry(hwnd).has_value();
}

HWND GetParent(HWND hwnd) {
    if (!is_local_handle(hwnd)) {
        auto e = read_table_entry(hwnd);
        return e ? e->owner : nullptr;
    }
    std::lock_guard lock(windows_mutex());
    Window* w = find_window_locked(hwnd);
    if (!w) return nullptr;
    return w->parent ? w->parent : w->owner;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id) {
    if (!IsWindow(hwnd)) return 0;
    if (process_id) *process_id = handle_process(hwnd);
    auto w = is_local_handle(hwnd) ? find_window(hwnd) : nullptr;
    return w ? w->thread_id : 0;
}

BOOL ShowWindow(HWND hwnd, int command) {
    auto w = own_window(hwnd);
    if (!w) return 0;
    const bool show = command != SW_HIDE;
    bool was, was_visible;
    RECT old_place;
    {
        std::lock_guard lock(windows_mutex());
        was = (w->style & WS_VISIBLE) != 0;
        was_visible = effectively_visible_locked(*w);
        old_place = screen_rect_locked(*w);
    }
    if (was == show) {
        if (show && w->top_level() && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) SetActiveWindow(hwnd);
        return was;
    }
    SendMessage(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
    {
        std::lock_guard lock(windows_mutex());
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
    }
    if (show) InvalidateRect(hwnd, nullptr, 1);
    screen_area_changed(hwnd, old_place, was_visible);
    if (w->top_level()) republish_window(hwnd);
    if (show && w->top_level() && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) SetActiveWindow(hwnd);
    if (!show && GetActiveWindow() == hwnd) SetActiveWindow(nullptr);
    if (!show) {
        const HWND focus = GetFocus();
        bool inside = false;
        if (focus) {
            std::lock_guard lock(windows_mutex());
            inside = is_descendant_or_self(focus, hwnd);
        }
        if (inside) SetFocus(nullptr);
    }
    return was;
}

BOOL IsWindowVisible(HWND hwnd) {
    if (!is_local_handle(hwnd)) {
        auto e = read_table_entry(hwnd);
        return e && e->visible;
    }
    std::lock_guard lock(windows_mutex());
    Window* w = find_window_locked(hwnd);
    return w && effectively_visible_locked(*w);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    auto w = own_window(hwnd);
    if (!w) return 0;
    bool was_disabled;
    {
        std::lock_guard lock(windows_mutex());
        was_disabled = (w->style & WS_DISABLED) != 0;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    if (was_disabled == !enable) return was_disabled;
    if (!enable && GetFocus() == hwnd) SetFocus(nullptr);
    SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    return was_disabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    std::lock_guard lock(windows_mutex());
    Window* w = find_window_locked(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL SetWindowText(HWND hwnd, const char16_t* text) {
    if (!find_window(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return SendMessage(hwnd, WM_SETTEXT, 0, LPARAM(text ? text : u"")) ? 1 : 0;
}

int GetWindowText(HWND hwnd, char16_t* buffer, int max_count) {
    if (!is_local_handle(hwnd)) {
        auto e = read_table_entry(hwnd);
        return e ? copy_text(e->title, buffer, max_count) : copy_text(u"", buffer, max_count);
    }
    std::lock_guard lock(windows_mutex());
    Window* w = find_window_locked(hwnd);
    return copy_text(w ? w->title : std::u16string(), buffer, max_count);
}

int GetWindowTextLength(HWND hwnd) {
    if (!is_local_handle(hwnd)) {
        auto e = read_table_entry(hwnd);
        return e ? int(e->title.size()) : 0;
    }
    std::lock_guard lock(windows_mutex());
    Window* w = find_window_locked(hwnd);
    return w ? int(w->title.size()) : 0;
}

LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) {
    auto w = own_window(hwnd);
    if (!w) return 0;
    LONG_PTR old = 0;
    bool style_changed = false;
    {
        std::lock_guard lock(windows_mutex());
        switch (index) {
        case GWL_WNDPROC:
            old = LONG_PTR(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(value);
            break;
        case GWL_STYLE:
            old = LONG_PTR(w->style);
            w->style = DWORD(value);
            style_changed = true;
            break;
        case GWL_EXSTYLE:
            old = LONG_PTR(w->ex_style);
            w->ex_style = DWORD(value);
            break;
        case GWL_USERDATA:
            old = w->user_data;
            w->user_data = value;
            break;
        case GWL_ID:
            old = LONG_PTR(w->menu);
            w->menu = reinterpret_cast<HMENU>(value);
            break;
        case GWL_HINSTANCE:
            old = LONG_PTR(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(value);
            break;
        default:
            if (index < 0 || index % int(sizeof(LONG_PTR)) != 0 ||
                size_t(index) / sizeof(LONG_PTR) >= w->extra.size()) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            old = w->extra[size_t(index) / sizeof(LONG_PTR)];
            w->extra[size_t(index) / sizeof(LONG_PTR)] = value;
        }
    }
    SetLastError(ERROR_SUCCESS);
    if (style_changed && w->top_level()) republish_window(hwnd);
    return old;
}

LONG_PTR GetWindowLong(HWND hwnd, int index) {
    std::lock_guard lock(windows_mutex());
    Window* w = find_window_locked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_WNDPROC:
        return LONG_PTR(w->proc);
    case GWL_STYLE:
        return LONG_PTR(w->style);
    case GWL_EXSTYLE:
        return LONG_PTR(w->ex_style);
    case GWL_USERDATA:
        return w->user_data;
    case GWL_ID:
        return LONG_PTR(w->menu);
    case GWL_HINSTANCE:
        return LONG_PTR(w->instance);
    default:
        if (index < 0 || index % int(sizeof(LONG_PTR)) != 0 || size_t(index) / sizeof(LONG_PTR) >= w->extra.size()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        return w->extra[size_t(index) / sizeof(LONG_PTR)];
    }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return proc ? proc(hwnd, message, wparam, lparam) : DefWindowProc(hwnd, message, wparam, lparam);
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wparam) != WA_INACTIVE) SetFocus(hwnd);
        return 0;
    case WM_SETTEXT: {
        auto w = find_window(hwnd);
        if (!w) return 0;
        {
            std::lock_guard lock(windows_mutex());
            w->title = lparam ? reinterpret_cast<const char16_t*>(lparam) : u"";
        }
        if (w->top_level()) republish_window(hwnd);
        return 1;
    }
    case WM_GETTEXT:
        return GetWindowText(hwnd, reinterpret_cast<char16_t*>(lparam), int(wparam));
    case WM_GETTEXTLENGTH:
        return GetWindowTextLength(hwnd);
    default:
        return 0;
    }
}

}  // namespace ce
