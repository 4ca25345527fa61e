#include "platform/system/memory_status.h"

#include "platform/device/device.h"

#include <sys/resource.h>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace ce {
namespace {

// "Key:   123 kB" lines of a /proc file, in bytes.
std::map<std::string, std::uint64_t> read_kb_lines(const char* file) {
    std::map<std::string, std::uint64_t> values;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::istringstream rest(line.substr(colon + 1));
        std::uint64_t n = 0;
        std::string unit;
        if (!(rest >> n)) continue;
        rest >> unit;
        values[line.substr(0, colon)] = unit == "kB" ? n * 1024 : n;
    }
    return values;
}

std::uint64_t get_or(const std::map<std::string, std::uint64_t>& m, const char* key, std::uint64_t fallback) {
    auto it = m.find(key);
    return it == m.end() ? fallback : it->second;
}

}  // namespace

void GlobalMemoryStatus(MEMORYSTATUS* status) {
    if (!status) return;
    auto mem = read_kb_lines("/proc/meminfo");
    auto self = read_kb_lines("/proc/self/status");
    DeviceProfile profile = device_profile();

    std::uint64_t total = get_or(mem, "MemTotal", 0);
    std::uint64_t avail = get_or(mem, "MemAvailable", get_or(mem, "MemFree", 0));
    if (long t = profile.get_int("memory_total_phys", -1); t >= 0) total = std::uint64_t(t);
    if (long a = profile.get_int("memory_avail_phys", -1); a >= 0) avail = std::uint64_t(a);
    if (avail > total) total = avail;

    std::uint64_t virtual_total = std::uint64_t(1) << 47;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) virtual_total = limit.rlim_cur;
    std::uint64_t virtual_used = get_or(self, "VmSize", 0);

    std::memset(status, 0, sizeof *status);
    status->dwLength = sizeof *status;
    status->dwMemoryLoad = total ? std::uint32_t((total - avail) * 100 / total) : 0;
    status->dwTotalPhys = std::size_t(total);
    status->dwAvailPhys = std::size_t(avail);
    status->dwTotalPageFile = std::size_t(get_or(mem, "SwapTotal", 0));
    status->dwAvailPageFile = std::size_t(get_or(mem, "SwapFree", 0));
    status->dwTotalVirtual = std::size_t(virtual_total);
    status->dwAvailVirtual = std::size_t(virtual_total > virtual_used ? virtual_total - virtual_used : 0);
}

}  // namespace ce
