// The device's screen and input: a framebuffer that the window system
// draws into (through GDI DCs) and a backend that shows it and turns host
// input into stylus and key events. Backends: "headless" and "sdl", chosen
// by the profile key "display" or VOXTREL_DISPLAY.
#pragma once

#include "platform/gdi/surface.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ce {

struct InputEvent {
    enum class Kind { stylus_down, stylus_move, stylus_up, key_down, key_up, character, quit };
    Kind kind = Kind::quit;
    int x = 0;  // stylus: screen pixel
    int y = 0;
    unsigned key = 0;  // key events: virtual-key code (virtual_keys.h)
    char16_t ch = 0;   // character: one UTF-16 code unit
    // The top-level window the device shell found for the event (its handle
    // as a number), 0 when the receiving process is to find it itself.
    std::uint64_t window = 0;
};

struct DisplayConfig {
    int width = 240;
    int height = 320;
    int dpi = 96;
    int depth = 16;
    int zoom = 2;  // sdl: host pixels per device pixel
};

// Reads screen_width, screen_height, screen_dpi, screen_depth and
// display_zoom (VOXTREL_ZOOM overrides it) from the device profile.
DisplayConfig display_config_from_profile();

class Display {
public:
    explicit Display(const DisplayConfig& config);
    virtual ~Display() = default;
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    virtual std::string backend() const = 0;
    const DisplayConfig& config() const { return config_; }

    // The framebuffer. Lock screen_mutex() while reading it from another
    // thread than the one that draws.
    const std::shared_ptr<gdi::Surface>& screen() const { return screen_; }
    std::mutex& screen_mutex() { return screen_mutex_; }

    // Shows the framebuffer (after a paint); headless keeps it in memory.
    void present() {
        ++presents_;
        show();
    }
    // How often present was called: lets tests see that a repaint reached the screen.
    unsigned long presents() const { return presents_; }

    // Input: the backend's own events and injected ones, in order.
    void post_event(const InputEvent& event);
    bool poll_event(InputEvent& event);
    // Waits up to timeout for an event; true when one is queued.
    bool wait_event(std::chrono::milliseconds timeout);
    // Called (on the posting thread) after each post_event: the window
    // system wakes the thread that turns events into input messages.
    void set_event_listener(std::function<void()> listener);
    // True when events come from the host and must be pumped by polling
    // (the sdl window); injected events always reach the listener.
    virtual bool polls_host_events() const { return false; }

    // The system cursor shown (IDC_* number, 0 for none). A handheld shows
    // no pointer, only the wait indicator for IDC_WAIT and IDC_APPSTARTING.
    void set_cursor(int cursor_id);
    int cursor() const { return cursor_id_; }
    bool wait_indicator_shown() const;

    // An "off" screen shows black; drawing goes on into the framebuffer.
    // The state is the device's, not the process's: it is kept in
    // <device>/.device/display_power ("on" or "off"; none is on), so that a
    // program switching it reaches the screen the device shell shows and
    // devicectl status.
    void set_power(bool on);
    bool powered() const;

    // PNG of what the screen shows now.
    bool save_screenshot(const std::filesystem::path& file);

    // A new screen size or dpi (rotation): a fresh black framebuffer of the
    // new size. Call on the thread that draws; the backend follows.
    void reconfigure(const DisplayConfig& config);

protected:
    virtual void show() {}
    // Backends that receive host events put them into the queue here.
    virtual void pump_events() {}
    virtual void cursor_changed() {}
    virtual void power_changed() {}
    virtual void size_changed() {}

private:
    DisplayConfig config_;
    std::shared_ptr<gdi::Surface> screen_;
    std::mutex screen_mutex_;
    std::mutex queue_mutex_;
    std::condition_variable queue_ready_;
    std::deque<InputEvent> queue_;
    std::function<void()> listener_;
    int cursor_id_ = 0;
    std::atomic<unsigned long> presents_{0};
    bool powered_ = true;
};

// Which display a process opens. One process of the device shows the
// screen (the device shell, or a program running without one): it opens the
// profile's backend. Every other process draws its windows into a headless
// framebuffer of its own, whose pictures the device shell composes.
enum class DisplayRole { device_screen, client };
// Takes effect for the next display opened (after shutdown_display).
void set_display_role(DisplayRole role);
DisplayRole display_role();

// The process's display, made on first use from the device profile. An
// "sdl" display that cannot open a window falls back to headless.
Display& display();
// The display when one is open, else null; never opens one (a window must
// be opened by the thread that will pump its events).
Display* display_if_open();
// SetCursor's way to the screen: the open display shows the cursor at
// once, one opened later starts with it.
void show_system_cursor(int cursor_id);
// Drops the display so that the next display() reads the profile again
// (tests that change devices). DCs still open keep the old framebuffer.
void shutdown_display();
// Makes a display of the named backend; null for an unknown name or a
// backend that cannot start.
std::unique_ptr<Display> make_display(const std::string& backend, const DisplayConfig& config);

}  // namespace ce
