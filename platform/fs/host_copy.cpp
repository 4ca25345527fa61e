#include "platform/fs/host_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

namespace ce {
namespace {

DWORD copy_tree(const std::filesystem::path& from, const std::filesystem::path& to) {
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return error_from_errno(errno);
    if (S_ISLNK(st.st_mode)) {
        char target[PATH_MAX];
        ssize_t n = ::readlink(from.c_str(), target, sizeof target - 1);
        if (n < 0) return error_from_errno(errno);
        target[n] = '\0';
        return ::symlink(target, to.c_str()) == 0 ? ERROR_SUCCESS : error_from_errno(errno);
    }
    if (!S_ISDIR(st.st_mode)) return copy_host_file(from, to, false);
    if (::mkdir(to.c_str(), st.st_mode & 07777) != 0) return error_from_errno(errno);
    DIR* dir = ::opendir(from.c_str());
    if (!dir) return error_from_errno(errno);
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(dir);
    for (const auto& n : names)
        if (DWORD err = copy_tree(from / n, to / n); err != ERROR_SUCCESS) return err;
    return ERROR_SUCCESS;
}

}  // namespace

DWORD copy_host_file(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return error_from_errno(errno);
    struct stat st;
    ::fstat(in, &st);
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
    int out = ::open(to.c_str(), flags, st.st_mode & 07777);
    if (out < 0) {
        DWORD err = errno == EEXIST ? ERROR_FILE_EXISTS : error_from_errno(errno);
        ::close(in);
        return err;
    }
    DWORD err = ERROR_SUCCESS;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = ERROR_READ_FAULT;
            break;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                err = errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
                break;
            }
            done += w;
        }
        if (err != ERROR_SUCCESS) break;
    }
    if (err == ERROR_SUCCESS && ::fsync(out) != 0) err = ERROR_WRITE_FAULT;
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    ::close(out);
    ::close(in);
    if (err != ERROR_SUCCESS) ::unlink(to.c_str());
    return err;
}

DWORD move_by_copy(const std::filesystem::path& from, const std::filesystem::path& to) {
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return ERROR_ALREADY_EXISTS;
    if (DWORD err = copy_tree(from, to); err != ERROR_SUCCESS) {
        std::error_code ec;
        std::filesystem::remove_all(to, ec);
        return err;
    }
    std::error_code ec;
    std::filesystem::remove_all(from, ec);
    return ec ? error_from_errno(ec.value()) : ERROR_SUCCESS;
}

}  // namespace ce
