// The emulated handheld: a host folder that is the root "\" of its file
// system, with the device's own state in <root>/.device/.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace ce {

// VOXTREL_DEVICE, else $XDG_DATA_HOME/voxtrel/device, else
// ~/.local/share/voxtrel/device. Read once per process; tests that need
// another device call set_device_root before touching anything else.
const std::filesystem::path& device_root();
void set_device_root(const std::filesystem::path& root);

std::filesystem::path device_state_dir();  // <root>/.device
std::filesystem::path device_run_dir();    // <root>/.device/run, mode 0700

// profile.ini: one "key = value" a line, '#' starts a comment. The
// environment variables VOXTREL_DISPLAY, VOXTREL_AUDIO and VOXTREL_MIC
// override the keys "display", "audio" and "mic".
class DeviceProfile {
public:
    static DeviceProfile load(const std::filesystem::path& file);

    std::string get(const std::string& key, const std::string& fallback = {}) const;
    long get_int(const std::string& key, long fallback) const;
    bool get_bool(const std::string& key, bool fallback) const;
    void set(const std::string& key, const std::string& value);
    bool save(const std::filesystem::path& file) const;
    const std::map<std::string, std::string>& values() const { return values_; }

private:
    std::map<std::string, std::string> values_;
};

// The current device's profile, read from disk on each call so that a
// change made by devicectl in another process is seen at once.
DeviceProfile device_profile();
std::filesystem::path device_profile_path();

// The profile a fresh device starts with.
DeviceProfile default_device_profile();

}  // namespace ce
