#include "foundation/path.h"

#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/device/device.h"
#include "platform/device/module_path.h"
#include "platform/device/special_folders.h"

#include <algorithm>

namespace {

constexpr int module_path_capacity = 1024;

struct ModuleParts {
    std::u16string full_name;
    std::u16string folder;
    std::u16string name;
    bool too_long = false;
};

// The module file name, and whether it filled the whole buffer.
std::u16string read_module_path(bool& too_long) {
    char16_t buffer[module_path_capacity];
    ce::DWORD length = ce::GetModuleFileNameW(nullptr, buffer, module_path_capacity);
    too_long = length >= static_cast<ce::DWORD>(module_path_capacity);
    return std::u16string(buffer, std::min<ce::DWORD>(length, module_path_capacity));
}

// The report itself expands the log file's name, which comes back here; the
// inner call then goes on with the cut path instead of reporting again.
void report_module_path_too_long() {
    static thread_local bool reporting = false;
    if (reporting) return;
    reporting = true;
    fatal_error(u"get_app_path()", u"path is more then MAX_PATH long");
}

// Computed on the first expansion and kept until the process ends.
const ModuleParts& module_parts() {
    static const ModuleParts parts = [] {
        ModuleParts p;
        p.full_name = read_module_path(p.too_long);
        p.folder = strip_trailing_separator(directory_part(p.full_name));
        p.name = file_name_part(p.full_name);
        return p;
    }();
    if (parts.too_long) report_module_path_too_long();
    return parts;
}

enum class Source { full_name, folder, name, special };

struct Placeholder {
    std::u16string_view text;
    Source source;
    int csidl;
};

// In the order the expansion tests them.
constexpr Placeholder placeholders[] = {
    {u"%app_full_name%", Source::full_name, 0},
    {u"%app_path%", Source::folder, 0},
    {u"%app_name%", Source::name, 0},
    {u"%my_documents%", Source::special, 0x05},
    {u"%windows%", Source::special, 0x24},
    {u"%startup%", Source::special, 0x07},
    {u"%favorites%", Source::special, 0x06},
    {u"%programs%", Source::special, 0x02},
    {u"%start_menu%", Source::special, 0x0B},
    {u"%appdata%", Source::special, 0x1A},
    {u"%program_files%", Source::special, 0x26},
};

struct LanguageRow {
    const char16_t* code;
    const char16_t* name;
};

// By primary language identifier (the low 10 bits of a language id).
constexpr LanguageRow languages[98] = {
    {u"", u""},
    {u"AR", u"ARABIC"},
    {u"BG", u"BULGARIAN"},
    {u"CA", u"CATALAN"},
    {u"ZH", u"CHINESE"},
    {u"CS", u"CZECH"},
    {u"DA", u"DANISH"},
    {u"DE", u"GERMAN"},
    {u"EL", u"GREEK"},
    {u"EN", u"ENGLISH"},
    {u"ES", u"SPANISH"},
    {u"FI", u"FINNISH"},
    {u"FR", u"FRENCH"},
    {u"HE", u"HEBREW"},
    {u"HU", u"HUNGARIAN"},
    {u"IS", u"ICELANDIC"},
    {u"IT", u"ITALIAN"},
    {u"JA", u"JAPANESE"},
    {u"KO", u"KOREAN"},
    {u"NL", u"DUTCH"},
    {u"NO", u"NORWEGIAN"},
    {u"PL", u"POLISH"},
    {u"PT", u"PORTUGUESE"},
    {u"", u""},
    {u"RO", u"ROMANIAN"},
    {u"RU", u"RUSSIAN"},
    {u"HR", u"CROATIAN"},
    {u"SK", u"SLOVAK"},
    {u"SQ", u"ALBANIAN"},
    {u"SV", u"SWEDISH"},
    {u"TH", u"THAI"},
    {u"TR", u"TURKISH"},
    {u"UR", u"URDU"},
    {u"ID", u"INDONESIAN"},
    {u"UK", u"UKRAINIAN"},
    {u"BE", u"BYELORUSSIAN"},
    {u"SL", u"SLOVENIAN"},
    {u"ET", u"ESTONIAN"},
    {u"", u"LATVIAN"},
    {u"LT", u"LITHUANIAN"},
    {u"", u""},
    {u"FA", u"PERSIAN"},
    {u"VI", u"VIETNAMESE"},
    {u"HY", u"ARMENIAN"},
    {u"AZ", u"AZERBAIJANI"},
    {u"EU", u"BASQUE"},
    {u"", u""},
    {u"MK", u"MACEDONIAN"},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"AF", u"AFRIKAANS"},
    {u"KA", u"GEORGIAN"},
    {u"FO", u"FAROESE"},
    {u"HI", u"HINDI"},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"MS", u"MALAY"},
    {u"KK", u"KAZAKH"},
    {u"", u""},
    {u"SW", u"SWAHILI"},
    {u"", u""},
    {u"UZ", u"UZBEK"},
    {u"TT", u"TATAR"},
    {u"", u"BENGALI"},
    {u"PA", u"PUNJABI"},
    {u"GU", u"GUJARATI"},
    {u"OR", u"ORIYA"},
    {u"TA", u"TAMIL"},
    {u"TE", u"TELUGU"},
    {u"KN", u"KANNADA"},
    {u"ML", u"MALAYALAM"},
    {u"AS", u"ASSAMESE"},
    {u"MR", u"MARATHI"},
    {u"SA", u"SANSKRIT"},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"SD", u"SINDHI"},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"KS", u"KASHMIRI"},
    {u"NE", u"NEPALI"},
};

}  // namespace

std::u16string get_app_path() {
    bool too_long = false;
    std::u16string path = read_module_path(too_long);
    if (too_long) report_module_path_too_long();
    return path;
}

std::u16string get_special_folder(int csidl) {
    return ce::special_folder_path(csidl);
}

void expand_path(std::u16string_view path, std::u16string& out) {
    const ModuleParts& module = module_parts();
    std::u16string result;
    result.reserve(path.size() + 32);
    for (const Placeholder& placeholder : placeholders) {
        if (path.substr(0, placeholder.text.size()) != placeholder.text) continue;
        switch (placeholder.source) {
        case Source::full_name:
            result = module.full_name;
            break;
        case Source::folder:
            result = module.folder;
            break;
        case Source::name:
            result = module.name;
            break;
        case Source::special:
            result = get_special_folder(placeholder.csidl);
            break;
        }
        path.remove_prefix(placeholder.text.size());
        break;
    }
    for (char16_t c : path) result.push_back(is_path_separator(c) ? u'\\' : c);
    out.swap(result);
}

std::u16string get_expanded_path(std::u16string_view path) {
    std::u16string out;
    expand_path(path, out);
    return out;
}

std::u16string language_of_identifier(int language_id, std::u16string* code) {
    int primary = language_id & 0x3FF;
    const LanguageRow empty{u"", u""};
    const LanguageRow& row = primary < 98 && languages[primary].name[0] ? languages[primary] : empty;
    if (code) *code = row.code;
    return row.name;
}

std::u16string get_user_language(std::u16string* code) {
    long id = ce::device_profile().get_int("language_id", 0x0409);
    return language_of_identifier(static_cast<int>(id), code);
}

bool is_path_separator(char16_t c) {
    return c == u'\\' || c == u'/';
}

namespace {

// Position of the last separator, or npos.
std::size_t last_separator(const std::u16string& path) {
    return path.find_last_of(u"\\/");
}

}  // namespace

int extension_dot_position(const std::u16string& path) {
    std::size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos) return -1;
    std::size_t separator = last_separator(path);
    if (separator != std::u16string::npos && separator > dot) return -1;
    return static_cast<int>(dot);
}

std::u16string extension_part(const std::u16string& path) {
    int dot = extension_dot_position(path);
    return dot < 0 ? std::u16string() : path.substr(static_cast<std::size_t>(dot) + 1);
}

std::u16string remove_extension(const std::u16string& path) {
    int dot = extension_dot_position(path);
    return dot < 0 ? path : path.substr(0, static_cast<std::size_t>(dot));
}

std::u16string change_extension(const std::u16string& path, const std::u16string& extension) {
    return remove_extension(path) + u"." + extension;
}

std::u16string directory_part(const std::u16string& path) {
    std::size_t separator = last_separator(path);
    return separator == std::u16string::npos ? std::u16string() : path.substr(0, separator + 1);
}

std::u16string file_name_part(const std::u16string& path) {
    std::size_t separator = last_separator(path);
    return separator == std::u16string::npos ? path : path.substr(separator + 1);
}

std::u16string file_title(const std::u16string& path) {
    return remove_extension(file_name_part(path));
}

std::u16string strip_trailing_separator(const std::u16string& path) {
    if (!path.empty() && is_path_separator(path.back())) return path.substr(0, path.size() - 1);
    return path;
}

std::u16string parent_directory(const std::u16string& path) {
    return directory_part(strip_trailing_separator(path));
}

std::u16string join_path(const std::u16string& folder, const std::u16string& name) {
    if (folder.empty()) return name;
    return strip_trailing_separator(folder) + u"\\" + name;
}

bool strip_prefix(const std::u16string& text, const std::u16string& prefix, std::u16string* rest) {
    if (text.compare(0, prefix.size(), prefix) != 0 || text.size() < prefix.size()) return false;
    if (rest) *rest = text.substr(prefix.size());
    return true;
}

std::u16string normalize_path(const std::u16string& path) {
    return to_lower(strip_trailing_separator(get_expanded_path(path)));
}

bool paths_equal(const std::u16string& a, const std::u16string& b) {
    return normalize_path(a) == normalize_path(b);
}

bool path_starts_with(const std::u16string& prefix, const std::u16string& path) {
    if (path.size() < prefix.size()) return false;
    if (!paths_equal(prefix, path.substr(0, prefix.size()))) return false;
    // The prefix must end where a component of the path ends.
    return path.size() == prefix.size() || (!prefix.empty() && is_path_separator(prefix.back())) ||
           is_path_separator(path[prefix.size()]);
}

std::u16string sanitize_file_name(const std::u16string& name) {
    std::u16string out(name);
    for (char16_t& c : out)
        if (std::u16string_view(u"\"<>:/\\|?*").find(c) != std::u16string_view::npos) c = u' ';
    return out;
}
