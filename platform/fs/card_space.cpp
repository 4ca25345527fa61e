#include "platform/fs/card_space.h"

#include "platform/device/device.h"
#include "platform/device/device_path.h"
#include "platform/device/storage_cards.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace ce {
namespace {

namespace fs = std::filesystem;

bool lies_within(const std::string& path, const std::string& folder) {
    if (path.compare(0, folder.size(), folder) != 0) return false;
    return path.size() == folder.size() || path[folder.size()] == '/' || folder == "/";
}

// The resolved form of a host path that may not exist yet: its deepest
// existing ancestor resolved, the rest appended as written.
std::string resolved(const fs::path& host) {
    fs::path existing = host;
    fs::path rest;
    char buffer[PATH_MAX];
    while (!existing.empty()) {
        if (::realpath(existing.c_str(), buffer)) return (fs::path(buffer) / rest).lexically_normal().string();
        if (existing == existing.parent_path()) break;
        rest = rest.empty() ? existing.filename() : existing.filename() / rest;
        existing = existing.parent_path();
    }
    return host.lexically_normal().string();
}

struct Identity {
    unsigned long long dev = 0, ino = 0, ctime_sec = 0, ctime_nsec = 0;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> identity_of(const fs::path& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
    return Identity{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                    static_cast<unsigned long long>(st.st_ctim.tv_sec),
                    static_cast<unsigned long long>(st.st_ctim.tv_nsec)};
}

struct Record {
    unsigned long long used = 0;
    Identity identity;
    int changing = 0;  // set while a change runs: a death during it leaves it set
};

// One process takes a card's count at a time (the file lock is held by the
// open file, which every thread shares); the lock on the file keeps other
// processes out.
std::mutex& counts_mutex() {
    static std::mutex m;
    return m;
}

// Count files kept open per process; a forked child opens its own, since a
// shared open file would share its lock with the parent.
int count_file(const fs::path& state) {
    static std::map<std::string, int> open_files;
    static pid_t owner = 0;
    static fs::path owner_root;
    if (owner != ::getpid() || owner_root != device_root()) {
        if (owner == ::getpid())
            for (auto& [path, fd] : open_files) ::close(fd);
        open_files.clear();
        owner = ::getpid();
        owner_root = device_root();
    }
    auto it = open_files.find(state.string());
    if (it != open_files.end()) {
        struct stat st;
        if (::fstat(it->second, &st) == 0 && st.st_nlink > 0) return it->second;
        ::close(it->second);  // removed meanwhile: start a new count
        open_files.erase(it);
    }
    std::error_code ec;
    fs::create_directories(state.parent_path(), ec);
    int fd = ::open(state.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) open_files[state.string()] = fd;
    return fd;
}

fs::path count_path(const CardVolume& card) {
    return device_state_dir() / "cards" / (card.folder.filename().string() + ".used");
}

bool lock_file(int fd, short type) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    while (::fcntl(fd, F_OFD_SETLKW, &lock) != 0)
        if (errno != EINTR) return false;
    return true;
}

// Fixed columns: a record always overwrites the whole of the last one, and
// the change mark is one byte at a known place.
constexpr int record_bytes = 5 * 21 + 2;
constexpr off_t mark_offset = 5 * 21;

std::optional<Record> read_record(int fd) {
    char text[160] = {};
    ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n != record_bytes) return std::nullopt;
    Record r;
    if (std::sscanf(text, "%llu %llu %llu %llu %llu %d", &r.used, &r.identity.dev, &r.identity.ino,
                    &r.identity.ctime_sec, &r.identity.ctime_nsec, &r.changing) != 6)
        return std::nullopt;
    return r;
}

void write_record(int fd, const Record& r) {
    char text[160];
    int n = std::snprintf(text, sizeof text, "%20llu %20llu %20llu %20llu %20llu %d\n", r.used, r.identity.dev,
                          r.identity.ino, r.identity.ctime_sec, r.identity.ctime_nsec, r.changing ? 1 : 0);
    if (n == record_bytes) (void)!::pwrite(fd, text, record_bytes, 0);
}

void mark_changing(int fd) {
    (void)!::pwrite(fd, "1", 1, mark_offset);
}

// The card's count, rebuilt when it cannot be trusted. The caller holds
// the lock.
std::uint64_t trusted_count(int fd, const CardVolume& card, bool* rebuilt) {
    auto identity = identity_of(card.folder);
    auto record = fd >= 0 ? read_record(fd) : std::nullopt;
    *rebuilt = !record || record->changing || !identity || !(record->identity == *identity);
    return *rebuilt ? host_bytes(card.folder) : record->used;
}

}  // namespace

std::uint64_t host_bytes(const fs::path& host) {
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0) return 0;
    if (S_ISREG(st.st_mode)) return static_cast<std::uint64_t>(st.st_size);
    if (!S_ISDIR(st.st_mode)) return 0;
    std::uint64_t total = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(host, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code status_ec;
        if (it->is_symlink(status_ec) || !it->is_regular_file(status_ec)) continue;
        auto n = it->file_size(status_ec);
        if (!status_ec) total += n;
    }
    return total;
}

std::optional<CardVolume> card_holding(const fs::path& host) {
    const std::string target = resolved(host);
    for (const auto& card : listed_storage_cards()) {
        auto folder = resolve_device_path(u"\\" + card.name);
        if (!folder || !folder->exists) continue;
        char buffer[PATH_MAX];
        if (!::realpath(folder->path.c_str(), buffer) || !lies_within(target, buffer)) continue;
        struct stat st;
        if (::stat(folder->path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        return CardVolume{card.name, folder->path, card.size_bytes, st.st_dev, st.st_ino};
    }
    return std::nullopt;
}

bool card_present(const CardVolume& card) {
    struct stat st;
    return ::stat(card.folder.c_str(), &st) == 0 && st.st_dev == card.dev && st.st_ino == card.ino;
}

std::uint64_t card_used_bytes(const CardVolume& card) {
    std::lock_guard<std::mutex> guard(counts_mutex());
    int fd = count_file(count_path(card));
    if (fd < 0 || !lock_file(fd, F_WRLCK)) return host_bytes(card.folder);
    bool rebuilt = false;
    std::uint64_t used = trusted_count(fd, card, &rebuilt);
    if (rebuilt) {
        Record r;
        r.used = used;
        if (auto identity = identity_of(card.folder)) r.identity = *identity;
        write_record(fd, r);
    }
    lock_file(fd, F_UNLCK);
    return used;
}

struct CardCounts::Held {
    CardVolume card;
    int fd = -1;
    bool locked = false;
    std::uint64_t used = 0;
};

CardCounts::CardCounts(std::vector<CardVolume> cards) {
    std::vector<Held> held;
    for (auto& card : cards) {
        if (card.size_bytes == 0) continue;
        bool same = false;
        for (const auto& h : held) same = same || (h.card.dev == card.dev && h.card.ino == card.ino);
        if (!same) held.push_back(Held{std::move(card)});
    }
    std::sort(held.begin(), held.end(),
              [](const Held& a, const Held& b) { return count_path(a.card) < count_path(b.card); });
    if (held.empty()) return;
    counts_mutex().lock();
    held_ = std::move(held);
    for (auto& h : held_) {
        h.fd = count_file(count_path(h.card));
        h.locked = h.fd >= 0 && lock_file(h.fd, F_WRLCK);
        bool rebuilt = false;
        h.used = trusted_count(h.locked ? h.fd : -1, h.card, &rebuilt);
        if (h.locked) {
            if (rebuilt) {
                Record r;
                r.used = h.used;
                r.changing = 1;
                write_record(h.fd, r);
            } else {
                mark_changing(h.fd);
            }
        }
    }
}

CardCounts::~CardCounts() {
    if (held_.empty()) return;
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
        if (!it->locked) continue;
        Record r;
        r.used = it->used;
        if (auto identity = identity_of(it->card.folder)) r.identity = *identity;
        write_record(it->fd, r);
        lock_file(it->fd, F_UNLCK);
    }
    counts_mutex().unlock();
}

std::uint64_t CardCounts::room(const CardVolume& card) const {
    for (const auto& h : held_)
        if (h.card.dev == card.dev && h.card.ino == card.ino)
            return h.used >= h.card.size_bytes ? 0 : h.card.size_bytes - h.used;
    return UINT64_MAX;
}

void CardCounts::add(const CardVolume& card, std::int64_t delta) {
    for (auto& h : held_)
        if (h.card.dev == card.dev && h.card.ino == card.ino) {
            if (delta < 0 && static_cast<std::uint64_t>(-delta) > h.used)
                h.used = 0;
            else
                h.used += delta;
        }
}

}  // namespace ce
