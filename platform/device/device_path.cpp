#include "platform/device/device_path.h"

#include "platform/device/device.h"
#include "platform/kernel/host_text.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>

namespace ce {
namespace {

bool is_separator(char16_t c) {
    return c == u'\\' || c == u'/';
}

bool is_forbidden_name_char(char16_t c) {
    return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*';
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

// True when the whole path below the resolved root exists exactly as written
// and none of its components is a link. One openat2 call answers that for
// the whole path, where the walk by components takes a stat call each; a
// false answer (or a kernel without openat2) just means the walk is needed.
bool exists_as_written_without_links(const std::string& real_root, const std::vector<std::string>& names) {
    std::string whole = real_root;
    for (const auto& n : names) {
        if (whole.empty() || whole.back() != '/') whole += '/';
        whole += n;
    }
    open_how how = {};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, whole.c_str(), &how, sizeof how);
    if (fd < 0) return false;
    ::close(static_cast<int>(fd));
    return true;
}

// The name of an entry of folder equal to name without regard to case.
bool find_entry_ignoring_case(const std::filesystem::path& folder, std::u16string_view name, std::string& found) {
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

std::optional<std::filesystem::path> host_path_of(std::u16string_view device_path) {
    auto host = resolve_device_path(device_path);
    if (!host) return std::nullopt;
    return host->path;
}

std::string host_name_of(std::u16string_view name) {
    return utf8_of(name, LoneSurrogate::keep);
}

std::u16string device_name_of(std::string_view name) {
    return utf16_of(name, LoneSurrogate::keep);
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

    // The common case first: a path whose every component exists as written
    // and none is a link can neither escape the root nor reach the state
    // folder other than by its own name, so it needs no walk.
    {
        bool plain = !components.empty() && !names_equal_ignoring_case(components[0], u".device");
        std::vector<std::string> written;
        for (auto component : components) {
            if (!plain) break;
            plain = component != u".." && std::none_of(component.begin(), component.end(),
                                                       [](char16_t c) { return is_forbidden_name_char(c); });
            written.push_back(host_name_of(component));
        }
        if (plain && exists_as_written_without_links(real_root, written)) {
            HostPath result;
            result.path = root;
            for (const auto& n : written) result.path /= n;
            result.exists = true;
            result.parent_exists = true;
            return result;
        }
    }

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
    auto relative_to = [](const std::filesystem::path& p,
                          const std::filesystem::path& base) -> std::optional<std::filesystem::path> {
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
