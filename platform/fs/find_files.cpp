#include "platform/fs/files.h"

#include "platform/device/device.h"
#include "platform/device/device_path.h"
#include "platform/fs/entry_list.h"
#include "platform/fs/file_status_internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace ce {

using namespace fs_detail;

namespace {

struct Search : KernelObject {
    std::vector<WIN32_FIND_DATAW> entries;
    std::size_t next = 0;
};

// The entry host_name of host_folder (device name `name`) as FindFirstFileW
// reports it, or false for one it does not show; `at` names it for the stat
// calls from dfd (its name in an open folder, or its whole path). One statx
// answers for every entry but a link, which is followed (a dangling one is
// not shown) and must stay on the device.
bool find_entry(int dfd, const char* at, std::string_view host_name, const std::u16string& name,
                std::u16string_view folder, bool at_root, const std::filesystem::path& host_folder,
                WIN32_FIND_DATAW& entry) {
    std::string_view n = host_name;
    if (at_root && names_equal_ignoring_case(name, u".device")) return false;
    if (name.size() >= MAX_PATH) return false;
    // A host name the device could not open again is not shown: bytes that
    // are not UTF-8, or a character the handheld forbids.
    if (host_name_of(name) != n || name.find_first_of(u"<>:\"|?*\\") != std::u16string::npos) return false;
    struct statx sx;
    if (::statx(dfd, at, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
    struct stat es;
    struct timespec birth;
    const bool link = S_ISLNK(sx.stx_mode);
    if (link) {
        if (::fstatat(dfd, at, &es, 0) != 0) return false;                              // dangling
        if (!resolve_device_path(std::u16string(folder) + u"\\" + name)) return false;  // leads outside
        birth = creation_time(dfd, at, es);
    } else {
        es = stat_of(sx);
        birth = birth_of(sx, es);
    }
    fill_find_data(entry, es, birth, host_folder / std::string(n), name);
    if (link) entry.dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    return true;
}

bool has_wildcard(std::u16string_view pattern) {
    return pattern.find_first_of(u"*?") != std::u16string_view::npos;
}

}  // namespace

HANDLE FindFirstFileW(std::u16string_view pattern, WIN32_FIND_DATAW* data) {
    std::size_t cut = pattern.find_last_of(u"\\/");
    std::u16string_view folder = cut == std::u16string_view::npos ? std::u16string_view() : pattern.substr(0, cut);
    std::u16string_view wanted = cut == std::u16string_view::npos ? pattern : pattern.substr(cut + 1);
    for (char16_t c : wanted)
        if (c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|') {
            SetLastError(ERROR_INVALID_NAME);
            return INVALID_HANDLE_VALUE;
        }
    auto host = resolve_device_path(folder);
    if (!host) return INVALID_HANDLE_VALUE;
    std::vector<WIN32_FIND_DATAW> entries;
    const bool special = wanted.empty() || wanted == u"." || wanted == u"..";
    // The root however the folder reaches it (a link to the root included):
    // its state folder is not listed. Only a name that could be the state
    // folder's needs the answer.
    auto at_root = [&] {
        if (!has_wildcard(wanted) && !names_equal_ignoring_case(wanted, u".device")) return false;
        std::error_code root_ec;
        return std::filesystem::equivalent(host->path, device_root(), root_ec);
    };
    // A name without wildcards is looked at as written before the folder is
    // read: the entry of that very name is the one the other file calls open,
    // and a folder of many files is not read once for each of them. Only a
    // name not found so needs the listing, for its other cases.
    if (host->exists && !special && !has_wildcard(wanted)) {
        const std::string exact = host_name_of(wanted);
        const std::string whole = (host->path / exact).string();
        WIN32_FIND_DATAW entry;
        if (find_entry(AT_FDCWD, whole.c_str(), exact, device_name_of(exact), folder, at_root(), host->path, entry)) {
            entries.push_back(entry);
            return open_entry_list(std::move(entries), data, ERROR_FILE_NOT_FOUND);
        }
    }
    struct stat st;
    if (!host->exists || ::stat(host->path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (special) return open_entry_list(std::move(entries), data, ERROR_FILE_NOT_FOUND);
    const bool root = at_root();
    DIR* dir = ::opendir(host->path.c_str());
    if (!dir) {
        SetLastError(error_from_errno(errno));
        return INVALID_HANDLE_VALUE;
    }
    const int dfd = ::dirfd(dir);
    while (dirent* e = ::readdir(dir)) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        const std::u16string name = device_name_of(n);
        if (!wildcard_match(wanted, name)) continue;
        WIN32_FIND_DATAW entry;
        if (find_entry(dfd, e->d_name, n, name, folder, root, host->path, entry)) entries.push_back(entry);
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        std::u16string_view x = a.cFileName, y = b.cFileName;
        for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
            char16_t p = fold_name_char(x[i]), q = fold_name_char(y[i]);
            if (p != q) return p < q;
        }
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    return open_entry_list(std::move(entries), data, ERROR_FILE_NOT_FOUND);
}

HANDLE open_entry_list(std::vector<WIN32_FIND_DATAW> entries, WIN32_FIND_DATAW* first, DWORD empty_error) {
    if (entries.empty()) {
        SetLastError(empty_error);
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<Search>();
    search->entries = std::move(entries);
    if (first) *first = search->entries[0];
    search->next = 1;
    SetLastError(ERROR_SUCCESS);
    return register_handle(std::move(search));
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* data) {
    auto search = handle_object<Search>(handle);
    if (!search) return FALSE;
    if (search->next >= search->entries.size()) return fail(ERROR_NO_MORE_FILES);
    if (data) *data = search->entries[search->next];
    ++search->next;
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    if (!handle_object<Search>(handle)) return FALSE;
    return CloseHandle(handle);
}

}  // namespace ce
