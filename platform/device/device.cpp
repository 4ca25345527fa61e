#include "platform/device/device.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace ce {
namespace {

std::mutex root_mutex;
std::filesystem::path root_override;
bool root_known = false;

std::filesystem::path default_root() {
    if (const char* dev = std::getenv("VOXTREL_DEVICE"); dev && *dev) return dev;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "voxtrel" / "device";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".local/share/voxtrel/device";
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

const std::filesystem::path& device_root() {
    std::lock_guard<std::mutex> lock(root_mutex);
    if (!root_known) {
        root_override = std::filesystem::absolute(default_root()).lexically_normal();
        root_known = true;
    }
    return root_override;
}

void set_device_root(const std::filesystem::path& root) {
    std::lock_guard<std::mutex> lock(root_mutex);
    root_override = std::filesystem::absolute(root).lexically_normal();
    root_known = true;
}

std::filesystem::path device_state_dir() {
    return device_root() / ".device";
}

std::filesystem::path device_run_dir() {
    auto run = device_state_dir() / "run";
    std::error_code ec;
    std::filesystem::create_directories(run, ec);
    ::chmod(run.c_str(), 0700);
    return run;
}

std::filesystem::path device_profile_path() {
    return device_state_dir() / "profile.ini";
}

DeviceProfile DeviceProfile::load(const std::filesystem::path& file) {
    DeviceProfile p = default_device_profile();
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Values hold file and card names, in which '#' is an ordinary
        // character: only a whole line is a comment.
        const std::string body = trim(line);
        if (body.empty() || body[0] == '#' || body[0] == ';') continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = trim(line.substr(0, eq));
        if (!key.empty()) p.values_[key] = trim(line.substr(eq + 1));
    }
    return p;
}

std::string DeviceProfile::get(const std::string& key, const std::string& fallback) const {
    static const std::map<std::string, const char*> env_overrides = {
        {"display", "VOXTREL_DISPLAY"}, {"audio", "VOXTREL_AUDIO"}, {"mic", "VOXTREL_MIC"}};
    if (auto o = env_overrides.find(key); o != env_overrides.end())
        if (const char* v = std::getenv(o->second); v && *v) return v;
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

long DeviceProfile::get_int(const std::string& key, long fallback) const {
    std::string v = get(key);
    if (v.empty()) return fallback;
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 0);
    return (end && *end == '\0') ? n : fallback;
}

bool DeviceProfile::get_bool(const std::string& key, bool fallback) const {
    std::string v = get(key);
    if (v == "1" || v == "true" || v == "yes" || v == "on") return true;
    if (v == "0" || v == "false" || v == "no" || v == "off") return false;
    return fallback;
}

void DeviceProfile::set(const std::string& key, const std::string& value) {
    values_[key] = value;
}

bool DeviceProfile::save(const std::filesystem::path& file) const {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string text = "# Voxtrel device profile\n";
    for (const auto& [k, v] : values_) text += k + " = " + v + "\n";
    // A name of its own per writer: two processes saving at once must not
    // write into one temporary file.
    std::string tmp = file.string() + ".XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += std::size_t(n);
    }
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), file.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

ProfileLock::ProfileLock(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::string lock = file.string() + ".lock";
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

ProfileLock::~ProfileLock() {
    if (fd_ >= 0) ::close(fd_);  // also drops the lock
}

DeviceProfile default_device_profile() {
    DeviceProfile p;
    p.set("platform", "PocketPC");
    p.set("os_major", "5");
    p.set("os_minor", "1");
    p.set("screen_width", "240");
    p.set("screen_height", "320");
    p.set("screen_dpi", "96");
    p.set("screen_depth", "16");
    p.set("display", "headless");
    p.set("audio", "file");
    p.set("mic", "tone");
    return p;
}

DeviceProfile device_profile() {
    return DeviceProfile::load(device_profile_path());
}

}  // namespace ce
