#include "platform/shell/gesture.h"

#include "platform/display/display.h"
#include "platform/system/clock.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace ce {

DWORD SHRecognizeGesture(SHRGINFO* info) {
    if (!info || info->cbSize < sizeof(SHRGINFO) || !info->hwndClient) return 0;
    if (GetWindowThreadProcessId(info->hwndClient, nullptr) != GetCurrentThreadId()) return 0;
    // "Far" grows with the pixels of an inch, as a fingertip's wobble does.
    const int slack = std::max(2, 5 * display_config_from_profile().dpi / 96);
    POINT down = info->ptDown;
    ClientToScreen(info->hwndClient, &down);
    const DWORD hold = (info->dwFlags & SHRG_LONGDELAY) ? gesture_long_hold_ms : gesture_hold_ms;
    const DWORD start = GetTickCount();
    for (;;) {
        MSG m;
        // The next stylus message of this thread decides, left in the queue
        // unless it is a small wobble.
        while (PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE)) {
            if (m.message != WM_MOUSEMOVE) return 0;
            POINT p{short(LOWORD(m.lParam)), short(HIWORD(m.lParam))};
            if (m.hwnd) ClientToScreen(m.hwnd, &p);
            if (std::abs(p.x - down.x) > slack || std::abs(p.y - down.y) > slack) return 0;
            PeekMessage(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
        }
        if (GetTickCount() - start >= hold) return GN_CONTEXTMENU;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace ce
