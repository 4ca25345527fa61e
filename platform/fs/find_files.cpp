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
    struct stat st;
    if (!host->exists || ::stat(host->path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The root however the folder reaches it (a link to the root included):
    // its state folder is not listed.
    std::error_code root_ec;
    const bool at_root = std::filesystem::equivalent(host->path, device_root(), root_ec);
    auto search = std::make_shared<Search>();
    if (!wanted.empty() && wanted != u"." && wanted != u"..") {
        DIR* dir = ::opendir(host->path.c_str());
        if (!dir) {
            SetLastError(error_from_errno(errno));
            return INVALID_HANDLE_VALUE;
        }
        int dfd = ::dirfd(dir);
        while (dirent* e = ::readdir(dir)) {
            std::string_view n = e->d_name;
            if (n == "." || n == "..") continue;
            std::u16string name = device_name_of(n);
            if (at_root && names_equal_ignoring_case(name, u".device")) continue;
            if (name.size() >= MAX_PATH || !wildcard_match(wanted, name)) continue;
            // A host name the device could not open again is not shown: bytes
            // that are not UTF-8, or a character the handheld forbids.
            if (host_name_of(name) != n || name.find_first_of(u"<>:\"|?*\\") != std::u16string::npos) continue;
            struct stat es;
            if (::fstatat(dfd, e->d_name, &es, 0) != 0) continue;  // dangling link
            bool link = false;
            if (::fstatat(dfd, e->d_name, &es, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(es.st_mode)) {
                if (!resolve_device_path(std::u16string(folder) + u"\\" + name)) continue;  // leads outside
                ::fstatat(dfd, e->d_name, &es, 0);
                link = true;
            }
            WIN32_FIND_DATAW entry;
            fill_find_data(entry, es, creation_time(dfd, e->d_name, es), host->path / std::string(n), name);
            if (link) entry.dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
            search->entries.push_back(entry);
        }
        ::closedir(dir);
    }
    std::sort(search->entries.begin(), search->entries.end(), [](const auto& a, const auto& b) {
        std::u16string_view x = a.cFileName, y = b.cFileName;
        for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
            char16_t p = fold_name_char(x[i]), q = fold_name_char(y[i]);
            if (p != q) return p < q;
        }
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    return open_entry_list(std::move(search->entries), data, ERROR_FILE_NOT_FOUND);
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
