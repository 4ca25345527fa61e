#include "platform/system/last_error.h"

namespace ce {
namespace {
thread_local std::uint32_t last_error = 0;
}

std::uint32_t GetLastError() { return last_error; }
void SetLastError(std::uint32_t code) { last_error = code; }

}  // namespace ce
