// The recorder's and player's view of their thread's message queue. Kept
// apart from the rest of the audio code because the window system's handle
// types and the file layer's are declared differently for now (HWND), so no
// source may see both; this pair sees only the window system's.
#pragma once

#include <cstdint>

namespace audio {

struct ThreadMessage {
    unsigned message = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
};

// Message numbers the audio threads handle.
unsigned wm_user();

// Non-blocking look at the calling thread's queue, in [min, max] (0, 0: all).
bool peek_thread_message(ThreadMessage& msg, unsigned min, unsigned max, bool remove);
// Blocks for the next message; false for WM_QUIT or an error.
bool get_thread_message(ThreadMessage& msg);
bool post_thread_message(std::uint32_t thread_id, unsigned message);

// A timer of the calling thread, which then gets wm_timer() with the id as
// wparam every ms milliseconds until it is stopped; 0 when none was made.
unsigned wm_timer();
std::uintptr_t start_thread_timer(unsigned ms);
void stop_thread_timer(std::uintptr_t id);

}  // namespace audio
