#include "platform/window/ime.h"

#include "platform/window/screen.h"
#include "platform/window/window_internal.h"
#include "platform/window/window_table.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>

namespace ce {
namespace {

// Any non-null value: the process has one context.
HIMC process_context() {
    return reinterpret_cast<HIMC>(std::uintptr_t(0x1E000001));
}

// Results on their way to a window, in order, and the one the window now
// handling WM_IME_COMPOSITION reads.
struct Results {
    std::mutex m;
    std::condition_variable taken_cv;
    std::deque<std::u16string> queued;
    std::u16string current;
    std::uint64_t posted = 0;
    std::uint64_t taken = 0;
};

Results& results() {
    static auto* r = new Results;
    return *r;
}

// How long the shell waits for a program to take its text.
constexpr auto take_timeout = std::chrono::seconds(10);

HWND focus_of_thread(DWORD thread_id) {
    auto q = detail::queue_of_thread(thread_id);
    if (!q) return nullptr;
    std::lock_guard lock(q->m);
    return q->focus ? q->focus : q->active;
}

HWND topmost_local_window() {
    std::lock_guard lock(detail::windows_mutex());
    const detail::Window* best = nullptr;
    for (auto& w : detail::all_windows_locked())
        if (w->top_level() && (w->style & WS_VISIBLE) && !w->destroying && (!best || w->z > best->z)) best = w.get();
    return best ? best->handle : nullptr;
}

}  // namespace

HIMC ImmGetContext(HWND hwnd) {
    return hwnd && detail::is_local_handle(hwnd) && detail::find_window(hwnd) ? process_context() : nullptr;
}

BOOL ImmReleaseContext(HWND, HIMC context) {
    return context == process_context() ? 1 : 0;
}

LONG ImmGetCompositionStringW(HIMC context, DWORD index, void* buffer, DWORD buffer_bytes) {
    if (context != process_context()) return IMM_ERROR_GENERAL;
    if (index != GCS_RESULTSTR) return 0;
    auto& r = results();
    std::lock_guard lock(r.m);
    const std::u16string& text = r.current;
    const DWORD bytes = DWORD(text.size() * sizeof(char16_t));
    if (buffer_bytes == 0 || !buffer) return LONG(bytes);
    const DWORD n = std::min(bytes, buffer_bytes);
    std::memcpy(buffer, text.data(), n);
    return LONG(n);
}

bool compose_on_device(const std::u16string& text) {
    const HWND foreground = GetForegroundWindow();
    const DWORD process = foreground ? detail::handle_process(foreground) : display_owner_process();
    if (!process) return false;
    if (process == GetCurrentProcessId()) return detail::deliver_composition(foreground, text);
    return detail::send_composition(process, foreground, text);
}

namespace detail {

bool deliver_composition(HWND hint, const std::u16string& text) {
    const HWND top = hint && is_local_handle(hint) && find_window(hint) ? hint : topmost_local_window();
    if (!top) return false;
    auto& r = results();
    std::uint64_t ticket = 0;
    // On the window's thread: the display's earlier input first, so that
    // text typed before the composition arrives before it; then the result
    // joins the input queue behind it.
    std::function<void()> queue_it = [&] {
        pump_display_input();
        auto w = find_window(top);
        if (!w) return;
        HWND target = focus_of_thread(w->thread_id);
        if (!target) target = top;
        std::lock_guard lock(r.m);
        r.queued.push_back(text);
        const WPARAM last_char = text.empty() ? 0 : WPARAM(text.back());
        if (post_input_message(target, WM_IME_COMPOSITION, last_char, LPARAM(GCS_RESULTSTR))) {
            ticket = ++r.posted;
        } else {
            r.queued.pop_back();
        }
    };
    auto w = find_window(top);
    if (!w) return false;
    SendMessage(top, internal_run_message, WPARAM(&queue_it), 0);
    if (!ticket) return false;
    // Another thread (the shell's request) waits until the window took it.
    if (w->thread_id == GetCurrentThreadId()) return true;
    std::unique_lock lock(r.m);
    return r.taken_cv.wait_for(lock, take_timeout, [&] { return r.taken >= ticket; });
}

void composition_taken() {
    auto& r = results();
    std::lock_guard lock(r.m);
    if (r.queued.empty()) return;
    r.current = std::move(r.queued.front());
    r.queued.pop_front();
    ++r.taken;
    r.taken_cv.notify_all();
}

}  // namespace detail
}  // namespace ce
