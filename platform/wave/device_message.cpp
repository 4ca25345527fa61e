#include "platform/wave/device_message_internal.h"

#include "platform/window/message_queue.h"

namespace ce::wave {

bool post_device_message(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
    return PostThreadMessage(thread_id, message, wparam, lparam) != 0;
}

}  // namespace ce::wave
