#include "platform/fs/file_status_internal.h"

#include "platform/device/device_path.h"
#include "platform/device/storage_cards.h"

#include <fcntl.h>
#include <sys/sysmacros.h>

#include <cerrno>

namespace ce::fs_detail {
namespace {

bool is_card_folder(const std::filesystem::path& host) {
    const auto cards = listed_storage_cards();
    if (cards.empty()) return false;
    auto device = device_path_of_host(host);
    if (!device) return false;
    auto parts = device_path_components(*device);
    if (parts.size() != 1) return false;
    for (const auto& card : cards)
        if (names_equal_ignoring_case(card.name, parts[0])) return true;
    return false;
}

}  // namespace

BOOL fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

BOOL fail_errno() {
    return fail(error_from_errno(errno));
}

FILETIME to_filetime(const struct timespec& t) {
    constexpr std::int64_t epoch_difference = 11644473600LL;  // 1601 to 1970, in seconds
    std::uint64_t v = static_cast<std::uint64_t>(t.tv_sec + epoch_difference) * 10000000ULL +
                      static_cast<std::uint64_t>(t.tv_nsec / 100);
    return {static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

bool read_only(const struct stat& st) {
    return !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR);
}

struct timespec creation_time(int dirfd, const char* name, const struct stat& st) {
    struct statx sx;
    if (::statx(dirfd, name, name[0] ? 0 : AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        return {static_cast<time_t>(sx.stx_btime.tv_sec), static_cast<long>(sx.stx_btime.tv_nsec)};
    return st.st_mtim;
}

struct stat stat_of(const struct statx& sx) {
    struct stat st = {};
    auto time = [](const struct statx_timestamp& t) {
        return timespec{static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)};
    };
    st.st_dev = ::makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.st_ino = static_cast<ino_t>(sx.stx_ino);
    st.st_mode = sx.stx_mode;
    st.st_nlink = sx.stx_nlink;
    st.st_uid = sx.stx_uid;
    st.st_gid = sx.stx_gid;
    st.st_rdev = ::makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
    st.st_size = static_cast<off_t>(sx.stx_size);
    st.st_blksize = static_cast<blksize_t>(sx.stx_blksize);
    st.st_blocks = static_cast<blkcnt_t>(sx.stx_blocks);
    st.st_atim = time(sx.stx_atime);
    st.st_mtim = time(sx.stx_mtime);
    st.st_ctim = time(sx.stx_ctime);
    return st;
}

struct timespec birth_of(const struct statx& sx, const struct stat& st) {
    if (sx.stx_mask & STATX_BTIME)
        return {static_cast<time_t>(sx.stx_btime.tv_sec), static_cast<long>(sx.stx_btime.tv_nsec)};
    return st.st_mtim;
}

DWORD attributes_of(const struct stat& st, const std::filesystem::path& host) {
    if (S_ISDIR(st.st_mode)) {
        DWORD a = FILE_ATTRIBUTE_DIRECTORY;
        if (is_card_folder(host)) a |= FILE_ATTRIBUTE_TEMPORARY;
        return a;
    }
    DWORD a = FILE_ATTRIBUTE_ARCHIVE;
    if (read_only(st)) a |= FILE_ATTRIBUTE_READONLY;
    return a;
}

void fill_find_data(WIN32_FIND_DATAW& data, const struct stat& st, const struct timespec& birth,
                    const std::filesystem::path& host, std::u16string_view name) {
    data = WIN32_FIND_DATAW{};
    data.dwFileAttributes = attributes_of(st, host);
    data.ftCreationTime = to_filetime(birth);
    data.ftLastAccessTime = to_filetime(st.st_atim);
    data.ftLastWriteTime = to_filetime(st.st_mtim);
    std::uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    data.dwOID = static_cast<DWORD>(st.st_ino);
    std::copy(name.begin(), name.end(), data.cFileName);
    data.cFileName[name.size()] = 0;
}

std::optional<HostPath> existing(std::u16string_view path, struct stat& st) {
    auto host = resolve_device_path(path);
    if (!host) return std::nullopt;
    if (!host->exists || ::stat(host->path.c_str(), &st) != 0) {
        SetLastError(host->parent_exists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    return host;
}

std::u16string last_component(std::u16string_view path) {
    auto parts = device_path_components(path);
    return parts.empty() ? std::u16string() : std::u16string(parts.back());
}

std::vector<CardVolume> cards_of(std::initializer_list<const std::optional<CardVolume>*> cards) {
    std::vector<CardVolume> out;
    for (const auto* c : cards)
        if (*c) out.push_back(**c);
    return out;
}

bool same_card(const std::optional<CardVolume>& a, const std::optional<CardVolume>& b) {
    if (!a || !b) return !a && !b;
    return a->dev == b->dev && a->ino == b->ino;
}

}  // namespace ce::fs_detail
