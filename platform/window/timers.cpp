#include "platform/window/window.h"

#include "platform/system/clock.h"
#include "platform/system/last_error.h"
#include "platform/window/window_internal.h"

#include <algorithm>
#include <atomic>

namespace ce {

using namespace detail;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
    DWORD tid = GetCurrentThreadId();
    if (hwnd) {
        auto w = find_window(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        tid = w->thread_id;
    }
    auto q = queue_of_thread(tid);
    if (!q) return 0;
    std::lock_guard lock(q->m);
    if (!hwnd) {
        static std::atomic<UINT_PTR> next_id{0x7F00};
        id = next_id.fetch_add(1);
    }
    const DWORD due = GetTickCount() + elapse_ms;
    auto it =
        std::find_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it != q->timers.end())
        *it = Timer{hwnd, id, elapse_ms, due, proc};
    else
        q->timers.push_back(Timer{hwnd, id, elapse_ms, due, proc});
    q->changed();
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    DWORD tid = GetCurrentThreadId();
    if (hwnd) {
        auto w = find_window(hwnd);
        if (!w) return 0;
        tid = w->thread_id;
    }
    auto q = queue_of_thread(tid);
    if (!q) return 0;
    std::lock_guard lock(q->m);
    const auto before = q->timers.size();
    std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return q->timers.size() != before;
}

}  // namespace ce
