// Shared state of the window system's own files; nothing outside
// platform/window includes this (window_system.h is what the layers over
// the window system use).
#pragma once

#include "platform/display/display.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ce::detail {

struct ThreadQueue;

// A message sent to a window of another thread, waiting to be handled there.
struct SentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> waiter;  // woken when done
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT interval;
    DWORD due;
    TIMERPROC proc;
};

struct ThreadQueue {
    DWORD thread_id = 0;
    std::mutex m;
    std::condition_variable cv;
    std::uint64_t generation = 0;  // bumped on every change; waiters compare it
    bool alive = true;
    bool adopted = false;  // its thread has used it (made before, by a poster)
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::deque<MSG> posted;
    std::deque<MSG> input;
    bool quit = false;
    int quit_code = 0;
    std::vector<Timer> timers;
    // Focus, capture and activation are per thread, like the queue.
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND active = nullptr;

    void changed() {  // call with m held
        ++generation;
        cv.notify_all();
    }
};

struct WindowClass {
    std::u16string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    int window_extra = 0;
    int windows = 0;  // live windows of the class
};

struct Window {
    HWND handle = nullptr;
    DWORD thread_id = 0;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    HWND parent = nullptr;  // WS_CHILD windows
    HWND owner = nullptr;   // top-level owned windows
    std::u16string title;
    RECT rect{};  // screen for top-level windows, parent's client for children
    HINSTANCE instance = nullptr;
    HMENU menu = nullptr;
    LONG_PTR user_data = 0;
    std::vector<LONG_PTR> extra;
    bool invalid = false;
    bool erase = false;
    RECT invalid_rect{};
    bool destroying = false;
    std::uint64_t z = 0;       // creation or last bring-to-front, for enumeration
    bool done_button = false;  // the shell's title bar shows OK for it (SHDoneButton)

    bool top_level() const { return !(style & WS_CHILD); }
};

// The calling thread's queue, made on first use.
std::shared_ptr<ThreadQueue> current_queue();
// The queue of a thread of this process; made when the thread is alive but
// has not used its queue yet; null for no such thread.
std::shared_ptr<ThreadQueue> queue_of_thread(DWORD thread_id);
void wake_all_queues();

// Windows of this process. The lock guards every Window; never call a
// window procedure while holding it.
std::mutex& windows_mutex();
std::shared_ptr<Window> find_window(HWND hwnd);  // locks
Window* find_window_locked(HWND hwnd);           // windows_mutex() held
std::vector<std::shared_ptr<Window>> all_windows();
std::vector<std::shared_ptr<Window>> all_windows_locked();  // windows_mutex() held
bool is_local_handle(HWND hwnd);
DWORD handle_process(HWND hwnd);
bool is_descendant_or_self(HWND hwnd, HWND ancestor);  // windows_mutex() held
bool effectively_visible_locked(const Window& w);
RECT screen_rect_locked(const Window& w);  // where the window lies on the screen
// The first visible invalid window of a thread that passes the filter.
HWND window_needing_paint(DWORD thread_id, HWND filter);

// Calls the window's procedure on this thread (the caller is its thread).
LRESULT call_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Runs a sent message on another thread of this process and waits for it.
LRESULT send_to_thread(const std::shared_ptr<ThreadQueue>& target, HWND hwnd, UINT message, WPARAM wparam,
                       LPARAM lparam);
// Handles messages other threads sent to the calling thread; true if any.
bool handle_sent_messages(const std::shared_ptr<ThreadQueue>& me);
void remove_window_messages(HWND hwnd, DWORD thread_id);

// The device's window table (window_table.cpp).
void publish_window(const Window& w);  // windows_mutex() not held
// Publishes the window's entry again after a change (a no-op for children).
void republish_window(HWND hwnd);
void unpublish_window(HWND hwnd);
std::optional<TableEntry> read_table_entry(HWND hwnd);
std::uint64_t next_z();

// The device's run folder for reading and connecting: unlike
// device_run_dir() it never makes the folder, so a program (the shell
// above all) that outlives its device does not bring it back.
std::filesystem::path run_dir_path();

// Other processes (remote_messages.cpp).
LRESULT send_remote(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool* ok);
bool post_remote(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Asks the process of `hwnd` to make it its active window (no waiting).
bool activate_remote(HWND hwnd);
// The device shell's side: events for a program's windows (each naming its
// top-level window), a program's request to the shell, and the news that the
// screen changed size. False when the process does not answer.
bool route_to_process(std::uint32_t pid, const std::vector<InputEvent>& events);
bool request_shell_process(std::uint32_t pid, const std::string& text, LRESULT* result);
bool tell_screen_changed(std::uint32_t pid);
// Whether a thread of the process holds the stylus capture (a popup menu
// waiting for a tap anywhere, a control being dragged).
bool holds_capture(std::uint32_t pid);
// The shell answers requests with this (set by the shell alone).
void set_shell_request_handler(std::function<LRESULT(const std::string&)> handler);
// Handled by call_window_proc itself on the window's thread, never seen by
// a window procedure: the activation asked for by another process.
constexpr UINT internal_activate_message = 0x00010001;
// Likewise: wParam points to a std::function<void()> run on the window's
// thread (sent, so the caller's function outlives the call).
constexpr UINT internal_run_message = 0x00010002;

// The platform's own window classes (system_classes.cpp): registers the one
// of that name in this process; false when there is none of that name.
bool register_system_class(const std::u16string& name);

// The screen (screen.cpp). The input thread's get/peek turns the display's
// events into input messages; a display with host events is polled.
void pump_display_input();
bool input_thread_polls();
// After a window was shown, hidden, moved, sized or destroyed: what lay
// under its old place (screen coordinates) paints again; the screen is
// composed anew.
void screen_area_changed(HWND hwnd, const RECT& old_screen_rect, bool was_visible);
void forget_window_picture(HWND hwnd);
// The window table changed (a window shown, hidden, moved, retitled, raised
// or gone): the device shell composes the screen anew.
void screen_table_changed();
// The screen changed size: this process's framebuffer follows on its input
// thread, before it takes its next message.
void local_screen_changed();
// In the device shell: what composes the device's screen; the window
// system calls it where it would compose this process's own windows.
void set_device_composer(std::function<void()> composer);
// In the device shell: brings the screen up to date before a screenshot is read.
void set_screenshot_hook(std::function<void()> hook);
// The character TranslateMessage makes of a key, 0 for none.
char16_t key_character(WPARAM vk);

// Held while a class's fields or the list of classes change.
std::mutex& classes_mutex();
// A registered class by name (without regard to case); the platform's own
// classes exist in every process from their first use.
std::shared_ptr<WindowClass> find_class(const std::u16string& name);

std::u16string text_or_empty(const char16_t* s);
// Copies at most max_count - 1 characters and a zero; the count copied.
int copy_text(const std::u16string& text, char16_t* buffer, int max_count);
// The window, or null with ERROR_INVALID_WINDOW_HANDLE: only the window's
// own thread may change what its procedure sees.
std::shared_ptr<Window> own_window(HWND hwnd);

}  // namespace ce::detail
