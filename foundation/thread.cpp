#include "foundation/thread.h"

#include "foundation/log.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

Event::Event(bool manual_reset) : manual_reset_(manual_reset) {}

void Event::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return signalled_; });
    if (!manual_reset_) signalled_ = false;
}

void Event::set() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = true;
    }
    if (manual_reset_)
        changed_.notify_all();
    else
        changed_.notify_one();
}

void Event::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = false;
}

Thread::~Thread() {
    // Closing the handle does not wait: the system thread runs on unowned.
    if (has_thread_) pthread_detach(handle_);
}

void* Thread::routine(void* self) {
    // The thread's COM apartment of the handheld has no counterpart here.
    auto* thread = static_cast<Thread*>(self);
    thread->thread_id_.store(static_cast<std::uint32_t>(::syscall(SYS_gettid)));
    thread->id_known_.store(true);
    thread->id_known_.notify_all();
    thread->run();
    return nullptr;
}

bool Thread::start() {
    if (has_thread_) return false;
    stop_requested_.store(false);
    id_known_.store(false);
    has_thread_ = true;
    if (pthread_create(&handle_, nullptr, &Thread::routine, this) != 0) {
        has_thread_ = false;
        return false;
    }
    // The identifier is known when start returns, as the system's create call
    // gives it; set_priority needs it.
    id_known_.wait(false);
    return true;
}

bool Thread::join() {
    if (!has_thread_) return true;
    pthread_join(handle_, nullptr);
    has_thread_ = false;
    return true;
}

int Thread::system_priority(int level) {
    return 3 - std::clamp(level, -2, 2);
}

bool Thread::set_priority(int level) {
    if (!has_thread_) return false;
    // System priorities 1 .. 5 as host nice values -10 .. 10.
    int nice = (system_priority(level) - 3) * 5;
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(thread_id_.load()), nice) == 0;
}

std::uint32_t Thread::suspend() {
    const std::uint32_t result = 0xFFFFFFFFu;
    get_log() << u"Thread::suspend() result=" << static_cast<int>(result) << u"\n";
    return result;
}

std::uint32_t Thread::resume() {
    const std::uint32_t result = 0xFFFFFFFFu;
    get_log() << u"Thread::resume() result=" << static_cast<int>(result) << u"\n";
    return result;
}

std::int32_t atomic_increment(std::int32_t& value) {
    return std::atomic_ref<std::int32_t>(value).fetch_add(1) + 1;
}

std::int32_t atomic_decrement(std::int32_t& value) {
    return std::atomic_ref<std::int32_t>(value).fetch_sub(1) - 1;
}

int sleep_milliseconds(double seconds) {
    double ms = seconds * 1000;
    if (!(ms > 0)) return 0;
    if (ms >= 2147483647.0) return 2147483647;
    return static_cast<int>(ms);
}

void sleep_seconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(sleep_milliseconds(seconds)));
}
