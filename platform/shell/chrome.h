// What the shell's menu bar, popup menus and message boxes share: sizes by
// the screen's dpi, their fonts and colours, the device's shell log, and
// the description of the open menus that devicectl reads.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/window/message_queue.h"

#include <string>

namespace ce::shell {

// Device pixels per 96-dpi pixel (1 at 96 and 131 dpi, 2 at 192).
int chrome_scale();
int screen_width();
int screen_height();
bool on_smartphone();
// The height of the shell's bars on this screen (the work-area rule).
int bar_height();

// A font of the shell, `pixels` high at 96 dpi; freed with the object.
class ChromeFont {
public:
    ChromeFont(int pixels, bool bold);
    ~ChromeFont();
    ChromeFont(const ChromeFont&) = delete;
    ChromeFont& operator=(const ChromeFont&) = delete;
    HFONT get() const { return font_; }

private:
    HFONT font_;
};

void fill(HDC dc, const RECT& r, COLORREF colour);
void frame(HDC dc, const RECT& r, COLORREF colour, int width = 1);
// Draws text with the font selected for the call only.
void draw_text(HDC dc, const std::u16string& text, RECT r, UINT format, HFONT font, COLORREF colour);
SIZE text_size(HDC dc, const std::u16string& text, HFONT font);

inline constexpr COLORREF bar_colour = RGB(0x1E, 0x3A, 0x66);
inline constexpr COLORREF bar_light = RGB(0x5C, 0x80, 0xB8);
inline constexpr COLORREF highlight_colour = RGB(0x1E, 0x5A, 0xC8);
inline constexpr COLORREF grayed_colour = RGB(0x9A, 0x9A, 0x9A);

// Appends one line to <state>/shell.log; control characters are written as
// \xNN so one entry stays one line.
void append_shell_log(const std::string& line);
std::string loggable(const std::u16string& text);

// Rewrites <run>/menu-<pid>.txt from the open menu bars and popups of this
// process (removed when there are none).
void publish_menu_state();
std::string describe_menu_bars();   // menu_bar.cpp
std::string describe_open_popup();  // popup_menu.cpp

// The shell sees keys before the window they are dispatched to: true when
// the menu bar took this one (soft keys, an overridden Back key).
bool take_dispatched_key(const MSG& msg);

}  // namespace ce::shell
