// The log of the current device, switched on for the life of one object.
#pragma once

#include "foundation/log.h"
#include "foundation/registry.h"

#include <cstdint>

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

}  // namespace testing_support
