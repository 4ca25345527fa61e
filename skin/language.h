// Language files: "NAME.lng" text maps in the program folder. Which one a
// skin starts with, the menu that lists them, and the menu command that
// switches to another one and remembers it under the program's registry
// key ("HKEY_CURRENT_USER\Software\QUARN\" + subkey, value "Language").
#pragma once

#include <string>

namespace skin {

class MenuItem;
class Properties;

// The first that loads of: the remembered language, the user's language,
// "english", then every "*.lng" of the program folder in code-unit order
// of their names. False when none loaded (keys then show as they are).
bool load_start_language(Properties& properties, const std::u16string& subkey);

// Adds the "Language" submenu (one "Language#NAME" item per file, the
// current one checked) to the parent, when there are two files or more.
void add_language_menu(Properties& properties, MenuItem& parent);

// Carries out a "Language#NAME" command: true when it switched (the forms
// of that skin are retranslated and the choice is remembered).
bool switch_language(Properties& properties, const std::u16string& subkey, const std::u16string& command);

// The file's base name: no folder, no extension.
std::u16string language_title(const std::u16string& path);

}  // namespace skin
