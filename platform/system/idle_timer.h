// The system's idle timer: a program that wants the device kept awake (it
// plays or records while nobody touches it) resets it now and then. The
// device counts the resets and keeps the time of the last one in
// <device>/.device/idle_timer, which devicectl status shows.
#pragma once

#include <cstdint>
#include <ctime>

namespace ce {

void SystemIdleTimerReset();

struct IdleTimerState {
    std::uint64_t resets = 0;
    std::time_t last = 0;  // wall-clock seconds; 0 when never reset
};
IdleTimerState idle_timer_state();

}  // namespace ce
