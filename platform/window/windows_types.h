// Word helpers of the window system; the basic types are in platform/kernel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/types.h"

namespace ce {

inline WORD LOWORD(DWORD_PTR v) { return WORD(v & 0xFFFF); }
inline WORD HIWORD(DWORD_PTR v) { return WORD((v >> 16) & 0xFFFF); }
inline LPARAM MAKELPARAM(int low, int high) {
    return LPARAM(DWORD((WORD(low)) | (DWORD(WORD(high)) << 16)));
}
inline WPARAM MAKEWPARAM(int low, int high) { return WPARAM(DWORD(WORD(low)) | (DWORD(WORD(high)) << 16)); }

}  // namespace ce
