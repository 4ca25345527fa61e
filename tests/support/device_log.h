// The log of the current device: switched on for the life of one object, and
// read as text. A program's log is "\Temp\<program file name>.txt", UTF-16LE
// after the byte-order mark FF FE.
#pragma once

#include "foundation/log.h"
#include "foundation/registry.h"
#include "platform/kernel/host_text.h"
#include "tests/support/host_files.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace testing_support {

// The process has one log stream, opened on the device that was current when
// the log was last switched on. It is retired when this object switches the
// log on (so that the lines go to this device's file, not an earlier test's)
// and again when it switches it off (so that no later test writes into this
// device's file once the device is gone).
class DeviceLog {
public:
    DeviceLog() {
        switch_to(0);
        on_ = switch_to(1);
    }
    ~DeviceLog() { switch_to(0); }
    DeviceLog(const DeviceLog&) = delete;
    DeviceLog& operator=(const DeviceLog&) = delete;

    // Whether the registry took the switch.
    bool on() const { return on_; }

private:
    static bool switch_to(std::uint32_t value) {
        const bool written = write_registry_dword(u"HKEY_CURRENT_USER\\Software\\QUARN", u"Log", value);
        get_log();
        return written;
    }
    bool on_ = false;
};

// The log's code units after the byte-order mark; empty when there is no log.
// A trailing odd byte (a write cut short) is left out.
inline std::u16string read_device_log_units(const std::filesystem::path& host_path) {
    const std::string bytes = read_file(host_path);
    std::size_t at = 0;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        at = 2;
    std::u16string units;
    for (; at + 1 < bytes.size(); at += 2)
        units += char16_t(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
    return units;
}

// The log as UTF-8, so that a test can look for its lines with narrow
// literals; a surrogate without its partner becomes U+FFFD.
inline std::string read_device_log(const std::filesystem::path& host_path) {
    const std::u16string units = read_device_log_units(host_path);
    return ce::to_host_text(units);
}

}  // namespace testing_support
