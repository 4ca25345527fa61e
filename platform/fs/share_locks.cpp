#include "platform/fs/share_locks_internal.h"

#include "platform/fs/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace ce::fs_detail {
namespace {

constexpr off_t share_marker_base = off_t{0x7FFFFFFF} << 31;

}  // namespace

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

FileClaim::~FileClaim() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileClaim::take(const std::filesystem::path& host) {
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

}  // namespace ce::fs_detail
