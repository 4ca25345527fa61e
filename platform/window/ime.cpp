#include "platform/window/ime.h"

#include "platform/window/screen.h"
#include "platform/window/window_internal.h"
#include "platform/window/window_table.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace ce {
namespace {

// Any non-null value: the process has one context.
HIMC process_context() { return reinterpret_cast<HIMC>(std::uintptr_t(0x1E000001)); }

std::mutex result_mutex;
std::u16string& last_result() {
    static auto* r = new std::u16string;
    return *r;
}

// One composition at a time reaches a window, so that each handler reads
// its own result.
std::mutex& delivery_mutex() {
    static auto* m = new std::mutex;
    return *m;
}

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
        if (w->top_level() && (w->style & WS_VISIBLE) && !w->destroying && (!best || w->z > best->z))
            best = w.get();
    return best ? best->handle : nullptr;
}

}  // namespace

HIMC ImmGetContext(HWND hwnd) {
    return hwnd && detail::is_local_handle(hwnd) && detail::find_window(hwnd) ? process_context() : nullptr;
}

BOOL ImmReleaseContext(HWND, HIMC context) { return context == process_context() ? 1 : 0; }

LONG ImmGetCompositionStringW(HIMC context, DWORD index, void* buffer, DWORD buffer_bytes) {
    if (context != process_context()) return IMM_ERROR_GENERAL;
    if (index != GCS_RESULTSTR) return 0;
    std::lock_guard lock(result_mutex);
    const std::u16string& text = last_result();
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
    HWND top = hint && is_local_handle(hint) && find_window(hint) ? hint : topmost_local_window();
    if (!top) return false;
    auto w = find_window(top);
    if (!w) return false;
    HWND target = focus_of_thread(w->thread_id);
    if (!target) target = top;
    std::lock_guard one_at_a_time(delivery_mutex());
    {
        std::lock_guard lock(result_mutex);
        last_result() = text;
    }
    const WPARAM last_char = text.empty() ? 0 : WPARAM(text.back());
    SendMessage(target, WM_IME_COMPOSITION, last_char, LPARAM(GCS_RESULTSTR));
    return true;
}

}  // namespace detail
}  // namespace ce
