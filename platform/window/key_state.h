// Which keys are held, as the input messages the process took from its
// queues say: a WM_KEYDOWN taken (GetMessage, or PeekMessage with
// PM_REMOVE) marks its key down, the WM_KEYUP marks it up. So a program
// handling a key message sees the modifiers as they were when that key
// came, however far its display's events have run ahead.
#pragma once

#include "platform/window/message_queue.h"

namespace ce {

// High bit set (negative) while the key is down; low bit toggles with each press.
std::int16_t GetKeyState(int vk);
// The same state; the handheld keeps no other for the keypad.
std::int16_t GetAsyncKeyState(int vk);

namespace detail {
// Called for every input message taken from a queue (also tells the input
// method which composition a window is handling).
void note_input_taken(const MSG& msg);
}  // namespace detail

}  // namespace ce
