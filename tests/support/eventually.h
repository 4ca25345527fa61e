// Waiting for what another thread or process does: a condition polled until
// it holds or the time is up.
#pragma once

#include <chrono>
#include <thread>

namespace testing_support {

// Polls condition every 5 ms for up to ms milliseconds; the last answer wins.
template <class F>
bool eventually(F condition, int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

}  // namespace testing_support
