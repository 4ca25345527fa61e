// Active objects: requests that any thread may complete, whose completion
// handlers run on the GUI thread, dispatched by a hidden window that the
// GUI thread's message loop pumps. One-shot timers are active objects that
// the scheduler completes itself when they fall due. There is one scheduler
// a process, owned by the Application; every active object reaches it
// through the Application singleton.
#pragma once

#include "foundation/thread.h"
#include "platform/window/window.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class CActiveScheduler;

class CActive {
public:
    CActive();
    // Fatal while the request is outstanding: every owner cancels first.
    virtual ~CActive();
    CActive(const CActive&) = delete;
    CActive& operator=(const CActive&) = delete;

    // The completion handler, on the GUI thread. It may issue a new request
    // or destroy the object.
    virtual void run() = 0;
    // Asks the outstanding request to complete now (the scheduler then
    // removes it without running the handler).
    virtual void do_cancel() = 0;

    // Cancels an outstanding request; nothing otherwise.
    void cancel();
    bool is_active() const { return active_.load(); }
    int identifier() const { return identifier_; }

private:
    friend class CActiveScheduler;
    std::atomic<bool> active_{false};  // read by notify on any thread
    int identifier_;
};

class TimerActive;

class CActiveScheduler {
public:
    // Its hidden window's class and title are "CActive" + window_class_name.
    CActiveScheduler(ce::HINSTANCE instance, const std::u16string& window_class_name);
    // Fatal while active objects are outstanding.
    virtual ~CActiveScheduler();
    CActiveScheduler(const CActiveScheduler&) = delete;
    CActiveScheduler& operator=(const CActiveScheduler&) = delete;

    // A request was issued; fatal when the object is outstanding already.
    void set_active(CActive& object);
    // Completes a request, from any thread; fatal when it is not outstanding.
    void notify(CActive& object);
    // Runs the handlers of the completions that were pending when the pass
    // began; later ones wait for the next pass of the message loop.
    void process_actives();
    // Cancels and waits until the request has completed, without running
    // its handler.
    void cancel(CActive& object);
    // Arms (or re-arms from now) a timer to fall due after seconds.
    void start_timer(TimerActive& timer, double seconds);
    // Completes every due timer and sets the hidden window's timer 1 to the
    // shortest remaining wait.
    void run_timers();

    ce::HWND window() const { return window_; }
    std::int32_t active_count() const { return __atomic_load_n(&counter_, __ATOMIC_SEQ_CST); }

    static constexpr ce::UINT completions_pending = ce::WM_USER + 5;  // 0x405
    static constexpr ce::UINT_PTR timer_id = 1;

private:
    static ce::LRESULT window_proc(ce::HWND hwnd, ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam);
    bool take_from_completions(CActive& object);

    CriticalSection lock_;
    std::int32_t counter_ = 0;
    std::deque<CActive*> completions_;
    std::vector<TimerActive*> timers_;  // GUI thread only
    ce::HWND window_ = nullptr;
    ce::HINSTANCE instance_;
    std::u16string class_name_;
};

class Timer;

class TimerListener {
public:
    virtual void on_timer_event(Timer& timer) = 0;
    virtual ~TimerListener() = default;
};

class Timer {
public:
    explicit Timer(TimerListener& listener);
    virtual ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void start(double seconds);
    void cancel();
    // From start until the handler is about to run, or the timer is cancelled.
    bool is_active() const;
    TimerListener& listener() const { return listener_; }

private:
    TimerListener& listener_;
    TimerActive* active_;
};

class TimerActive : public CActive {
public:
    explicit TimerActive(Timer& owner) : owner_(owner) {}
    void run() override;
    void do_cancel() override;

    std::uint32_t due_tick = 0;

private:
    Timer& owner_;
};

// The scheduler of the process's Application; fatal when there is none.
CActiveScheduler& active_scheduler();
