#include "platform/wave/wave_settings.h"

#include "platform/device/device.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>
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

// The entry of `dir` named `name`, found exactly or else without regard to
// case; empty when neither exists.
std::filesystem::path find_entry(const std::filesystem::path& dir, const std::string& name) {
    std::error_code ec;
    auto exact = dir / name;
    if (std::filesystem::exists(exact, ec)) return exact;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (::strcasecmp(entry.c_str(), name.c_str()) == 0) return it->path();
    }
    return {};
}

}  // namespace

std::filesystem::path device_file(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path + "\\") {
        if (c == '\\' || c == '/') {
            if (part == "..") return {};
            if (!part.empty() && part != ".") parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    std::filesystem::path host = device_root();
    for (size_t i = 0; i < parts.size(); ++i) {
        auto found = find_entry(host, parts[i]);
        if (found.empty()) {
            // Missing: the rest keeps the caller's spelling, so that a new
            // file lands where it was asked for.
            for (; i < parts.size(); ++i) host /= parts[i];
            return host;
        }
        host = found;
    }
    return host;
}

WaveSettings read_wave_settings() {
    DeviceProfile p = device_profile();
    WaveSettings s;
    // A key left empty means its default, like a missing one.
    if (std::string v = p.get("audio"); !v.empty()) s.backend = v;
    if (std::string v = p.get("mic"); !v.empty()) s.mic = v;
    s.mic_loop = p.get_bool("mic_loop", false);
    std::string speaker = p.get("speaker");
    s.speaker = speaker.empty() ? device_state_dir() / "speaker.wav"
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
