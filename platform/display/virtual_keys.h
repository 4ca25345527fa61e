// Virtual-key codes of the handheld that the display backends produce.
#pragma once

namespace ce {

inline constexpr unsigned VK_BACK = 0x08;
inline constexpr unsigned VK_TAB = 0x09;
inline constexpr unsigned VK_RETURN = 0x0D;
inline constexpr unsigned VK_SHIFT = 0x10;
inline constexpr unsigned VK_CONTROL = 0x11;
inline constexpr unsigned VK_MENU = 0x12;
inline constexpr unsigned VK_ESCAPE = 0x1B;
inline constexpr unsigned VK_SPACE = 0x20;
inline constexpr unsigned VK_PRIOR = 0x21;
inline constexpr unsigned VK_NEXT = 0x22;
inline constexpr unsigned VK_END = 0x23;
inline constexpr unsigned VK_HOME = 0x24;
inline constexpr unsigned VK_LEFT = 0x25;
inline constexpr unsigned VK_UP = 0x26;
inline constexpr unsigned VK_RIGHT = 0x27;
inline constexpr unsigned VK_DOWN = 0x28;
inline constexpr unsigned VK_INSERT = 0x2D;
inline constexpr unsigned VK_DELETE = 0x2E;
inline constexpr unsigned VK_MULTIPLY = 0x6A;
inline constexpr unsigned VK_ADD = 0x6B;
inline constexpr unsigned VK_SUBTRACT = 0x6D;
inline constexpr unsigned VK_DECIMAL = 0x6E;
inline constexpr unsigned VK_DIVIDE = 0x6F;
inline constexpr unsigned VK_F1 = 0x70;
inline constexpr unsigned VK_F2 = 0x71;
inline constexpr unsigned VK_F3 = 0x72;
inline constexpr unsigned VK_F4 = 0x73;
inline constexpr unsigned VK_F6 = 0x75;
inline constexpr unsigned VK_F7 = 0x76;
inline constexpr unsigned VK_F8 = 0x77;
inline constexpr unsigned VK_F9 = 0x78;
inline constexpr unsigned VK_F10 = 0x79;
inline constexpr unsigned VK_APPS = 0x5D;
inline constexpr unsigned VK_APP1 = 0xC1;
inline constexpr unsigned VK_APP2 = 0xC2;
inline constexpr unsigned VK_APP3 = 0xC3;
inline constexpr unsigned VK_APP4 = 0xC4;
inline constexpr unsigned VK_APP5 = 0xC5;
inline constexpr unsigned VK_APP6 = 0xC6;

// The phone keypad's names for some of them.
inline constexpr unsigned VK_TSOFT1 = VK_F1;
inline constexpr unsigned VK_TSOFT2 = VK_F2;
inline constexpr unsigned VK_TTALK = VK_F3;
inline constexpr unsigned VK_TEND = VK_F4;
inline constexpr unsigned VK_TVOLUMEUP = VK_F6;
inline constexpr unsigned VK_TVOLUMEDOWN = VK_F7;
inline constexpr unsigned VK_TSTAR = VK_F8;
inline constexpr unsigned VK_TPOUND = VK_F9;
inline constexpr unsigned VK_TRECORD = VK_F10;

}  // namespace ce
