// The emulated handheld: a host folder that is the root "\" of its file
// system, with the device's own state in <root>/.device/.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace ce {

// VOXTREL_DEVICE, else $XDG_DATA_HOME/voxtrel/device, else
// ~/.local/share/voxtrel/device. Read once per process; tests that need
// another device call set_device_root before touching anything else.
const std::filesystem::path& device_root();
void set_device_root(const std::filesystem::path& root);

std::filesystem::path device_state_dir();  // <root>/.device
std::filesystem::path device_run_dir();    // <root>/.device/run, mode 0700

// profile.ini: one "key = value" a line; a line whose first non-blank
// character is '#' or ';' is a comment, so '#' inside a value stays. The
// environment variables VOXTREL_DISPLAY, VOXTREL_AUDIO and VOXTREL_MIC
// override the keys "display", "audio" and "mic".
class DeviceProfile {
public:
    static DeviceProfile load(const std::filesystem::path& file);

    std::string get(const std::string& key, const std::string& fallback = {}) const;
    long get_int(const std::string& key, long fallback) const;
    bool get_bool(const std::string& key, bool fallback) const;
    void set(const std::string& key, const std::string& value);
    // Writes a temporary file of its own beside `file` (mode 0600: the
    // device's state is its owner's alone) and renames it over `file`, so a
    // reader sees the old or the new profile, never a mix.
    bool save(const std::filesystem::path& file) const;
    const std::map<std::string, std::string>& values() const { return values_; }

private:
    std::map<std::string, std::string> values_;
};

// Holds an exclusive lock on `file` (through "<file>.lock") for a
// read-modify-write: load, change and save while it is held, so that two
// processes changing the profile at once do not lose each other's change.
class ProfileLock {
public:
    explicit ProfileLock(const std::filesystem::path& file);
    ~ProfileLock();
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The current device's profile. Each call checks the file (one stat call)
// and reads it again when it changed, so that a change made by devicectl in
// another process is seen at once; a file changed within the last second is
// read on every call, as its times alone cannot tell two changes apart.
DeviceProfile device_profile();
// The same profile without a copy: callers that ask often (every file
// opened asks for the storage cards) share the one read. Two calls return
// the same object while the file has not changed.
std::shared_ptr<const DeviceProfile> shared_device_profile();
std::filesystem::path device_profile_path();

// The profile a fresh device starts with.
DeviceProfile default_device_profile();

}  // namespace ce
