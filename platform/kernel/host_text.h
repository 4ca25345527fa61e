// Text at the Linux boundary: the system's UTF-16 text to and from the host's
// UTF-8 (file names, argv, environment). An unpaired surrogate becomes U+FFFD;
// bytes that are not UTF-8 come back as U+FFFD too.
#pragma once

#include <string>
#include <string_view>

namespace ce {

std::string to_host_text(std::u16string_view text);
std::u16string from_host_text(std::string_view text);

}  // namespace ce
