// The device a fuzz target works in: a fresh folder in /tmp with its \Temp,
// made on first use and removed when the fuzzer exits.
#pragma once

#include "platform/device/device.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzz_support {

inline const std::filesystem::path& device() {
    static const std::filesystem::path root = [] {
        char tmpl[] = "/tmp/voxtrel-fuzz-XXXXXX";
        std::filesystem::path p = ::mkdtemp(tmpl);
        ce::set_device_root(p);
        std::filesystem::create_directories(p / "Temp");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ce::device_root(), ec);
        });
        return p;
    }();
    return root;
}

// The input as the file \Temp\<name>, replacing what was there.
inline void put_temp_file(const char* name, const uint8_t* data, size_t size) {
    std::ofstream(device() / "Temp" / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace fuzz_support
