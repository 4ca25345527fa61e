#include "platform/system/idle_timer.h"

#include "platform/device/device.h"

#include <string>

namespace ce {
namespace {

std::filesystem::path state_file() {
    return device_state_dir() / "idle_timer";
}

}  // namespace

void SystemIdleTimerReset() {
    const auto file = state_file();
    ProfileLock lock(file);
    DeviceProfile state = DeviceProfile::load(file);
    const long resets = state.get_int("resets", 0);
    state.set("resets", std::to_string(resets < 0 ? 1 : resets + 1));
    state.set("last", std::to_string(static_cast<long long>(std::time(nullptr))));
    state.save(file);
}

IdleTimerState idle_timer_state() {
    const DeviceProfile state = DeviceProfile::load(state_file());
    IdleTimerState s;
    const long resets = state.get_int("resets", 0);
    s.resets = resets < 0 ? 0 : std::uint64_t(resets);
    s.last = static_cast<std::time_t>(state.get_int("last", 0));
    return s;
}

}  // namespace ce
