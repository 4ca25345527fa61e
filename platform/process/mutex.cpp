#include "platform/process/mutex.h"

#include "platform/device/device.h"
#include "platform/kernel/host_text.h"
#include "platform/system/last_error.h"
#include "platform/window/message_queue.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace ce {
namespace {

// One per name in this process, shared by all its handles. Threads of the
// process queue on `m`; the one that gets it then takes the file lock that
// orders the processes.
void remove_if_unused(const std::string& base);

struct SharedMutex {
    std::string key;
    std::string base;  // host path of its files without the extension
    int lock_fd = -1;  // -1: unnamed, this process only
    int ref_fd = -1;   // shared lock held while the process has the mutex open
    std::mutex m;
    std::condition_variable cv;
    DWORD owner = 0;
    unsigned count = 0;
    bool file_locked = false;

    ~SharedMutex() {
        if (lock_fd >= 0) ::close(lock_fd);
        if (ref_fd >= 0) ::close(ref_fd);
        // The last handle of the device's last user takes the files along.
        if (!base.empty()) remove_if_unused(base);
    }
};

std::mutex names_mutex;
std::map<std::string, std::weak_ptr<SharedMutex>>& names() {
    static auto* n = new std::map<std::string, std::weak_ptr<SharedMutex>>;
    return *n;
}

// Any name becomes a safe file name: no separators, no dots to climb with.
std::string file_base(const std::string& name) {
    std::string out = "mutex-";
    char buf[4];
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            out.push_back(char(c));
        } else {
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    if (out.size() > 200) {
        std::snprintf(buf, sizeof buf, "%02zx", name.size() & 0xFF);
        // Not under "mutex-": a short name could spell the same digest.
        out = "mutexh-" + std::to_string(std::hash<std::string>{}(name)) + "-" + buf;
    }
    return out;
}

bool thread_alive(DWORD tid) {
    return std::filesystem::exists("/proc/self/task/" + std::to_string(tid));
}

bool flock_retry(int fd, int op) {
    for (;;) {
        if (::flock(fd, op) == 0) return true;
        if (errno != EINTR) return false;
    }
}

class MutexObject final : public KernelObject {
public:
    explicit MutexObject(std::shared_ptr<SharedMutex> s) : s_(std::move(s)) {}

    DWORD wait(DWORD timeout_ms) override {
        const DWORD me = GetCurrentThreadId();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        std::unique_lock lock(s_->m);
        if (s_->owner == me) {
            ++s_->count;
            return WAIT_OBJECT_0;
        }
        while (s_->owner != 0) {
            if (!thread_alive(s_->owner) && s_->count > 0) {
                // Its owner ended without releasing it; the file lock is
                // still this process's, so it passes on as it is.
                s_->owner = me;
                s_->count = 1;
                return WAIT_ABANDONED;
            }
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
            if (timeout_ms != INFINITE && deadline < until) until = deadline;
            s_->cv.wait_until(lock, until);
            if (timeout_ms != INFINITE && std::chrono::steady_clock::now() >= deadline && s_->owner != 0)
                return WAIT_TIMEOUT;
        }
        s_->owner = me;  // reserved while the file lock is taken
        lock.unlock();
        bool got = true;
        if (s_->lock_fd >= 0) {
            if (timeout_ms == INFINITE) {
                got = flock_retry(s_->lock_fd, LOCK_EX);
            } else {
                for (;;) {
                    if (::flock(s_->lock_fd, LOCK_EX | LOCK_NB) == 0) break;
                    if (errno != EWOULDBLOCK && errno != EINTR) {
                        got = false;
                        break;
                    }
                    if (std::chrono::steady_clock::now() >= deadline) {
                        got = false;
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            }
        }
        lock.lock();
        if (!got) {
            s_->owner = 0;
            s_->cv.notify_one();
            return WAIT_TIMEOUT;
        }
        s_->count = 1;
        return WAIT_OBJECT_0;
    }

    BOOL release() {
        std::lock_guard lock(s_->m);
        if (s_->owner != GetCurrentThreadId() || s_->count == 0) {
            SetLastError(ERROR_NOT_OWNER);
            return 0;
        }
        if (--s_->count == 0) {
            if (s_->lock_fd >= 0) flock_retry(s_->lock_fd, LOCK_UN);
            s_->owner = 0;
            s_->cv.notify_one();
        }
        return 1;
    }

private:
    std::shared_ptr<SharedMutex> s_;
};

// A named mutex is three files in the run folder: ".lock" orders the
// owners, ".ref" is held shared by every process that has it open, and
// ".guard" makes opening, and removing unused files, one step for the whole
// device. The guard is taken only through its current file: a guard that
// another process unlinked meanwhile is let go and the new one taken.
int take_guard(const std::string& base, bool create) {
    const std::string path = base + ".guard";
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
        if (fd < 0) return -1;
        if (!flock_retry(fd, LOCK_EX)) {
            ::close(fd);
            return -1;
        }
        struct stat held {
        }, now{};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &now) == 0 && held.st_ino == now.st_ino &&
            held.st_dev == now.st_dev)
            return fd;
        ::close(fd);
        if (!create) return -1;
    }
}

// Removes the mutex's files when no process has it open: a process that
// ended, even killed, holds no lock any more, so whoever finds its files
// clears them.
void remove_if_unused(const std::string& base) {
    const int guard = take_guard(base, false);
    if (guard < 0) return;
    const int ref = ::open((base + ".ref").c_str(), O_RDWR | O_CLOEXEC);
    if (ref < 0 || ::flock(ref, LOCK_EX | LOCK_NB) == 0) {
        ::unlink((base + ".lock").c_str());
        ::unlink((base + ".ref").c_str());
        ::unlink((base + ".guard").c_str());
    }
    if (ref >= 0) ::close(ref);
    ::close(guard);
}

void remove_unused_mutex_files() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(device_run_dir(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("mutex", 0) != 0 || entry.path().extension() != ".guard") continue;
        std::string base = entry.path().string();
        base.resize(base.size() - 6);
        remove_if_unused(base);
    }
}

std::shared_ptr<SharedMutex> open_named(const std::string& name, bool* existed) {
    remove_unused_mutex_files();
    auto s = std::make_shared<SharedMutex>();
    s->key = name;
    const auto base = (device_run_dir() / file_base(name)).string();
    // Going from the exclusive to the shared reference lock is not one step
    // on Linux: between the two another process could take the exclusive
    // lock and also believe it made the mutex. The guard makes the check and
    // the change one step for every process of the device.
    const int guard_fd = take_guard(base, true);
    if (guard_fd < 0) return nullptr;
    s->lock_fd = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    s->ref_fd = ::open((base + ".ref").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    bool ok = s->lock_fd >= 0 && s->ref_fd >= 0;
    if (ok) {
        // Nobody else holding the reference lock means nobody has it open.
        *existed = ::flock(s->ref_fd, LOCK_EX | LOCK_NB) != 0;
        ok = flock_retry(s->ref_fd, LOCK_SH);
    }
    ::close(guard_fd);  // also drops the guard lock
    if (ok) s->base = base;
    return ok ? s : nullptr;
}

}  // namespace

HANDLE CreateMutex(const void*, BOOL initial_owner, const char16_t* name) {
    std::shared_ptr<SharedMutex> s;
    bool existed = false;
    if (name && *name) {
        const std::string key = utf8_of(name, LoneSurrogate::keep);
        std::lock_guard lock(names_mutex);
        s = names()[key].lock();
        if (s) {
            existed = true;
        } else {
            s = open_named(key, &existed);
            if (!s) {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
            names()[key] = s;
        }
    } else {
        s = std::make_shared<SharedMutex>();
    }
    auto object = std::make_shared<MutexObject>(s);
    HANDLE h = register_handle(object);
    if (initial_owner && !existed) object->wait(INFINITE);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

BOOL ReleaseMutex(HANDLE mutex) {
    auto object = std::dynamic_pointer_cast<MutexObject>(object_of_handle(mutex));
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return object->release();
}

}  // namespace ce
