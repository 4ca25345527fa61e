#include "skin/shell_calls.h"

#include "foundation/log.h"

namespace skin {

void show_ok_box(ce::HWND, const std::u16string& text, const std::u16string& caption) {
    get_log() << u"MessageBox " << caption << u": " << text;
}

void show_title_ok_button(ce::HWND, bool) {}

void prefer_input_panel(ce::HWND, bool) {}

bool input_panel_shown(ce::RECT&) { return false; }

bool recognize_context_gesture(ce::HWND, ce::POINT) { return false; }

bool key_is_held(unsigned) { return false; }

std::u16string composition_result(ce::HWND) { return {}; }

}  // namespace skin
