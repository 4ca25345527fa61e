#include "platform/window/window.h"

#include "platform/system/last_error.h"
#include "platform/window/window_internal.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace ce {
namespace detail {
namespace {

std::vector<std::shared_ptr<WindowClass>>& classes() {
    static auto* c = new std::vector<std::shared_ptr<WindowClass>>;
    return *c;
}

std::shared_ptr<WindowClass> registered_class(const std::u16string& name) {
    std::lock_guard lock(classes_mutex());
    for (auto& c : classes())
        if (equal_no_case(c->name, name)) return c;
    return nullptr;
}

}  // namespace

std::mutex& classes_mutex() {
    static auto* m = new std::mutex;
    return *m;
}

// The platform's own classes exist in every process from their first use.
std::shared_ptr<WindowClass> find_class(const std::u16string& name) {
    if (auto c = registered_class(name)) return c;
    return register_system_class(name) ? registered_class(name) : nullptr;
}

}  // namespace detail

using namespace detail;

ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(classes_mutex());
    const std::u16string name = wc->lpszClassName;
    for (auto& c : classes())
        if (equal_no_case(c->name, name)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    auto c = std::make_shared<WindowClass>();
    c->name = name;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    c->window_extra = std::max(0, wc->cbWndExtra);
    classes().push_back(c);
    static std::atomic<ATOM> next_atom{0xC000};
    return next_atom.fetch_add(1);
}

BOOL UnregisterClass(const char16_t* class_name, HINSTANCE) {
    std::lock_guard lock(classes_mutex());
    const std::u16string name = text_or_empty(class_name);
    auto it = std::find_if(classes().begin(), classes().end(), [&](auto& c) { return equal_no_case(c->name, name); });
    if (it == classes().end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return 0;
    }
    if ((*it)->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return 0;
    }
    classes().erase(it);
    return 1;
}

BOOL GetClassInfo(HINSTANCE, const char16_t* class_name, WNDCLASS* out) {
    auto c = find_class(text_or_empty(class_name));
    if (!c || !out) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return 0;
    }
    *out = WNDCLASS{c->style,  c->proc,       0,       c->window_extra, c->instance, c->icon,
                    c->cursor, c->background, nullptr, c->name.c_str()};
    return 1;
}

int GetClassName(HWND hwnd, char16_t* buffer, int max_count) {
    if (!is_local_handle(hwnd)) {
        auto e = read_table_entry(hwnd);
        if (!e) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        return copy_text(e->class_name, buffer, max_count);
    }
    std::lock_guard lock(windows_mutex());
    Window* w = find_window_locked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return copy_text(w->cls->name, buffer, max_count);
}

}  // namespace ce
