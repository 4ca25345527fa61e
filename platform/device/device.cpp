#include "platform/device/device.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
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

namespace {

// What tells one state of the profile file from another: a save renames a
// new file over it (another inode), and any write moves its change time.
struct ProfileStamp {
    std::string path;
    bool present = false;
    unsigned long long dev = 0, ino = 0;
    long long size = 0;
    struct timespec mtime = {}, ctime = {};

    bool operator==(const ProfileStamp& o) const {
        auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
        return path == o.path && present == o.present && dev == o.dev && ino == o.ino && size == o.size &&
               same(mtime, o.mtime) && same(ctime, o.ctime);
    }
};

ProfileStamp stamp_of(const std::filesystem::path& file) {
    ProfileStamp s;
    s.path = file.string();
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) return s;
    s.present = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    s.ctime = st.st_ctim;
    return s;
}

// A file's times come from a clock that moves in ticks: two changes within
// one tick can leave the same times (and, as inodes are reused, the same
// identity). A read is trusted again only when the file had been left alone
// for this long before it, so that any later change shows in the times.
constexpr long long settle_ns = 1'000'000'000;

long long ns_of(const timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct CachedProfile {
    std::mutex mutex;
    ProfileStamp stamp;
    bool settled = false;
    std::shared_ptr<const DeviceProfile> profile;
};

CachedProfile& cached_profile() {
    static CachedProfile cache;
    return cache;
}

}  // namespace

std::shared_ptr<const DeviceProfile> shared_device_profile() {
    const auto file = device_profile_path();
    ProfileStamp stamp = stamp_of(file);
    CachedProfile& cache = cached_profile();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (cache.profile && cache.settled && cache.stamp == stamp) return cache.profile;
    }
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    auto profile = std::make_shared<const DeviceProfile>(DeviceProfile::load(file));
    const bool settled =
        !stamp.present || (ns_of(now) - ns_of(stamp.ctime) > settle_ns && ns_of(now) - ns_of(stamp.mtime) > settle_ns);
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.stamp = std::move(stamp);
    cache.settled = settled;
    cache.profile = profile;
    return profile;
}

DeviceProfile device_profile() {
    return *shared_device_profile();
}

}  // namespace ce
