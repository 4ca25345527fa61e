#include "audio/device_messages.h"

#include "platform/window/message_queue.h"

namespace audio {

unsigned wm_user() { return ce::WM_USER; }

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

}  // namespace audio
