// Icons of the shell's file information (SHGetFileInfo's small icons):
// the folder, the generic document and a program icon whose title colour
// follows the program's index, so different programs look different.
#pragma once

#include "platform/gdi/gdi.h"

namespace ce {

inline constexpr UINT DI_MASK = 0x0001;
inline constexpr UINT DI_IMAGE = 0x0002;
inline constexpr UINT DI_NORMAL = 0x0003;
inline constexpr UINT DI_COMPAT = 0x0004;
inline constexpr UINT DI_DEFAULTSIZE = 0x0008;

// The icon's own size: a small icon, 16 pixels at 96 dpi, scaled by the
// screen's dpi. width/height 0 take it (DI_DEFAULTSIZE: the large size,
// twice that). DI_MASK alone draws the shape in black, DI_IMAGE alone the
// colours without transparency (the background of the square in white);
// the normal drawing leaves the pixels around the shape as they were.
// step and flicker_brush are accepted and ignored. False for a handle that
// is no icon or a bad DC.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker_brush, UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

}  // namespace ce
