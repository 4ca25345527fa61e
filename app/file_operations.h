// The rules of the file list's rename and move: which names a recording
// may get, and the texts that report on a file.
#pragma once

#include <string>

namespace skin {
class Form;
class Properties;
}  // namespace skin

// The characters a new name may not hold: \ / : * ? " < > | and the
// control characters. Everything else, a phone number's '+' included, is
// a name character.
bool is_forbidden_name_char(char16_t c);
bool has_forbidden_name_char(const std::u16string& name);

// Whether renaming the file at old_path to new_name (its extension kept)
// would give a path of 255 characters or more.
bool is_rename_too_long(const std::u16string& old_path, const std::u16string& new_name);

// The path of the file at old_path renamed to new_name: the same folder and
// the old extension after the whole new name, dots in it included.
std::u16string renamed_path(const std::u16string& old_path, const std::u16string& new_name);

// text, a line feed and the name in double quotes, then "?" when asked.
std::u16string text_with_name(const std::u16string& text, const std::u16string& name, bool question);

// Shows the message form form_name ("MessageOk" or "MessageYesNo") of the
// dialogs skin over parent and answers the name of the control that closed
// it ("btnYes" for yes).
std::u16string run_message_form(skin::Form& parent, skin::Properties& dialogs, const std::u16string& form_name,
                                const std::u16string& caption, const std::u16string& text);
