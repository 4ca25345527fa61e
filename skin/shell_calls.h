// The few shell services the form layer asks of the platform: the system
// message box, the title bar's OK button, the input panel, tap-and-hold,
// the held state of a key and the result of a text composition. Kept in
// one place so the forms do not care which part of the platform offers
// each one.
#pragma once

#include "platform/kernel/types.h"

#include <string>

namespace skin {

// A system box with an OK button, owned by owner; returns when answered.
void show_ok_box(ce::HWND owner, const std::u16string& text, const std::u16string& caption);

// Shows or hides the title bar's OK button for the window.
void show_title_ok_button(ce::HWND hwnd, bool show);

// Asks for the input panel up or down while the window is in front.
void prefer_input_panel(ce::HWND hwnd, bool up);

// Whether the input panel is shown; when it is, visible is the desktop
// rectangle it leaves free.
bool input_panel_shown(ce::RECT& visible);

// Whether holding the stylus at point (client coordinates) made the
// shell's context gesture.
bool recognize_context_gesture(ce::HWND hwnd, ce::POINT point);

// Whether the virtual key is held down now.
bool key_is_held(unsigned virtual_key);

// Sets the command, state and text of one button of a menu bar.
void set_bar_button(ce::HWND bar, int command, const std::u16string& text, ce::BYTE state);

// The result string of the window's current text composition.
std::u16string composition_result(ce::HWND hwnd);

}  // namespace skin
