#include "platform/system/clock.h"

#include <ctime>

namespace ce {
namespace {

class MonotonicClock final : public Clock {
public:
    std::uint32_t now_ms() const override {
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        return std::uint32_t(std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u);
    }
};

MonotonicClock monotonic;
std::atomic<Clock*> installed{nullptr};
std::atomic<detail::ClockListener> listener{nullptr};

void stepped() {
    if (auto l = listener.load()) l();
}

}  // namespace

std::uint32_t GetTickCount() {
    return current_clock().now_ms();
}

const Clock& current_clock() {
    Clock* c = installed.load();
    return c ? *c : monotonic;
}

void set_clock(Clock* clock) {
    installed.store(clock);
    stepped();
}

void StepClock::advance(std::uint32_t ms) {
    now_.fetch_add(ms);
    stepped();
}

void StepClock::set(std::uint32_t ms) {
    now_.store(ms);
    stepped();
}

namespace detail {
void set_clock_listener(ClockListener l) {
    listener.store(l);
}
}  // namespace detail

}  // namespace ce
