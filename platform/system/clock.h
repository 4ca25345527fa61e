// The platform's one millisecond clock. GetTickCount, window timers and the
// waits of the message loop all read it, so a unit test that installs a
// StepClock controls every timer of the process without sleeping.
#pragma once

#include <atomic>
#include <cstdint>

namespace ce {

// Milliseconds since an arbitrary start; wraps after 2^32 like the handheld's.
std::uint32_t GetTickCount();

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t now_ms() const = 0;
    // True when the time only moves when somebody steps it; waits then never
    // sleep towards a deadline but wake when the clock is stepped.
    virtual bool is_stepped() const { return false; }
};

// A clock that stands still until advanced by hand.
class StepClock final : public Clock {
public:
    explicit StepClock(std::uint32_t start = 0) : now_(start) {}
    std::uint32_t now_ms() const override { return now_.load(); }
    bool is_stepped() const override { return true; }
    void advance(std::uint32_t ms);
    void set(std::uint32_t ms);

private:
    std::atomic<std::uint32_t> now_;
};

// Installs `clock` for the whole process (nullptr: back to the real
// monotonic clock). The caller keeps it alive while installed.
void set_clock(Clock* clock);
const Clock& current_clock();

namespace detail {
// Called whenever a stepped clock moves, so that waiting loops look again.
using ClockListener = void (*)();
void set_clock_listener(ClockListener listener);
}  // namespace detail

}  // namespace ce
