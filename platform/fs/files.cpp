#include "platform/fs/files.h"

#include "platform/device/device.h"
#include "platform/device/device_path.h"
#include "platform/device/storage_cards.h"
#include "platform/fs/card_space.h"
#include "platform/fs/entry_list.h"
#include "platform/fs/host_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace ce {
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

struct Search : KernelObject {
    std::vector<WIN32_FIND_DATAW> entries;
    std::size_t next = 0;
};

BOOL fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

BOOL fail_errno() { return fail(error_from_errno(errno)); }

FILETIME to_filetime(const struct timespec& t) {
    constexpr std::int64_t epoch_difference = 11644473600LL;  // 1601 to 1970, in seconds
    std::uint64_t v = static_cast<std::uint64_t>(t.tv_sec + epoch_difference) * 10000000ULL +
                      static_cast<std::uint64_t>(t.tv_nsec / 100);
    return {static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

bool read_only(const struct stat& st) { return !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR); }

// Birth time where the host file system keeps one, else the last write.
struct timespec creation_time(int dirfd, const char* name, const struct stat& st) {
    struct statx sx;
    if (::statx(dirfd, name, name[0] ? 0 : AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        return {static_cast<time_t>(sx.stx_btime.tv_sec), static_cast<long>(sx.stx_btime.tv_nsec)};
    return st.st_mtim;
}

bool is_card_folder(const std::filesystem::path& host) {
    auto device = device_path_of_host(host);
    if (!device) return false;
    auto parts = device_path_components(*device);
    if (parts.size() != 1) return false;
    for (const auto& card : listed_storage_cards())
        if (names_equal_ignoring_case(card.name, parts[0])) return true;
    return false;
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

// Resolves a path that must exist; sets the error the handheld gives when not.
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

// Share modes across every process of the device: each open file holds read
// locks (open file description locks, released with the last descriptor or
// the process) on marker bytes far beyond any real data, one for "reads",
// "writes", "refuses readers", "refuses writers". An open is refused when it
// meets a marker that excludes it.
constexpr off_t share_marker_base = off_t{0x7FFFFFFF} << 31;
enum ShareMarker { marker_reads, marker_writes, marker_refuses_readers, marker_refuses_writers, marker_open };

bool marker_held(int fd, ShareMarker marker) {
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = share_marker_base + marker;
    probe.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
    return probe.l_type != F_UNLCK;
}

bool hold_marker(int fd, ShareMarker marker) {
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = share_marker_base + marker;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Every handle holds a read lock on the "open" marker, whatever its access.
// A deletion or a move takes it as a write lock first, so it fails while any
// handle of any process of the device has the file open (the handheld
// refuses both with ERROR_SHARING_VIOLATION) and, while it runs, a new open
// waits for it and then finds the file gone or moved.
bool hold_open_marker(int fd) {
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = share_marker_base + marker_open;
    lock.l_len = 1;
    while (::fcntl(fd, F_OFD_SETLKW, &lock) != 0)
        if (errno != EINTR) return false;
    return true;
}

// An exclusive claim on a file for a deletion or move; releases on
// destruction. A file the claim cannot open (a link, a file without read
// permission) is not guarded.
class FileClaim {
public:
    // False when a handle has the file open.
    bool take(const std::filesystem::path& host) {
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = share_marker_base + marker_open;
        lock.l_len = 1;
        // A write lock needs a file open for writing; a file that cannot be
        // (no write permission, a running program) is only tested.
        fd_ = ::open(host.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd_ >= 0) return ::fcntl(fd_, F_OFD_SETLK, &lock) == 0 || (errno != EAGAIN && errno != EACCES);
        fd_ = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd_ < 0 || ::fcntl(fd_, F_OFD_GETLK, &lock) != 0) return true;
        return lock.l_type == F_UNLCK;
    }
    ~FileClaim() {
        if (fd_ >= 0) ::close(fd_);
    }

private:
    int fd_ = -1;
};

// True when any regular file below a folder is open somewhere on the device.
bool holds_open_file(const std::filesystem::path& folder) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code status_ec;
        if (it->is_symlink(status_ec) || !it->is_regular_file(status_ec)) continue;
        FileClaim claim;
        if (!claim.take(it->path())) return true;
    }
    return false;
}

bool take_share_locks(int fd, bool reads, bool writes, DWORD share_mode) {
    const bool shares_read = share_mode & FILE_SHARE_READ;
    const bool shares_write = share_mode & FILE_SHARE_WRITE;
    if ((reads && marker_held(fd, marker_refuses_readers)) || (writes && marker_held(fd, marker_refuses_writers)) ||
        (!shares_read && marker_held(fd, marker_reads)) || (!shares_write && marker_held(fd, marker_writes)))
        return false;
    // A file system without locks leaves share modes unenforced.
    if (reads) hold_marker(fd, marker_reads);
    if (writes) hold_marker(fd, marker_writes);
    if (!shares_read) hold_marker(fd, marker_refuses_readers);
    if (!shares_write) hold_marker(fd, marker_refuses_writers);
    return true;
}

}  // namespace

namespace {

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

// One attempt at CreateFileW; sets *again when a deletion or move took the
// file away between finding and locking it, so that it is looked up anew.
HANDLE open_file(std::u16string_view path, DWORD access, DWORD share_mode, DWORD creation,
                 DWORD flags_and_attributes, bool* again) {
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
        case CREATE_ALWAYS: flags |= O_CREAT; truncates = exists; break;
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
        case OPEN_ALWAYS: flags |= O_CREAT; break;
        default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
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
    std::int64_t offset = distance_high
                              ? static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*distance_high)) << 32) |
                                                          static_cast<DWORD>(distance))
                              : static_cast<std::int64_t>(distance);
    int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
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
            if (host_name_of(name) != n ||
                name.find_first_of(u"<>:\"|?*\\") != std::u16string::npos)
                continue;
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


BOOL GetDiskFreeSpaceExW(std::u16string_view path, std::uint64_t* free_to_caller, std::uint64_t* total,
                         std::uint64_t* total_free) {
    struct stat st;
    auto host = existing(path, st);
    if (!host) return FALSE;
    struct statvfs vfs;
    if (::statvfs(host->path.c_str(), &vfs) != 0) return fail_errno();
    std::uint64_t host_free = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    std::uint64_t host_total = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    std::uint64_t host_total_free = static_cast<std::uint64_t>(vfs.f_bfree) * vfs.f_frsize;
    if (auto card = card_holding(host->path); card && card->size_bytes > 0) {
        std::uint64_t used = card_used_bytes(*card);
        std::uint64_t left = used >= card->size_bytes ? 0 : card->size_bytes - used;
        host_free = std::min(host_free, left);
        host_total_free = std::min(host_total_free, left);
        host_total = card->size_bytes;
    }
    if (free_to_caller) *free_to_caller = host_free;
    if (total) *total = host_total;
    if (total_free) *total_free = host_total_free;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD GetTempPathW(DWORD buffer_length, WCHAR* buffer) {
    static constexpr std::u16string_view temp = u"\\Temp\\";
    if (!buffer || buffer_length <= temp.size()) return static_cast<DWORD>(temp.size() + 1);
    std::copy(temp.begin(), temp.end(), buffer);
    buffer[temp.size()] = 0;
    return static_cast<DWORD>(temp.size());
}

}  // namespace ce
