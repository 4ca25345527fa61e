#include "platform/process/mutex.h"

#include "platform/device/device.h"
#include "platform/system/last_error.h"
#include "platform/window/message_queue.h"

#include <fcntl.h>
#include <sys/file.h>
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
struct SharedMutex {
    std::string key;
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
    }
};

std::mutex names_mutex;
std::map<std::string, std::weak_ptr<SharedMutex>>& names() {
    static auto* n = new std::map<std::string, std::weak_ptr<SharedMutex>>;
    return *n;
}

std::string utf8(const char16_t* s) {
    std::string out;
    for (; *s; ++s) {
        char32_t c = *s;
        if (c < 0x80) out.push_back(char(c));
        else if (c < 0x800) { out.push_back(char(0xC0 | (c >> 6))); out.push_back(char(0x80 | (c & 0x3F))); }
        else {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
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
        out = "mutex-h" + std::to_string(std::hash<std::string>{}(name)) + "-" + buf;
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
                    if (errno != EWOULDBLOCK && errno != EINTR) { got = false; break; }
                    if (std::chrono::steady_clock::now() >= deadline) { got = false; break; }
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

std::shared_ptr<SharedMutex> open_named(const std::string& name, bool* existed) {
    auto s = std::make_shared<SharedMutex>();
    s->key = name;
    const auto base = device_run_dir() / file_base(name);
    s->lock_fd = ::open((base.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    s->ref_fd = ::open((base.string() + ".ref").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (s->lock_fd < 0 || s->ref_fd < 0) return nullptr;
    // Nobody else holding the reference lock means nobody has it open.
    if (::flock(s->ref_fd, LOCK_EX | LOCK_NB) == 0) {
        *existed = false;
        flock_retry(s->ref_fd, LOCK_SH);
    } else {
        *existed = true;
        if (!flock_retry(s->ref_fd, LOCK_SH)) return nullptr;
    }
    return s;
}

}  // namespace

HANDLE CreateMutex(const void*, BOOL initial_owner, const char16_t* name) {
    std::shared_ptr<SharedMutex> s;
    bool existed = false;
    if (name && *name) {
        const std::string key = utf8(name);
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
