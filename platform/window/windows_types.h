// The handheld's basic types for the window system. The aliases repeat the
// ones of platform/wave/mmsystem.h exactly (a repeated alias of the same type
// is legal), so both headers can be included together.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ce {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using BOOL = int;
using LONG = std::int32_t;
using ATOM = WORD;
using DWORD_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HANDLE = void*;

// A window handle names one window on the whole device: the owning process id
// in the high 32 bits, a per-process serial number in the low 32 bits.
struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HMENU__;
using HMENU = HMENU__*;
struct HICON__;
using HICON = HICON__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HDC__;
using HDC = HDC__*;

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

inline WORD LOWORD(DWORD_PTR v) { return WORD(v & 0xFFFF); }
inline WORD HIWORD(DWORD_PTR v) { return WORD((v >> 16) & 0xFFFF); }
inline LPARAM MAKELPARAM(int low, int high) {
    return LPARAM(DWORD((WORD(low)) | (DWORD(WORD(high)) << 16)));
}

}  // namespace ce
