// The launcher's splash: "%app_path%/splash.bmp" centred in a pop-up window
// of the class "VoxtrelCommands", closed after 20 s or at the first check
// (every second) that finds the recorder's form window. Destroying it ends
// the thread's message loop.
#pragma once

#include "platform/kernel/types.h"

namespace launcher {

inline constexpr char16_t splash_class_name[] = u"VoxtrelCommands";
inline constexpr char16_t splash_title[] = u"Voxtrel";
inline constexpr char16_t splash_picture_path[] = u"%app_path%/splash.bmp";
// The class of the window the recorder's forms live in.
inline constexpr char16_t main_window_class[] = u"PellardClass_Voxtrel";

inline constexpr ce::UINT_PTR splash_timeout_timer = 1;
inline constexpr ce::UINT splash_timeout_ms = 20000;
inline constexpr ce::UINT_PTR splash_check_timer = 2;
inline constexpr ce::UINT splash_check_ms = 1000;

// False when the class cannot be registered or the window not made: the
// launcher then goes on without a splash. Without the picture the window
// is 0 x 0, and waits all the same.
bool show_splash(ce::HINSTANCE instance, int show_state);

ce::LRESULT splash_window_proc(ce::HWND hwnd, ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam);

}  // namespace launcher
