#include "platform/shell/gesture.h"

#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/system/clock.h"
#include "platform/window/message_queue.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace ce {
namespace {

constexpr int feedback_dots = 8;
// A quick tap shows nothing: the dots start after this.
constexpr DWORD feedback_delay_ms = 150;

// The first `count` dots of a ring around the point, drawn over the window
// while the stylus is held; the window paints the place again afterwards.
RECT draw_dots(HWND hwnd, POINT at, int count, int scale) {
    const int radius = 12 * scale, half = std::max(1, scale + 1);
    const RECT area{at.x - radius - half, at.y - radius - half, at.x + radius + half + 1, at.y + radius + half + 1};
    HDC dc = GetDC(hwnd);
    if (!dc) return RECT{};
    HBRUSH red = CreateSolidBrush(RGB(220, 0, 0));
    for (int k = 0; k < count; ++k) {
        const double angle = -M_PI / 2 + 2 * M_PI * k / feedback_dots;
        const int x = at.x + int(std::lround(radius * std::cos(angle)));
        const int y = at.y + int(std::lround(radius * std::sin(angle)));
        const RECT dot{x - half, y - half, x + half + 1, y + half + 1};
        FillRect(dc, &dot, red);
    }
    DeleteObject(red);
    ReleaseDC(hwnd, dc);
    return area;
}

}  // namespace

DWORD SHRecognizeGesture(SHRGINFO* info) {
    if (!info || info->cbSize < sizeof(SHRGINFO) || !info->hwndClient) return 0;
    if (GetWindowThreadProcessId(info->hwndClient, nullptr) != GetCurrentThreadId()) return 0;
    const int dpi = display_config_from_profile().dpi;
    // "Far" grows with the pixels of an inch, as a fingertip's wobble does.
    const int slack = std::max(2, 5 * dpi / 96);
    POINT down = info->ptDown;
    ClientToScreen(info->hwndClient, &down);
    const DWORD hold = (info->dwFlags & SHRG_LONGDELAY) ? gesture_long_hold_ms : gesture_hold_ms;
    const DWORD start = GetTickCount();
    const bool animate = !(info->dwFlags & SHRG_NOANIMATION);
    const int scale = std::max(1, dpi / 96);
    int dots = 0;
    RECT drawn{};
    // Whatever the answer, the window shows its own picture again.
    struct Restore {
        HWND hwnd;
        RECT* area;
        ~Restore() {
            if (!IsRectEmpty(*area)) InvalidateRect(hwnd, area, FALSE);
        }
    } restore{info->hwndClient, &drawn};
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
        const DWORD held = GetTickCount() - start;
        if (held >= hold) return GN_CONTEXTMENU;
        if (animate && held >= feedback_delay_ms) {
            const int due = 1 + int((held - feedback_delay_ms) * (feedback_dots - 1) / (hold - feedback_delay_ms));
            if (due > dots) {
                dots = due;
                drawn = draw_dots(info->hwndClient, info->ptDown, dots, scale);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace ce
