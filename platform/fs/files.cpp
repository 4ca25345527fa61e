#include "platform/fs/files.h"

#include "platform/device/device.h"
#include "platform/device/device_path.h"
#include "platform/device/storage_cards.h"
#include "platform/fs/card_space.h"
#include "platform/fs/file_status_internal.h"
#include "platform/fs/share_locks_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ce {

using namespace fs_detail;

namespace {

struct OpenFile : KernelObject {
    int fd = -1;
    bool readable = false;
    bool writable = false;
    // The storage card the file lies on: while it is removed every call on
    // the handle fails, and on a card with a size every growth is counted.
    std::optional<CardVolume> card;
    ~OpenFile() override {
        if (fd >= 0) ::close(fd);
    }
};

// The open file behind a handle, unless its storage card has been removed
// (then ERROR_DEVICE_NOT_AVAILABLE, as the handheld gives for a volume that
// went away; the handle works again when that card is inserted again).
std::shared_ptr<OpenFile> usable_file(HANDLE handle) {
    auto file = handle_object<OpenFile>(handle);
    if (file && file->card && !card_present(*file->card)) {
        SetLastError(ERROR_DEVICE_NOT_AVAILABLE);
        return nullptr;
    }
    return file;
}

// One attempt at CreateFileW; sets *again when a deletion or move took the
// file away between finding and locking it, so that it is looked up anew.
HANDLE open_file(std::u16string_view path, DWORD access, DWORD share_mode, DWORD creation, DWORD flags_and_attributes,
                 bool* again) {
    *again = false;
    auto host = resolve_device_path(path);
    if (!host) return INVALID_HANDLE_VALUE;
    if (!host->parent_exists) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    bool exists = host->exists && ::stat(host->path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    const bool want_read = access & GENERIC_READ;
    const bool want_write = access & GENERIC_WRITE;
    int flags = O_CLOEXEC;
    // Writers open for reading too: the share-mode locks below are read locks.
    flags |= want_write ? O_RDWR : O_RDONLY;
    if (flags_and_attributes & FILE_FLAG_WRITE_THROUGH) flags |= O_DSYNC;
    bool truncates = false;
    switch (creation) {
    case CREATE_NEW:
        if (exists) {
            SetLastError(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT;
        truncates = exists;
        break;
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
        if (!exists) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        if (creation == TRUNCATE_EXISTING) {
            if (!want_write) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return INVALID_HANDLE_VALUE;
            }
            truncates = true;
        }
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (exists && read_only(st) && (want_write || truncates)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto card = card_holding(host->path);
    // Creating or emptying a file changes what its card holds.
    std::optional<CardCounts> counts;
    if (card && creation != OPEN_EXISTING) counts.emplace(cards_of({&card}));
    mode_t mode = (flags_and_attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    int fd = ::open(host->path.c_str(), flags, mode);
    bool lockable = true;
    if (fd < 0 && errno == EACCES && want_write && !want_read) {  // a write-only host file
        fd = ::open(host->path.c_str(), (flags & ~O_RDWR) | O_WRONLY, mode);
        lockable = false;
    }
    if (fd < 0) {
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : error_from_errno(errno));
        return INVALID_HANDLE_VALUE;
    }
    if (lockable && hold_open_marker(fd)) {
        struct stat opened, now;
        if (::fstat(fd, &opened) != 0 || ::stat(host->path.c_str(), &now) != 0 || opened.st_ino != now.st_ino ||
            opened.st_dev != now.st_dev) {
            ::close(fd);
            *again = true;
            SetLastError(ERROR_SHARING_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
    }
    // Truncation waits for the share check, so a refused open changes nothing.
    if (lockable && (want_read || want_write) && !take_share_locks(fd, want_read, want_write, share_mode)) {
        ::close(fd);
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    if (truncates) {
        struct stat before;
        std::int64_t old_size = ::fstat(fd, &before) == 0 ? before.st_size : 0;
        if (::ftruncate(fd, 0) != 0) {
            SetLastError(error_from_errno(errno));
            ::close(fd);
            return INVALID_HANDLE_VALUE;
        }
        if (counts) counts->add(*card, -old_size);
    }
    auto file = std::make_shared<OpenFile>();
    file->fd = fd;
    file->readable = want_read;
    file->writable = want_write;
    file->card = std::move(card);
    HANDLE h = register_handle(std::move(file));
    SetLastError(exists && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                  : ERROR_SUCCESS);
    return h;
}

}  // namespace

HANDLE CreateFileW(std::u16string_view path, DWORD access, DWORD share_mode, DWORD creation,
                   DWORD flags_and_attributes) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        bool again = false;
        HANDLE h = open_file(path, access, share_mode, creation, flags_and_attributes, &again);
        if (!again) return h;
    }
    return INVALID_HANDLE_VALUE;  // the last error says why
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD to_read, DWORD* read) {
    if (read) *read = 0;
    auto file = usable_file(handle);
    if (!file) return FALSE;
    if (!file->readable) return fail(ERROR_ACCESS_DENIED);
    DWORD done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < to_read) {
        ssize_t n = ::read(file->fd, out + done, to_read - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (read) *read = done;
            return fail(ERROR_READ_FAULT);
        }
        if (n == 0) break;
        done += static_cast<DWORD>(n);
    }
    if (read) *read = done;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WriteFile(HANDLE handle, const void* data, DWORD to_write, DWORD* written) {
    if (written) *written = 0;
    auto file = usable_file(handle);
    if (!file) return FALSE;
    if (!file->writable) return fail(ERROR_ACCESS_DENIED);
    // On a card with a size, every growth of every handle of every process
    // counts against the card: a write stores what fits, then fails.
    std::optional<CardCounts> counts;
    std::int64_t old_size = 0;
    bool card_full = false;
    if (file->card && file->card->size_bytes > 0) {
        counts.emplace(std::vector<CardVolume>{*file->card});
        struct stat st;
        old_size = ::fstat(file->fd, &st) == 0 ? st.st_size : 0;
        off_t at = ::lseek(file->fd, 0, SEEK_CUR);
        std::uint64_t room = counts->room(*file->card);
        std::int64_t end = old_size + static_cast<std::int64_t>(std::min<std::uint64_t>(room, INT64_MAX / 2));
        std::int64_t allowed = at < 0 ? 0 : std::max<std::int64_t>(0, end - at);
        if (allowed < static_cast<std::int64_t>(to_write)) {
            to_write = static_cast<DWORD>(allowed);
            card_full = true;
        }
    }
    DWORD done = 0;
    DWORD error = ERROR_SUCCESS;
    const auto* in = static_cast<const char*>(data);
    while (done < to_write) {
        ssize_t n = ::write(file->fd, in + done, to_write - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
            break;
        }
        done += static_cast<DWORD>(n);
    }
    if (counts) {
        struct stat st;
        if (::fstat(file->fd, &st) == 0) counts->add(*file->card, st.st_size - old_size);
    }
    if (written) *written = done;
    if (error != ERROR_SUCCESS) return fail(error);
    if (card_full) return fail(ERROR_DISK_FULL);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distance_high, DWORD method) {
    auto file = usable_file(handle);
    if (!file) return INVALID_SET_FILE_POINTER;
    std::int64_t offset =
        distance_high
            ? static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*distance_high)) << 32) |
                                        static_cast<DWORD>(distance))
            : static_cast<std::int64_t>(distance);
    int whence = method == FILE_BEGIN     ? SEEK_SET
                 : method == FILE_CURRENT ? SEEK_CUR
                 : method == FILE_END     ? SEEK_END
                                          : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    std::int64_t base = 0;
    if (whence == SEEK_CUR) base = ::lseek(file->fd, 0, SEEK_CUR);
    if (whence == SEEK_END) {
        struct stat st;
        base = ::fstat(file->fd, &st) == 0 ? st.st_size : 0;
    }
    if (base + offset < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    off_t at = ::lseek(file->fd, static_cast<off_t>(base + offset), SEEK_SET);
    if (at < 0) {
        SetLastError(error_from_errno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (distance_high) *distance_high = static_cast<LONG>(static_cast<std::uint64_t>(at) >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(at);
}

DWORD GetFileSize(HANDLE handle, DWORD* high) {
    auto file = usable_file(handle);
    if (!file) return INVALID_FILE_SIZE;
    struct stat st;
    if (::fstat(file->fd, &st) != 0) {
        SetLastError(error_from_errno(errno));
        return INVALID_FILE_SIZE;
    }
    auto size = static_cast<std::uint64_t>(st.st_size);
    if (high) *high = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL SetEndOfFile(HANDLE handle) {
    auto file = usable_file(handle);
    if (!file) return FALSE;
    if (!file->writable) return fail(ERROR_ACCESS_DENIED);
    std::optional<CardCounts> counts;
    if (file->card && file->card->size_bytes > 0) counts.emplace(std::vector<CardVolume>{*file->card});
    off_t at = ::lseek(file->fd, 0, SEEK_CUR);
    struct stat st;
    if (at < 0 || ::fstat(file->fd, &st) != 0) return fail_errno();
    if (counts && at > st.st_size && static_cast<std::uint64_t>(at - st.st_size) > counts->room(*file->card))
        return fail(ERROR_DISK_FULL);
    if (::ftruncate(file->fd, at) != 0) return fail_errno();
    if (counts) counts->add(*file->card, at - st.st_size);
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
    auto file = usable_file(handle);
    if (!file) return FALSE;
    if (::fsync(file->fd) != 0) return fail_errno();
    return TRUE;
}

BOOL GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* last_access, FILETIME* last_write) {
    auto file = usable_file(handle);
    if (!file) return FALSE;
    struct stat st;
    if (::fstat(file->fd, &st) != 0) return fail_errno();
    if (creation) *creation = to_filetime(creation_time(file->fd, "", st));
    if (last_access) *last_access = to_filetime(st.st_atim);
    if (last_write) *last_write = to_filetime(st.st_mtim);
    return TRUE;
}

}  // namespace ce
