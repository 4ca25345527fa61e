// GlobalMemoryStatus: the machine's memory as the handheld reports it. The
// device profile may set what is reported ("memory_total_phys" and
// "memory_avail_phys" in bytes), so that tests can make memory run short.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ce {

struct MEMORYSTATUS {
    std::uint32_t dwLength;
    std::uint32_t dwMemoryLoad;  // percent of physical memory in use
    std::size_t dwTotalPhys;
    std::size_t dwAvailPhys;
    std::size_t dwTotalPageFile;
    std::size_t dwAvailPageFile;
    std::size_t dwTotalVirtual;
    std::size_t dwAvailVirtual;
};

void GlobalMemoryStatus(MEMORYSTATUS* status);

}  // namespace ce
