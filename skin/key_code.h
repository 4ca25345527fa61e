// The framework's own key codes, their names (the log and the buttons'
// "Bind" property spell them exactly so) and the platform's virtual keys
// translated to them.
#pragma once

#include "foundation/log.h"

#include <cstdint>
#include <string>

namespace skin {

// A signed 32-bit code; the names below are the ones the table gives.
enum KeyCode : int32_t {
    KEY_NONE = 0,
    KEY_SHIFT = 1,
    KEY_CTRL = 2,
    KEY_ALT = 3,
    KEY_LEFT = 4,
    KEY_RIGHT = 5,
    KEY_UP = 6,
    KEY_DOWN = 7,
    KEY_ESC = 8,
    KEY_ENTER = 9,
    KEY_SPACE = 10,
    KEY_BACKSPACE = 11,
    KEY_DEL = 12,
    KEY_INSERT = 13,
    KEY_HOME = 14,
    KEY_END = 15,
    KEY_PAGE_DOWN = 16,
    KEY_PAGE_UP = 17,
    KEY_TAB = 18,
    KEY_CONTEXT_MENU = 19,
    KEY_A = 20,  // to KEY_A + 25, 'Z'
    KEY_0 = 46,  // to KEY_0 + 9, '9'
    KEY_STAR = 56,
    KEY_POUND = 57,
    KEY_CALL_MAKE = 58,
    KEY_CALL_END = 59,
    KEY_SLIDE = 60,
    KEY_SOFT_LEFT = 61,
    KEY_SOFT_RIGHT = 62,
    KEY_VOLUME_UP = 63,
    KEY_VOLUME_DOWN = 64,
    KEY_PLUS = 65,
    KEY_MINUS = 66,
    KEY_DOT = 67,
    KEY_SLASH = 68,
};

struct KeyName {
    KeyCode code;
    const char16_t* name;  // null in the end row
};

// The 69 named rows in their table order (56 to 59 are not in numeric
// order), then the end row {KEY_NONE, nullptr}.
extern const KeyName key_names[70];

// The name of the first row with the code, walking the rows up to the end
// row; null for a code that has none.
const char16_t* key_name(KeyCode code);
// The code of an exact, case-sensitive name; KEY_NONE when no row has it.
KeyCode key_from_name(const std::u16string& name);

// A platform virtual key as a key code; KEY_NONE for the keys the
// framework does not know. No virtual key gives Esc or SLIDE.
KeyCode map_virtual_key(unsigned virtual_key);

}  // namespace skin

// Writes the key's name; a code without a row writes nothing.
LogStream& operator<<(LogStream& log, skin::KeyCode key);
