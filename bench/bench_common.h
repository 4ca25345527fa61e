// What bench-record and bench-play share: arguments, the device's \Temp
// folder, and the figures they print.
#pragma once

#include "platform/device/device.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

inline double cpu_seconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline long peak_rss_kb() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

inline long current_rss_kb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The device's \Temp folder on the host, created when missing.
inline std::filesystem::path device_temp() {
    const auto dir = ce::device_root() / "Temp";
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::u16string widen(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

}  // namespace bench
