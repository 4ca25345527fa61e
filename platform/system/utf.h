// UTF-16 (the system's text) to UTF-8 (Linux's) and back, for file names,
// argv, the environment and libraries. Broken sequences become U+FFFD.
#pragma once

#include <string>

namespace ce {

std::string utf8_from_utf16(const std::u16string& text);
std::u16string utf16_from_utf8(const std::string& text);

}  // namespace ce
