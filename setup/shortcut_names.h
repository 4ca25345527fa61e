// The shortcuts of the program and their translated names.
#pragma once

#include <string>

enum class Direction { install, uninstall };

// Moves the shortcut "<english name>.lnk" in the Programs folder (the Start
// menu on a Smartphone) to the name the installed Chinese language file
// gives under language_key, or back, but only when that file names the
// expected portal. A missing folder, language file or portal, and a failed
// move, are logged; nothing is reported.
void localize_shortcut(const char16_t* install_dir, const std::u16string& english_name,
                       const std::u16string& language_key, Direction direction);

// The portal the Chinese language file must name (a setting of the build).
const std::u16string& portal_identifier();
