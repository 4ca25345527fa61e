// A temporary device whose wave devices use the file backend, running faster
// than real time.
#pragma once

#include "tests/audio/wav_fixtures.h"
#include "tests/support/temp_device.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include <sys/resource.h>

namespace wav_fixtures {

inline ce::DeviceProfile file_audio_profile(const std::map<std::string, std::string>& extra) {
    ::unsetenv("VOXTREL_AUDIO");
    ::unsetenv("VOXTREL_MIC");
    ce::DeviceProfile p = ce::default_device_profile();
    p.set("audio", "file");
    p.set("audio_speed", "4");
    for (const auto& [k, v] : extra) p.set(k, v);
    return p;
}

inline bool wait_for(const std::function<bool()>& done, int seconds = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The most memory the process has held so far, in KB.
inline long peak_rss_kb() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The data chunk of a canonical 44-byte WAV (what the file speaker writes).
inline Bytes wav_samples(const std::filesystem::path& p) {
    const Bytes b = read_bytes(p);
    return b.size() > 44 ? Bytes(b.begin() + 44, b.end()) : Bytes{};
}

}  // namespace wav_fixtures
