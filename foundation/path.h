// Paths and their placeholders. A path may begin with a placeholder for the
// program's own location or one of the shell's special folders; it is
// expanded just before it reaches the file system, and the expansion writes
// '/' and '\' both as '\'. Everything else here works on the text alone,
// with '\' and '/' both counting as separators.
#pragma once

#include <string>
#include <string_view>

// The running process's module path (a device path). A path that fills the
// whole 1024-character buffer is fatal.
std::u16string get_app_path();

// The shell's special folder by CSIDL; empty when the shell does not know it.
std::u16string get_special_folder(int csidl);

// At most one placeholder, with exact case and only at position 0:
// "%app_full_name%", "%app_path%", "%app_name%", "%my_documents%",
// "%windows%", "%startup%", "%favorites%", "%programs%", "%start_menu%",
// "%appdata%", "%program_files%". The rest is copied with '/' written as '\'.
void expand_path(std::u16string_view path, std::u16string& out);
std::u16string get_expanded_path(std::u16string_view path);

// The English name ("ENGLISH") of the user's default language, and its
// two-letter code ("EN"); both empty for an identifier the table lacks.
// The device's language identifier is the profile key "language_id"
// (default 0x0409).
std::u16string get_user_language(std::u16string* code = nullptr);
std::u16string language_of_identifier(int language_id, std::u16string* code = nullptr);

bool is_path_separator(char16_t c);
int extension_dot_position(const std::u16string& path);  // -1 when there is none
std::u16string extension_part(const std::u16string& path);
std::u16string remove_extension(const std::u16string& path);
std::u16string change_extension(const std::u16string& path, const std::u16string& extension);
std::u16string directory_part(const std::u16string& path);  // with its final separator
std::u16string file_name_part(const std::u16string& path);
std::u16string file_title(const std::u16string& path);
std::u16string strip_trailing_separator(const std::u16string& path);
std::u16string parent_directory(const std::u16string& path);  // keeps the final separator
std::u16string join_path(const std::u16string& folder, const std::u16string& name);
// When text begins with prefix (exact case), stores the rest and returns true.
bool strip_prefix(const std::u16string& text, const std::u16string& prefix, std::u16string* rest);

// Expanded, without trailing separator, lower case.
std::u16string normalize_path(const std::u16string& path);
bool paths_equal(const std::u16string& a, const std::u16string& b);
// Whether path lies in the folder prefix, or is it: the prefix must end at a
// separator of the path, so "\Storage Card" does not contain "\Storage Card2\x".
bool path_starts_with(const std::u16string& prefix, const std::u16string& path);

// The characters the file system forbids in a name (" < > : / \ | ? *)
// become blanks.
std::u16string sanitize_file_name(const std::u16string& name);
