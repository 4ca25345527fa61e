#include "platform/wave/device_message.h"

namespace ce::wave {

bool post_device_message(DWORD, UINT, WPARAM, LPARAM) { return false; }

}  // namespace ce::wave
