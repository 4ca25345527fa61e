// Shortcut files (".lnk") as the handheld's shell writes them: the target's
// length in characters, "#", then the target. A target may carry an icon
// source after a "?" ("\"\\Program Files\\a.exe\" record?\\Program Files\\b.exe,0").
#pragma once

#include "platform/kernel/types.h"

#include <optional>
#include <string>
#include <string_view>

namespace ce {

// Creates the shortcut file; FALSE when a file of that name exists
// (ERROR_ALREADY_EXISTS) or it cannot be written. A target of plain ASCII is
// written byte for byte, any other as UTF-16LE after FF FE, so the length
// always counts characters.
BOOL SHCreateShortcut(const char16_t* shortcut_file, const char16_t* target);

struct ShortcutTarget {
    std::u16string target;   // everything after "#", cut to the given length
    std::u16string command;  // the target before any "?"
    std::u16string icon;     // after the "?", else empty
};
// Reads a shortcut file; std::nullopt when it cannot be read or has no "#".
// A length that is negative or not a number counts as 0, one beyond the
// text as the whole text.
std::optional<ShortcutTarget> read_shortcut(std::u16string_view shortcut_file);
ShortcutTarget parse_shortcut_text(std::u16string_view text, bool* valid);

}  // namespace ce
