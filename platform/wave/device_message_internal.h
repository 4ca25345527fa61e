// The one place where the wave devices reach the thread message queues.
// Private to platform/wave.
#pragma once

#include "platform/wave/mmsystem.h"

namespace ce::wave {

// Posts to the queue of thread `thread_id`; false when it has none.
bool post_device_message(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace ce::wave
