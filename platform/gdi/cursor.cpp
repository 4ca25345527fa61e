// System cursors: a cursor handle carries its IDC_* number. The display
// decides what to show for it (a handheld shows only the wait indicator).
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"

#include <atomic>

namespace ce {
namespace {

std::atomic<std::uintptr_t> current_cursor{0};

bool is_system_cursor(std::uintptr_t id) {
    switch (id) {
    case 32512:
    case 32513:
    case 32514:
    case 32515:
    case 32516:
    case 32642:
    case 32643:
    case 32644:
    case 32645:
    case 32646:
    case 32648:
    case 32649:
    case 32650:
    case 32651:
        return true;
    default:
        return false;
    }
}

}  // namespace

HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name) {
    if (module || !IS_INTRESOURCE(name)) return nullptr;  // no cursor resources of our own
    auto id = reinterpret_cast<std::uintptr_t>(name);
    return is_system_cursor(id) ? reinterpret_cast<HCURSOR>(id) : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    auto id = reinterpret_cast<std::uintptr_t>(cursor);
    if (cursor && !is_system_cursor(id)) return reinterpret_cast<HCURSOR>(current_cursor.load());
    std::uintptr_t previous = current_cursor.exchange(id);
    show_system_cursor(static_cast<int>(id));
    return reinterpret_cast<HCURSOR>(previous);
}

HCURSOR GetCursor() {
    return reinterpret_cast<HCURSOR>(current_cursor.load());
}

}  // namespace ce
