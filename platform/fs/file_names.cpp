#include "platform/fs/files.h"

#include "platform/device/device.h"
#include "platform/device/device_path.h"
#include "platform/device/storage_cards.h"
#include "platform/fs/card_space.h"
#include "platform/fs/file_status_internal.h"
#include "platform/fs/host_copy.h"
#include "platform/fs/share_locks_internal.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ce {

using namespace fs_detail;

BOOL DeleteFileW(std::u16string_view path) {
    struct stat st;
    auto host = existing(path, st);
    if (!host) return FALSE;
    if (S_ISDIR(st.st_mode) || read_only(st)) return fail(ERROR_ACCESS_DENIED);
    struct stat entry;
    const bool link = ::lstat(host->path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
    auto card = card_holding(host->path.parent_path());
    CardCounts counts(cards_of({&card}));
    FileClaim claim;
    if (!link && !claim.take(host->path)) return fail(ERROR_SHARING_VIOLATION);
    if (::unlink(host->path.c_str()) != 0) return fail_errno();
    if (card && !link && entry.st_nlink <= 1) counts.add(*card, -static_cast<std::int64_t>(entry.st_size));
    return TRUE;
}

BOOL MoveFileW(std::u16string_view from, std::u16string_view to) {
    struct stat src;
    auto source = existing(from, src);
    if (!source) return FALSE;
    auto target = resolve_device_path(to);
    if (!target) return FALSE;
    if (!target->parent_exists) return fail(ERROR_PATH_NOT_FOUND);
    auto written_name = host_name_of(last_component(to));
    if (written_name.empty()) return fail(ERROR_ACCESS_DENIED);  // the root
    std::filesystem::path destination = target->path.parent_path() / written_name;

    // A move between volumes takes its bytes from one card and needs room
    // for them on the other.
    auto from_card = card_holding(source->path.parent_path());
    auto to_card = card_holding(destination.parent_path());
    CardCounts counts(cards_of({&from_card, &to_card}));
    const bool across = !same_card(from_card, to_card);
    const std::uint64_t bytes = across ? host_bytes(source->path) : 0;
    if (across && to_card && bytes > counts.room(*to_card)) return fail(ERROR_DISK_FULL);

    // An open file stays where it is (a move by copy would also lose what
    // is written to it afterwards); so does a folder holding one.
    struct stat entry;
    const bool link = ::lstat(source->path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
    FileClaim claim;
    if (!link && (S_ISDIR(src.st_mode) ? holds_open_file(source->path) : !claim.take(source->path)))
        return fail(ERROR_SHARING_VIOLATION);

    auto moved = [&]() -> BOOL {
        struct stat dst;
        if (target->exists && ::lstat(target->path.c_str(), &dst) == 0) {
            // The same entry under a name that differs in case only: a rename.
            bool same = dst.st_ino == src.st_ino && dst.st_dev == src.st_dev;
            if (!same) return fail(ERROR_ALREADY_EXISTS);
            if (destination == source->path) return TRUE;
            if (::rename(source->path.c_str(), destination.c_str()) != 0) return fail_errno();
            return TRUE;
        }
        if (::renameat2(AT_FDCWD, source->path.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0)
            return TRUE;
        if (errno == EEXIST) return fail(ERROR_ALREADY_EXISTS);
        if (errno == EXDEV) {
            DWORD err = move_by_copy(source->path, destination);
            return err == ERROR_SUCCESS ? TRUE : fail(err);
        }
        if (errno == EINVAL && S_ISDIR(src.st_mode)) {
            // A folder into itself, or a file system without no-replace renames.
            auto s = source->path.string() + "/";
            if (destination.string().compare(0, s.size(), s) == 0) return fail(ERROR_ACCESS_DENIED);
        }
        if (errno == EINVAL) {
            if (::lstat(destination.c_str(), &dst) == 0) return fail(ERROR_ALREADY_EXISTS);
            if (::rename(source->path.c_str(), destination.c_str()) == 0) return TRUE;
        }
        return fail_errno();
    };
    if (!moved()) return FALSE;
    if (across) {
        if (from_card) counts.add(*from_card, -static_cast<std::int64_t>(bytes));
        if (to_card) counts.add(*to_card, static_cast<std::int64_t>(bytes));
    }
    return TRUE;
}

BOOL CopyFileW(std::u16string_view from, std::u16string_view to, BOOL fail_if_exists) {
    struct stat src;
    auto source = existing(from, src);
    if (!source) return FALSE;
    if (S_ISDIR(src.st_mode)) return fail(ERROR_ACCESS_DENIED);
    auto target = resolve_device_path(to);
    if (!target) return FALSE;
    if (!target->parent_exists) return fail(ERROR_PATH_NOT_FOUND);
    auto to_card = card_holding(target->path.parent_path());
    CardCounts counts(cards_of({&to_card}));
    struct stat dst;
    std::int64_t replaced = 0;
    FileClaim claim;
    if (target->exists && ::stat(target->path.c_str(), &dst) == 0) {
        if (fail_if_exists) return fail(ERROR_FILE_EXISTS);
        if (S_ISDIR(dst.st_mode) || read_only(dst)) return fail(ERROR_ACCESS_DENIED);
        if (dst.st_ino == src.st_ino && dst.st_dev == src.st_dev) return fail(ERROR_SHARING_VIOLATION);
        if (!claim.take(target->path)) return fail(ERROR_SHARING_VIOLATION);  // open elsewhere
        replaced = dst.st_size;
    }
    // The copy reads the source as a reader sharing reads and writes.
    if (int fd = ::open(source->path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); fd >= 0) {
        const bool refused = marker_held(fd, marker_refuses_readers);
        ::close(fd);
        if (refused) return fail(ERROR_SHARING_VIOLATION);
    }
    const std::int64_t growth = src.st_size - replaced;
    if (to_card && growth > 0 && static_cast<std::uint64_t>(growth) > counts.room(*to_card))
        return fail(ERROR_DISK_FULL);
    DWORD err = copy_host_file(source->path, target->path, !fail_if_exists);
    if (err != ERROR_SUCCESS) return fail(err);
    if (to_card) counts.add(*to_card, growth);
    return TRUE;
}

BOOL CreateDirectoryW(std::u16string_view path) {
    auto host = resolve_device_path(path);
    if (!host) return FALSE;
    if (host->exists) return fail(ERROR_ALREADY_EXISTS);
    if (!host->parent_exists) return fail(ERROR_PATH_NOT_FOUND);
    auto card = card_holding(host->path.parent_path());
    CardCounts counts(cards_of({&card}));  // a change to the card's folders
    if (::mkdir(host->path.c_str(), 0777) != 0) return fail_errno();
    return TRUE;
}

BOOL RemoveDirectoryW(std::u16string_view path) {
    struct stat st;
    auto host = existing(path, st);
    if (!host) return FALSE;
    if (!S_ISDIR(st.st_mode)) return fail(ERROR_DIRECTORY);
    if (device_path_components(path).empty()) return fail(ERROR_ACCESS_DENIED);
    auto card = card_holding(host->path.parent_path());
    CardCounts counts(cards_of({&card}));
    if (::rmdir(host->path.c_str()) != 0) return fail(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : error_from_errno(errno));
    return TRUE;
}

DWORD GetFileAttributesW(std::u16string_view path) {
    struct stat st;
    auto host = existing(path, st);
    if (!host) return INVALID_FILE_ATTRIBUTES;
    return attributes_of(st, host->path);
}

BOOL SetFileAttributesW(std::u16string_view path, DWORD attributes) {
    struct stat st;
    auto host = existing(path, st);
    if (!host) return FALSE;
    if (S_ISDIR(st.st_mode)) return TRUE;
    mode_t mode = st.st_mode & 07777;
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? mode & ~mode_t(0222) : mode | S_IWUSR;
    if (::chmod(host->path.c_str(), mode) != 0) return fail_errno();
    return TRUE;
}

}  // namespace ce
