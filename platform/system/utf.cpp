// The window system's short names for the one UTF-8 conversion of the platform.
#include "platform/kernel/host_text.h"
#include "platform/window/window_internal.h"

namespace ce::detail {

std::u16string to_u16(const std::string& s) { return from_host_text(s); }
std::string to_utf8(const std::u16string& s) { return to_host_text(s); }

}  // namespace ce::detail
