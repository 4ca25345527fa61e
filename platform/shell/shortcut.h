// Shell shortcut files (".lnk"): the decimal length of the target in
// characters, "#", then the target, as one line of 8-bit text. The shell
// reads the part of the target before a '?' as the command and the part
// after it as the icon source.
#pragma once

#include "platform/kernel/types.h"

#include <optional>
#include <string>

namespace ce {

// Fails (false) when the file exists already, its folder is missing, or the
// target has a character beyond U+00FF (ERROR_NO_UNICODE_TRANSLATION).
BOOL SHCreateShortcut(const char16_t* shortcut_path, const char16_t* target);

namespace shell {
// The target stored in a shortcut file, or nothing when it is no shortcut.
std::optional<std::u16string> read_shortcut_target(const std::u16string& shortcut_path);
}  // namespace shell

}  // namespace ce
