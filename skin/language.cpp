#include "skin/language.h"

#include "foundation/directory_walk.h"
#include "foundation/path.h"
#include "foundation/registry.h"
#include "skin/menu_item.h"
#include "skin/properties.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace skin {

namespace {

constexpr char16_t command_prefix[] = u"Language#";
constexpr char16_t value_name[] = u"Language";

std::u16string registry_key(const std::u16string& subkey) {
    return u"HKEY_CURRENT_USER\\Software\\QUARN\\" + subkey;
}

std::u16string file_of(const std::u16string& name) {
    return u"%app_path%/" + name + u".lng";
}

std::u16string upper(std::u16string text) {
    for (char16_t& c : text) c = char16_t(std::towupper(wint_t(c)));
    return text;
}

// The registry value names a file in the program folder, nothing else: a
// value that could lead elsewhere counts as absent.
bool is_bare_name(const std::u16string& name) {
    return name.find_first_of(u"\\/:") == std::u16string::npos && name.find(u"..") == std::u16string::npos;
}

// The program folder's language files, full paths, in code-unit order so
// that the host's listing order never decides.
std::vector<std::u16string> language_files() {
    PathCollector found;
    walk_directory(found, get_expanded_path(u"%app_path%"), u"*.lng", u"do_not_search", false);
    std::vector<std::u16string> files = found.files;
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::u16string language_title(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"\\/");
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos) name.erase(dot);
    return name;
}

bool load_start_language(Properties& properties, const std::u16string& subkey) {
    std::u16string remembered;
    if (!read_registry_string(registry_key(subkey), value_name, remembered) || !is_bare_name(remembered))
        remembered.clear();
    for (const std::u16string& name : {remembered, get_user_language(), std::u16string(u"english")})
        if (properties.load_language(file_of(name))) return true;
    for (const std::u16string& path : language_files())
        if (properties.load_language(path)) return true;
    return false;
}

void add_language_menu(Properties& properties, MenuItem& parent) {
    const std::vector<std::u16string> files = language_files();
    if (files.size() < 2) return;
    MenuItem menu(value_name, properties.translate(value_name));
    const std::u16string current = upper(language_title(properties.language_file()));
    for (const std::u16string& path : files) {
        const std::u16string title = language_title(path);
        MenuItem item(command_prefix + title, title);
        item.checked = upper(title) == current;
        menu.children.push_back(item);
    }
    parent.children.push_back(menu);
}

bool switch_language(Properties& properties, const std::u16string& subkey, const std::u16string& command) {
    const std::u16string prefix = command_prefix;
    if (command.compare(0, prefix.size(), prefix) != 0) return false;
    const std::u16string name = command.substr(prefix.size());
    const std::u16string path = file_of(name);
    if (path == properties.language_file()) return false;
    if (!properties.load_language(path)) return false;
    // A failed write leaves the switch for this run only.
    write_registry_string(registry_key(subkey), value_name, name);
    return true;
}

}  // namespace skin
