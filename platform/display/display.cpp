#include "platform/display/display.h"

#include "platform/device/device.h"
#include "platform/display/display_backends_internal.h"
#include "platform/gdi/png_writer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace ce {
namespace {

struct Backend {
    const char* name;
    std::unique_ptr<Display> (*make)(const DisplayConfig&);
};

const Backend kBackends[] = {
    {"headless", make_headless_display},
    {"sdl", make_sdl_display},
};

std::mutex display_mutex;
std::unique_ptr<Display> current;
std::atomic<int> system_cursor{0};
std::atomic<DisplayRole> role{DisplayRole::client};

constexpr int kWaitCursor = 32514, kAppStartingCursor = 32650;

}  // namespace

DisplayConfig display_config_from_profile() {
    DeviceProfile p = device_profile();
    DisplayConfig c;
    c.width = static_cast<int>(std::clamp(p.get_int("screen_width", 240), 1L, 4096L));
    c.height = static_cast<int>(std::clamp(p.get_int("screen_height", 320), 1L, 4096L));
    c.dpi = static_cast<int>(std::clamp(p.get_int("screen_dpi", 96), 1L, 1000L));
    c.depth = p.get_int("screen_depth", 16) == 16 ? 16 : 32;
    long zoom = p.get_int("display_zoom", 2);
    if (const char* z = std::getenv("VOXTREL_ZOOM"); z && *z) zoom = std::strtol(z, nullptr, 10);
    c.zoom = static_cast<int>(std::clamp(zoom, 1L, 8L));
    return c;
}

Display::Display(const DisplayConfig& config)
    : config_(config), screen_(std::make_shared<gdi::Surface>(config.width, config.height, config.depth)) {}

void Display::post_event(const InputEvent& event) {
    {
        std::lock_guard lock(queue_mutex_);
        queue_.push_back(event);
    }
    queue_ready_.notify_all();
    std::function<void()> listener;
    {
        std::lock_guard lock(queue_mutex_);
        listener = listener_;
    }
    if (listener) listener();
}

void Display::set_event_listener(std::function<void()> listener) {
    std::lock_guard lock(queue_mutex_);
    listener_ = std::move(listener);
}

bool Display::poll_event(InputEvent& event) {
    pump_events();
    std::lock_guard lock(queue_mutex_);
    if (queue_.empty()) return false;
    event = queue_.front();
    queue_.pop_front();
    return true;
}

bool Display::wait_event(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pump_events();
        std::unique_lock lock(queue_mutex_);
        if (!queue_.empty()) return true;
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        // Backends with host events are pumped every 10 ms while waiting.
        queue_ready_.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(10)));
    }
}

void Display::set_cursor(int cursor_id) {
    if (cursor_id == cursor_id_) return;
    cursor_id_ = cursor_id;
    cursor_changed();
}

bool Display::wait_indicator_shown() const {
    return cursor_id_ == kWaitCursor || cursor_id_ == kAppStartingCursor;
}

void Display::set_power(bool on) {
    if (on == powered()) return;
    powered_ = on;
    {
        // Written whole and renamed, so a reader never sees half a word.
        const auto file = device_state_dir() / "display_power";
        const auto tmp = device_state_dir() / ("display_power." + std::to_string(::getpid()));
        std::ofstream(tmp, std::ios::trunc) << (on ? "on\n" : "off\n");
        std::error_code ec;
        std::filesystem::rename(tmp, file, ec);
    }
    power_changed();
}

bool Display::powered() const {
    std::ifstream in(device_state_dir() / "display_power");
    std::string word;
    if (in >> word) return word != "off";
    return powered_;
}

bool Display::save_screenshot(const std::filesystem::path& file) {
    std::lock_guard lock(screen_mutex_);
    if (powered()) return gdi::save_png(*screen_, file);
    gdi::Surface black(screen_->width(), screen_->height(), 32);
    return gdi::save_png(black, file);
}

std::unique_ptr<Display> make_display(const std::string& backend, const DisplayConfig& config) {
    for (const Backend& b : kBackends)
        if (backend == b.name) return b.make(config);
    return nullptr;
}

void set_display_role(DisplayRole r) {
    role = r;
}
DisplayRole display_role() {
    return role.load();
}

void Display::reconfigure(const DisplayConfig& config) {
    {
        std::lock_guard lock(screen_mutex_);
        config_ = config;
        screen_ = std::make_shared<gdi::Surface>(config.width, config.height, config.depth);
    }
    size_changed();
}

Display& display() {
    std::lock_guard lock(display_mutex);
    if (!current) {
        DisplayConfig config = display_config_from_profile();
        std::string wanted =
            role == DisplayRole::device_screen ? device_profile().get("display", "headless") : "headless";
        current = make_display(wanted, config);
        if (!current) {
            if (wanted != "headless")
                std::fprintf(stderr, "voxtrel: display \"%s\" is not available, running headless\n", wanted.c_str());
            current = make_headless_display(config);
        }
        current->set_cursor(system_cursor.load());
    }
    return *current;
}

Display* display_if_open() {
    std::lock_guard lock(display_mutex);
    return current.get();
}

void show_system_cursor(int cursor_id) {
    std::lock_guard lock(display_mutex);
    system_cursor = cursor_id;
    if (current) current->set_cursor(cursor_id);
}

void shutdown_display() {
    std::lock_guard lock(display_mutex);
    current.reset();
}

}  // namespace ce
