// A device folder for the fuzz targets (removed at exit) and a file in its
// \Temp.
#pragma once

#include "platform/device/device.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzz_device {

inline const std::filesystem::path& root() {
    static const std::filesystem::path r = [] {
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
    return r;
}

// Writes the bytes to \Temp\<name> and returns its device path.
inline std::u16string put(const char* name, const uint8_t* data, size_t size) {
    std::ofstream(root() / "Temp" / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::u16string path = u"\\Temp\\";
    for (const char* c = name; *c; ++c) path += char16_t(*c);
    return path;
}

}  // namespace fuzz_device
