#include "audio/device_messages.h"

#include "platform/window/message_queue.h"
#include "platform/window/window.h"

namespace audio {

unsigned wm_user() {
    return ce::WM_USER;
}

bool peek_thread_message(ThreadMessage& msg, unsigned min, unsigned max, bool remove) {
    ce::MSG m{};
    if (!ce::PeekMessage(&m, nullptr, min, max, remove ? ce::PM_REMOVE : ce::PM_NOREMOVE)) return false;
    msg = ThreadMessage{m.message, m.wParam, m.lParam};
    return true;
}

bool get_thread_message(ThreadMessage& msg) {
    ce::MSG m{};
    if (ce::GetMessage(&m, nullptr, 0, 0) <= 0) return false;
    msg = ThreadMessage{m.message, m.wParam, m.lParam};
    return true;
}

bool post_thread_message(std::uint32_t thread_id, unsigned message) {
    return ce::PostThreadMessage(thread_id, message, 0, 0) != 0;
}

unsigned wm_timer() {
    return ce::WM_TIMER;
}

std::uintptr_t start_thread_timer(unsigned ms) {
    return ce::SetTimer(nullptr, 0, ms, nullptr);
}

void stop_thread_timer(std::uintptr_t id) {
    if (id) ce::KillTimer(nullptr, id);
}

}  // namespace audio
