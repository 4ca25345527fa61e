// Owning wrappers over the kernel objects shared between threads: a
// re-entrant critical section with its scoped lock, an event, a worker-thread
// base class, interlocked counters and a sleep in seconds.
#pragma once

#include <pthread.h>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // The holder may enter again; each enter needs its leave.
    void enter() { mutex_.lock(); }
    void leave() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

class Lock {
public:
    explicit Lock(CriticalSection& section) : section_(section) { section_.enter(); }
    ~Lock() { section_.leave(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    CriticalSection& section_;
};

// An unnamed event, created non-signalled. A manual-reset event stays set and
// releases every waiter; an auto-reset one releases one waiter and clears.
class Event {
public:
    explicit Event(bool manual_reset);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void wait();
    void set();
    void reset();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool manual_reset_;
    bool signalled_ = false;
};

// Base of worker threads. The destructor lets go of a running thread without
// waiting for it, so every subclass asks its run loop to stop (or wakes it)
// and calls join in its own destructor, before its members go away.
class Thread {
public:
    Thread() = default;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // False, starting nothing, while an earlier thread has not been joined.
    bool start();
    // Waits for the thread without a time limit; true at once when none is held.
    bool join();

    void request_stop() { stop_requested_.store(true); }
    bool stop_requested() const { return stop_requested_.load(); }

    // Level -2 .. 2 (clamped), system priority 5 (lowest) .. 1 (highest).
    // Raising a thread above normal needs privileges on the host, so the
    // result says whether the system accepted it.
    bool set_priority(int level);
    static int system_priority(int level);

    // The host cannot suspend a single thread: both report failure
    // (0xFFFFFFFF, as the handheld does) in their log line.
    std::uint32_t suspend();
    std::uint32_t resume();

    bool running() const { return has_thread_; }
    std::uint32_t thread_id() const { return thread_id_.load(); }

protected:
    virtual void run() = 0;

private:
    static void* routine(void* self);

    pthread_t handle_{};
    // Set before the thread exists: its run() may already ask for it.
    std::atomic<bool> has_thread_{false};
    std::atomic<std::uint32_t> thread_id_{0};
    std::atomic<bool> stop_requested_{false};
    std::atomic<bool> id_known_{false};
};

// Interlocked 32-bit counters; the new value is returned.
std::int32_t atomic_increment(std::int32_t& value);
std::int32_t atomic_decrement(std::int32_t& value);

// Sleeps seconds x 1000 milliseconds, truncated to a whole number.
void sleep_seconds(double seconds);
int sleep_milliseconds(double seconds);
