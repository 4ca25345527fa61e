// Display driver escapes: switching the screen on and off.
#include "platform/device/device.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi_objects.h"

#include <cstring>

namespace ce {

namespace {

bool power_escapes_supported() {
    return device_profile().get_bool("display_power_escapes", true);
}

}  // namespace

int ExtEscape(HDC dc, int escape, int in_size, const char* in, int out_size, char* out) {
    {
        std::lock_guard lock(gdi::gdi_mutex());
        if (!gdi::find_dc(dc)) return -1;
    }
    switch (escape) {
    case QUERYESCSUPPORT: {
        DWORD asked = 0;
        if (!in || in_size < static_cast<int>(sizeof asked)) return -1;
        std::memcpy(&asked, in, sizeof asked);
        if (asked == QUERYESCSUPPORT) return 1;
        return (asked == SETPOWERMANAGEMENT || asked == GETPOWERMANAGEMENT) && power_escapes_supported() ? 1 : 0;
    }
    case SETPOWERMANAGEMENT: {
        if (!power_escapes_supported()) return 0;
        VIDEO_POWER_MANAGEMENT vpm;
        if (!in || in_size < static_cast<int>(sizeof vpm)) return -1;
        std::memcpy(&vpm, in, sizeof vpm);
        if (vpm.Length < sizeof vpm || vpm.PowerState < VideoPowerOn || vpm.PowerState > VideoPowerOff) return -1;
        display().set_power(vpm.PowerState == VideoPowerOn);
        return 1;
    }
    case GETPOWERMANAGEMENT: {
        if (!power_escapes_supported()) return 0;
        VIDEO_POWER_MANAGEMENT vpm;
        if (!out || out_size < static_cast<int>(sizeof vpm)) return -1;
        vpm.PowerState = display().powered() ? VideoPowerOn : VideoPowerOff;
        std::memcpy(out, &vpm, sizeof vpm);
        return 1;
    }
    default:
        return 0;
    }
}

}  // namespace ce
