#include "platform/wave/wave_settings.h"

#include "platform/device/device.h"
#include "platform/device/device_path.h"
#include "platform/kernel/host_text.h"

#include <strings.h>
#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace ce::wave {
namespace {

double read_factor(const DeviceProfile& p, const std::string& key, double fallback) {
    std::string v = p.get(key);
    if (v.empty()) return fallback;
    char* end = nullptr;
    double d = std::strtod(v.c_str(), &end);
    if (!end || *end != '\0' || !(d > 0.0) || d > 1000.0) return fallback;
    return d;
}

}  // namespace

std::filesystem::path device_file(const std::string& path) {
    auto host = resolve_device_path(from_host_text(path));
    return host ? host->path : std::filesystem::path();
}

WaveSettings read_wave_settings() {
    DeviceProfile p = device_profile();
    WaveSettings s;
    // A key left empty means its default, like a missing one.
    if (std::string v = p.get("audio"); !v.empty()) s.backend = v;
    if (std::string v = p.get("mic"); !v.empty()) s.mic = v;
    s.mic_loop = p.get_bool("mic_loop", false);
    std::string speaker = p.get("speaker");
    s.speaker = speaker.empty()     ? device_state_dir() / "speaker.wav"
                : speaker[0] == '/' ? std::filesystem::path(speaker)
                                    : device_file(speaker);
    s.speed = read_factor(p, "audio_speed", 1.0);
    s.wave_in_open_fails = p.get_bool("wave_in_open_fails", false);
    s.wave_in_open_silent = p.get_bool("wave_in_open_silent", false);
    s.wave_in_start_fails = p.get_bool("wave_in_start_fails", false);
    s.wave_in_start_failures = std::max(0L, p.get_int("wave_in_start_failures", 0));
    s.wave_in_slow = read_factor(p, "wave_in_slow", 1.0);
    s.wave_out_open_fails = p.get_bool("wave_out_open_fails", false);
    s.wave_out_open_silent = p.get_bool("wave_out_open_silent", false);
    s.wave_out_slow = read_factor(p, "wave_out_slow", 1.0);
    return s;
}

}  // namespace ce::wave
