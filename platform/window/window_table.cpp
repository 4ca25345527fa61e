#include "platform/window/window_table.h"

#include "platform/device/device.h"
#include "platform/system/last_error.h"
#include "platform/window/screen.h"
#include "platform/window/window_internal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace ce {
namespace detail {
namespace {

namespace fs = std::filesystem;

fs::path table_path() {
    return run_dir_path() / "windows";
}

// For writing: made when missing.
fs::path table_dir() {
    fs::path dir = device_run_dir() / "windows";
    std::error_code ec;
    if (fs::create_directories(dir, ec)) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    return dir;
}

std::string handle_text(HWND h) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(h)));
    return buf;
}

HWND parse_handle(const std::string& s) {
    if (s.empty() || s.size() > 16) return nullptr;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 16);
    return (end && *end == 0) ? reinterpret_cast<HWND>(std::uintptr_t(v)) : nullptr;
}

fs::path entry_path(HWND h) {
    return table_path() / (handle_text(h) + ".win");
}

// Class names and titles may hold any character: kept as hex UTF-16 units.
std::string hex_units(const std::u16string& s) {
    std::string out;
    char buf[8];
    for (char16_t c : s) {
        std::snprintf(buf, sizeof buf, "%04x", unsigned(c));
        out += buf;
    }
    return out;
}

std::optional<std::u16string> unhex_units(const std::string& s) {
    if (s.size() % 4) return std::nullopt;
    std::u16string out;
    for (size_t i = 0; i < s.size(); i += 4) {
        char* end = nullptr;
        const std::string part = s.substr(i, 4);
        const unsigned long v = std::strtoul(part.c_str(), &end, 16);
        if (!end || *end) return std::nullopt;
        out.push_back(char16_t(v));
    }
    return out;
}

struct StoredEntry {
    TableEntry entry;
    std::uint64_t start_time = 0;
};

std::optional<StoredEntry> parse_entry(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    StoredEntry e;
    e.entry.hwnd = parse_handle(file.stem().string());
    if (!e.entry.hwnd) return std::nullopt;
    std::string line;
    bool have_pid = false, have_class = false;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "pid") {
            e.entry.pid = std::uint32_t(std::strtoul(value.c_str(), nullptr, 10));
            have_pid = e.entry.pid != 0;
        } else if (key == "start") {
            e.start_time = std::strtoull(value.c_str(), nullptr, 10);
        } else if (key == "owner") {
            e.entry.owner = parse_handle(value);
        } else if (key == "visible") {
            e.entry.visible = value == "1";
        } else if (key == "z") {
            e.entry.z = std::strtoull(value.c_str(), nullptr, 10);
        } else if (key == "class") {
            if (auto t = unhex_units(value)) {
                e.entry.class_name = *t;
                have_class = true;
            }
        } else if (key == "title") {
            if (auto t = unhex_units(value)) e.entry.title = *t;
        } else if (key == "rect") {
            RECT r{};
            if (std::sscanf(value.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) == 4) e.entry.rect = r;
        } else if (key == "done") {
            e.entry.done_button = value == "1";
        }
    }
    if (!have_pid || !have_class || handle_process(e.entry.hwnd) != e.entry.pid) return std::nullopt;
    return e;
}

// A name for a file written whole and then renamed into place, unique among
// the threads and processes of the device.
std::string private_file_name(const char* prefix) {
    static std::atomic<unsigned> counter{0};
    return prefix + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

bool write_entry(const StoredEntry& e) {
    const fs::path dir = table_dir();
    const fs::path tmp = dir / private_file_name(".tmp-");
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) return false;
        out << "pid=" << e.entry.pid << "\n"
            << "start=" << e.start_time << "\n"
            << "owner=" << (e.entry.owner ? handle_text(e.entry.owner) : std::string()) << "\n"
            << "visible=" << (e.entry.visible ? 1 : 0) << "\n"
            << "z=" << e.entry.z << "\n"
            << "class=" << hex_units(e.entry.class_name) << "\n"
            << "title=" << hex_units(e.entry.title) << "\n"
            << "rect=" << e.entry.rect.left << "," << e.entry.rect.top << "," << e.entry.rect.right << ","
            << e.entry.rect.bottom << "\n"
            << "done=" << (e.entry.done_button ? 1 : 0) << "\n";
        if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(tmp, dir / (handle_text(e.entry.hwnd) + ".win"), ec);
    if (ec) fs::remove(tmp, ec);
    return !ec;
}

std::optional<StoredEntry> read_live(const fs::path& file) {
    auto e = parse_entry(file);
    if (!e) return std::nullopt;
    if (!process_is_alive(e->entry.pid, e->start_time)) {
        std::error_code ec;
        fs::remove(file, ec);
        // A pid that runs again belongs to another process, which may listen
        // on that socket by now.
        if (!process_is_alive(e->entry.pid, 0))
            fs::remove(run_dir_path() / (std::to_string(e->entry.pid) + ".sock"), ec);
        return std::nullopt;
    }
    return e;
}

fs::path foreground_file() {
    return run_dir_path() / "foreground";
}

}  // namespace

namespace {

// Fields of /proc/PID/stat after the command name: the state (field 3) and
// the start time (field 22). False when the process is gone.
bool read_stat(std::uint32_t pid, char* state, std::uint64_t* start) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && (rest >> field); ++i) {
        if (i == 3 && state) *state = field.empty() ? '?' : field[0];
        if (i == 22 && start) *start = std::strtoull(field.c_str(), nullptr, 10);
    }
    return true;
}

}  // namespace

fs::path run_dir_path() {
    return device_state_dir() / "run";
}

std::uint64_t process_start_time(std::uint32_t pid) {
    std::uint64_t start = 0;
    read_stat(pid, nullptr, &start);
    return start;
}

bool process_is_alive(std::uint32_t pid, std::uint64_t start_time) {
    if (pid == 0) return false;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return false;
    char state = '?';
    std::uint64_t start = 0;
    if (!read_stat(pid, &state, &start)) return false;
    // A killed program whose parent has not reaped it yet has no windows
    // any more; a recycled pid belongs to another process.
    if (state == 'Z' || state == 'X') return false;
    return start_time == 0 || start == start_time;
}

std::uint64_t next_z() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000000000ull + std::uint64_t(ts.tv_nsec);
}

void publish_window(const Window& w) {
    StoredEntry e;
    e.entry.hwnd = w.handle;
    e.entry.pid = std::uint32_t(::getpid());
    e.entry.owner = w.owner;
    e.entry.visible = (w.style & WS_VISIBLE) != 0;
    e.entry.z = w.z;
    e.entry.class_name = w.cls->name;
    e.entry.title = w.title;
    e.entry.rect = w.rect;
    e.entry.done_button = w.done_button;
    static const std::uint64_t own_start = process_start_time(std::uint32_t(::getpid()));
    e.start_time = own_start;
    // Another process may have brought the window to the front meanwhile.
    if (auto old = parse_entry(entry_path(w.handle))) e.entry.z = std::max(e.entry.z, old->entry.z);
    write_entry(e);
    screen_table_changed();
}

void republish_window(HWND hwnd) {
    auto w = find_window(hwnd);
    if (!w || !w->top_level()) return;
    Window copy;
    {
        std::lock_guard lock(windows_mutex());
        copy = *w;
    }
    publish_window(copy);
}

void unpublish_window(HWND hwnd) {
    std::error_code ec;
    fs::remove(entry_path(hwnd), ec);
    screen_table_changed();
}

std::optional<TableEntry> read_table_entry(HWND hwnd) {
    if (!hwnd) return std::nullopt;
    auto e = read_live(entry_path(hwnd));
    if (!e) return std::nullopt;
    return e->entry;
}

std::vector<TableEntry> read_window_table() {
    std::vector<TableEntry> out;
    std::error_code ec;
    for (auto it = fs::directory_iterator(table_path(), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (it->path().extension() != ".win") continue;
        if (auto e = read_live(it->path())) out.push_back(e->entry);
    }
    std::sort(out.begin(), out.end(), [](const TableEntry& a, const TableEntry& b) {
        return a.z != b.z ? a.z > b.z
                          : reinterpret_cast<std::uintptr_t>(a.hwnd) < reinterpret_cast<std::uintptr_t>(b.hwnd);
    });
    return out;
}

bool raise_in_table(HWND hwnd) {
    auto e = read_live(entry_path(hwnd));
    if (!e) return false;
    e->entry.z = next_z();
    if (is_local_handle(hwnd)) {
        if (auto w = find_window(hwnd)) {
            std::lock_guard lock(windows_mutex());
            w->z = e->entry.z;
        }
    }
    return write_entry(*e);
}

}  // namespace detail

using namespace detail;

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lparam) {
    if (!proc) return 0;
    for (const auto& e : read_window_table())
        if (!proc(e.hwnd, lparam)) break;
    return 1;
}

HWND FindWindow(const char16_t* class_name, const char16_t* title) {
    for (const auto& e : read_window_table()) {
        if (class_name && !equal_no_case(e.class_name, class_name)) continue;
        if (title && e.title != title) continue;
        return e.hwnd;
    }
    return nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
    std::error_code ec;
    if (!hwnd) {
        fs::remove(foreground_file(), ec);
        return 1;
    }
    if (is_local_handle(hwnd)) {
        auto w = find_window(hwnd);
        if (!w || !w->top_level()) return 0;
        if (w->thread_id == GetCurrentThreadId()) {
            SetActiveWindow(hwnd);
        } else if (auto q = queue_of_thread(w->thread_id)) {
            auto s = std::make_shared<SentMessage>();
            s->hwnd = hwnd;
            s->message = internal_activate_message;
            std::lock_guard lock(q->m);
            q->sent.push_back(s);
            q->changed();
        }
    } else if (!read_table_entry(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    } else {
        activate_remote(hwnd);
    }
    raise_in_table(hwnd);
    // Its visible owned windows (a menu bar, a message box) stay above it.
    std::vector<HWND> owned;
    {
        std::lock_guard lock(windows_mutex());
        for (auto& w : all_windows_locked())
            if (w->owner == hwnd && (w->style & WS_VISIBLE) && !w->destroying) owned.push_back(w->handle);
    }
    for (HWND o : owned) raise_in_table(o);
    if (is_local_handle(hwnd)) compose_screen();  // it is on top now
    const fs::path tmp = device_run_dir() / private_file_name(".fg-");
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << handle_text(hwnd) << "\n";
    }
    fs::rename(tmp, foreground_file(), ec);
    screen_table_changed();
    return !ec;
}

HWND GetForegroundWindow() {
    std::ifstream in(foreground_file());
    std::string text;
    if (!(in >> text)) return nullptr;
    HWND h = parse_handle(text);
    return (h && IsWindow(h)) ? h : nullptr;
}

}  // namespace ce
