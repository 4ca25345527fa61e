#include "platform/device/device_path.h"

#include "platform/device/device.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <mutex>

namespace ce {
namespace {

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

bool is_forbidden_name_char(char16_t c) {
    return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' ||
           c == u'*';
}

// The root with its symlinks resolved, for the escape test; recomputed only
// when the root changes.
std::string canonical_root() {
    static std::mutex mutex;
    static std::filesystem::path cached_for;
    static std::string cached;
    std::lock_guard<std::mutex> lock(mutex);
    const auto& root = device_root();
    if (root != cached_for || cached.empty()) {
        char buffer[PATH_MAX];
        cached = ::realpath(root.c_str(), buffer) ? std::string(buffer) : root.string();
        cached_for = root;
    }
    return cached;
}

bool lies_within(const std::string& path, const std::string& root) {
    if (path.compare(0, root.size(), root) != 0) return false;
    return path.size() == root.size() || path[root.size()] == '/' || root == "/";
}

// The name of an entry of folder equal to name without regard to case.
bool find_entry_ignoring_case(const std::filesystem::path& folder, std::u16string_view name,
                              std::string& found) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    bool hit = false;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        if (names_equal_ignoring_case(device_name_of(candidate), name)) {
            found = entry->d_name;
            hit = true;
            break;
        }
    }
    ::closedir(dir);
    return hit;
}

}  // namespace

std::string host_name_of(std::u16string_view name) {
    std::string out;
    out.reserve(name.size());
    auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {  // a lone surrogate too
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        char32_t c = name[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (name[i + 1] - 0xDC00);
            ++i;
        }
        put(c);
    }
    return out;
}

std::u16string device_name_of(std::string_view name) {
    std::u16string out;
    out.reserve(name.size());
    std::size_t i = 0;
    while (i < name.size()) {
        unsigned char b = static_cast<unsigned char>(name[i]);
        char32_t c;
        int extra;
        if (b < 0x80) { c = b; extra = 0; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
        else { out += u'\uFFFD'; ++i; continue; }
        bool ok = i + extra < name.size();
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char t = static_cast<unsigned char>(name[i + k]);
            if ((t & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (t & 0x3F);
        }
        static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || c < minimum[extra] || c > 0x10FFFF) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        i += 1 + extra;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);  // a lone surrogate written by host_name_of
        }
    }
    return out;
}

char16_t fold_name_char(char16_t c) {
    if (c >= u'A' && c <= u'Z') return c + 0x20;
    if (c < 0xC0) return c;
    if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;
    if (c >= 0x100 && c <= 0x137) return c | 1;
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c | 1;
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

bool names_equal_ignoring_case(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold_name_char(a[i]) != fold_name_char(b[i])) return false;
    return true;
}

bool wildcard_match(std::u16string_view pattern, std::u16string_view name) {
    if (pattern == u"*.*" || pattern == u"*") return true;
    std::size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || fold_name_char(pattern[p]) == fold_name_char(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

std::vector<std::u16string_view> device_path_components(std::u16string_view path) {
    std::vector<std::u16string_view> out;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && is_separator(path[i])) ++i;
        std::size_t start = i;
        while (i < path.size() && !is_separator(path[i])) ++i;
        auto component = path.substr(start, i - start);
        if (!component.empty() && component != u".") out.push_back(component);
    }
    return out;
}

std::optional<HostPath> resolve_device_path(std::u16string_view device_path) {
    const auto components = device_path_components(device_path);
    const std::filesystem::path& root = device_root();
    const std::string real_root = canonical_root();

    // The state folder is refused wherever a path meets it: as the root's
    // own entry, or through a link (to the root, to the folder or into it),
    // so every found component is followed to its resolved host path.
    auto in_state_folder = [&](const std::string& real) {
        if (!lies_within(real, real_root) || real.size() == real_root.size()) return false;
        std::size_t start = real_root == "/" ? 1 : real_root.size() + 1;
        std::size_t end = real.find('/', start);
        std::string first = real.substr(start, end == std::string::npos ? std::string::npos : end - start);
        return names_equal_ignoring_case(device_name_of(first), u".device");
    };

    std::vector<std::string> names;  // host names below the root
    std::vector<std::string> reals;  // resolved host path of each name found
    for (auto component : components) {
        if (component == u"..") {
            if (names.empty()) {
                SetLastError(ERROR_ACCESS_DENIED);
                return std::nullopt;
            }
            names.pop_back();
            if (reals.size() > names.size()) reals.resize(names.size());
            continue;
        }
        for (char16_t c : component)
            if (is_forbidden_name_char(c)) {
                SetLastError(ERROR_INVALID_NAME);
                return std::nullopt;
            }
        std::string host_name = host_name_of(component);
        if (reals.size() == names.size()) {
            const std::string& parent = reals.empty() ? real_root : reals.back();
            if (parent == real_root && names_equal_ignoring_case(component, u".device")) {
                SetLastError(ERROR_ACCESS_DENIED);
                return std::nullopt;
            }
            const std::filesystem::path folder = parent;
            struct stat st;
            bool exists = ::lstat((folder / host_name).c_str(), &st) == 0;
            if (!exists) {
                std::string other;
                if (find_entry_ignoring_case(folder, component, other)) {
                    host_name = other;
                    exists = ::lstat((folder / host_name).c_str(), &st) == 0;
                }
            }
            if (exists) {
                std::string real = (folder / host_name).string();
                if (S_ISLNK(st.st_mode)) {
                    char buffer[PATH_MAX];
                    if (!::realpath(real.c_str(), buffer)) {
                        SetLastError(ERROR_ACCESS_DENIED);
                        return std::nullopt;
                    }
                    real = buffer;
                }
                if (!lies_within(real, real_root) || in_state_folder(real)) {
                    SetLastError(ERROR_ACCESS_DENIED);
                    return std::nullopt;
                }
                reals.push_back(std::move(real));
            }
        }
        names.push_back(std::move(host_name));
    }

    HostPath result;
    result.path = root;
    for (const auto& n : names) result.path /= n;
    result.exists = reals.size() == names.size();
    result.parent_exists = names.empty() || reals.size() + 1 >= names.size();
    return result;
}

std::optional<std::u16string> device_path_of_host(const std::filesystem::path& host) {
    auto relative_to = [](const std::filesystem::path& p, const std::filesystem::path& base)
        -> std::optional<std::filesystem::path> {
        auto rel = p.lexically_normal().lexically_relative(base.lexically_normal());
        if (rel.empty() || *rel.begin() == "..") return std::nullopt;
        return rel;
    };
    auto absolute = std::filesystem::absolute(host);
    auto rel = relative_to(absolute, device_root());
    if (!rel) rel = relative_to(absolute, canonical_root());
    if (!rel) return std::nullopt;
    std::u16string out;
    for (const auto& part : *rel) {
        if (part == ".") continue;
        out += u'\\';
        out += device_name_of(part.string());
    }
    return out.empty() ? u"\\" : out;
}

}  // namespace ce
