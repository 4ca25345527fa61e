// Tap and hold: a program that got WM_LBUTTONDOWN asks whether the stylus
// stays there. The answer comes from the calling thread's own input: the
// stylus lifted, or moved farther than a few pixels, before the hold time
// is up means no gesture, and those messages stay queued for the program.
// While the stylus is held a ring of red dots fills around the point
// (unless SHRG_NOANIMATION); the window repaints that place afterwards.
#pragma once

#include "platform/kernel/types.h"

namespace ce {

struct SHRGINFO {
    DWORD cbSize;
    HWND hwndClient;
    POINT ptDown;  // client coordinates of hwndClient
    DWORD dwFlags;
};

constexpr DWORD SHRG_RETURNCMD = 0x00000001;
constexpr DWORD SHRG_NOTIFYPARENT = 0x00000002;
constexpr DWORD SHRG_LONGDELAY = 0x00000008;
constexpr DWORD SHRG_NOANIMATION = 0x00000010;
constexpr DWORD GN_CONTEXTMENU = 1000;

// Hold times in milliseconds: the usual one and SHRG_LONGDELAY's.
constexpr DWORD gesture_hold_ms = 500;
constexpr DWORD gesture_long_hold_ms = 1000;

// GN_CONTEXTMENU when the stylus stayed down, else 0 (also for a bad
// record or a window that is not one of the calling thread's).
DWORD SHRecognizeGesture(SHRGINFO* info);

}  // namespace ce
