// The input method: a composition finished elsewhere (the shell's
// `devicectl compose TEXT`) reaches the focus window as WM_IME_COMPOSITION
// with GCS_RESULTSTR, and the window reads the text through its input
// context while it handles that message. One context serves the process.
#pragma once

#include "platform/window/message_queue.h"

#include <string>

namespace ce {

struct HIMC__;
using HIMC = HIMC__*;

constexpr DWORD GCS_COMPSTR = 0x0008;
constexpr DWORD GCS_RESULTSTR = 0x0800;
constexpr LONG IMM_ERROR_NODATA = -1;
constexpr LONG IMM_ERROR_GENERAL = -2;

// Null for a window that is not one of this process.
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC context);
// GCS_RESULTSTR: the last result in bytes (UTF-16, no terminator); with a
// zero buffer size only the byte count. Copies at most buffer_bytes.
// GCS_COMPSTR: 0, no composition is ever in progress here.
LONG ImmGetCompositionStringW(HIMC context, DWORD index, void* buffer, DWORD buffer_bytes);

// Hands a composition result to the focus window of the process that has
// the device's foreground window (else of the process that shows the
// screen). False when no such process answers.
bool compose_on_device(const std::u16string& text);

namespace detail {
// In this process: the focus window of hint's thread (hint null or gone:
// of the topmost visible top-level window) gets the result as input,
// behind the input the display gave before. From another thread the call
// returns once the window took it from its queue; on the window's own
// thread at once (the caller's loop delivers it). False when there is no
// such window or it takes no input.
bool deliver_composition(HWND hint, const std::u16string& text);
// The window's thread took the next WM_IME_COMPOSITION from its input:
// its result is what ImmGetCompositionStringW reads from now on.
void composition_taken();
// The same, asked of another process of the device (remote_messages.cpp).
bool send_composition(DWORD process, HWND hint, const std::u16string& text);
}  // namespace detail

}  // namespace ce
