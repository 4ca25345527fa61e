// Text at the Linux boundary: the system's UTF-16 text to and from the host's
// UTF-8 (file names, argv, environment, keyboard text). Every conversion of
// the platform between the two goes through here.
#pragma once

#include <string>
#include <string_view>

namespace ce {

// What becomes of a lone UTF-16 surrogate, which UTF-8 cannot carry.
enum class LoneSurrogate {
    // U+FFFD on the way out; three-byte surrogate forms read back as U+FFFD.
    replace,
    // Written in the three-byte form of its value (ED A0 80 to ED BF BF) and
    // read back as itself: bytes no UTF-8 text holds, so two different texts
    // never share a host name.
    keep,
};

// Bytes that are not UTF-8 come back as one U+FFFD each.
std::string utf8_of(std::u16string_view text, LoneSurrogate lone);
std::u16string utf16_of(std::string_view text, LoneSurrogate lone);

// Text for the host's eyes and calls: a lone surrogate becomes U+FFFD.
std::string to_host_text(std::u16string_view text);
std::u16string from_host_text(std::string_view text);

}  // namespace ce
