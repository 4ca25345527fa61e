// What the window system offers the platform's layers built over it (the
// shell's menus, bars and message boxes) beyond the handheld's own calls:
// the device's window table as read, the key filter ahead of DispatchMessage,
// the process's listener for other processes' messages, and the names the
// window system compares. Everything else of the window system's state is
// in window_internal.h, private to platform/window.
#pragma once

#include "platform/kernel/types.h"
#include "platform/window/message_queue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ce::detail {

// An entry of the device's window table (window_table.cpp).
struct TableEntry {
    HWND hwnd = nullptr;
    std::uint32_t pid = 0;
    HWND owner = nullptr;
    bool visible = false;
    std::uint64_t z = 0;
    std::u16string class_name;
    std::u16string title;
    RECT rect{};  // on the screen
    bool done_button = false;
};
std::vector<TableEntry> read_window_table();  // top first
bool process_is_alive(std::uint32_t pid, std::uint64_t start_time);
std::uint64_t process_start_time(std::uint32_t pid);

// Whether the handle names a window of this process.
bool is_local_window(HWND hwnd);
// The parent of a child window of this process; null for a top-level window
// or a handle that names none here.
HWND local_parent(HWND hwnd);

// Other processes reach this process's windows through its listener
// (remote_messages.cpp), started with its first top-level window.
void ensure_message_listener();

// The shell sees keys before DispatchMessage hands them to their window;
// a filter that answers true has taken the key (message_queue.cpp).
using DispatchFilter = bool (*)(const MSG& msg);
void set_dispatch_filter(DispatchFilter filter);

// Class names compare without regard to ASCII case.
bool equal_no_case(const std::u16string& a, const std::u16string& b);

}  // namespace ce::detail
