// The platform's "edit" window class, available in every process without
// registering it: a single-line field (ES_AUTOHSCROLL scrolls it sideways)
// or, with ES_MULTILINE, a wrapping text box where Enter adds a line. The
// text is the window's title, so GetWindowText reads it. Typed characters
// and input-method results insert at the caret; Backspace, Delete, the
// arrows, Home and End edit and move (Shift extends the selection, Ctrl
// moves by words); Ctrl+C, Ctrl+X, Ctrl+V and Ctrl+A use the device's
// clipboard; a tap places the caret, a drag selects, a double tap selects
// a word. The parent hears EN_SETFOCUS, EN_KILLFOCUS, EN_CHANGE and
// EN_MAXTEXT through WM_COMMAND (control id, code; the edit's handle).
#pragma once

#include "platform/window/window.h"

namespace ce {

inline constexpr const char16_t* edit_class_name = u"edit";

// Edit styles.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

constexpr DWORD WS_EX_LEFT = 0x00000000;

// Messages every window may get, and the edit's own.
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;     // wParam line (-1: the caret's); its first character
constexpr UINT EM_LINEFROMCHAR = 0x00C9;  // wParam position (-1: the caret's); its line
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;

// Notifications (high word of WM_COMMAND's wParam).
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_MAXTEXT = 0x0501;

// The longest text EM_LIMITTEXT 0 allows (also the starting limit).
constexpr DWORD edit_max_text = 0x7FFFFFFE;
// The caret's blink: this long on, this long off.
constexpr UINT edit_caret_blink_ms = 500;

// The class procedure (for subclassing programs and tests).
LRESULT edit_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

namespace detail {
// Registers the class in this process; true when it exists afterwards.
bool register_edit_class();
}  // namespace detail

}  // namespace ce
