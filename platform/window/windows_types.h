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
// Command identifiers of the standard buttons: a message box's answers, and
// the WM_COMMAND of a dialog's or the title bar's OK and Cancel.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

inline WPARAM MAKEWPARAM(int low, int high) { return WPARAM(DWORD(WORD(low)) | (DWORD(WORD(high)) << 16)); }

}  // namespace ce
