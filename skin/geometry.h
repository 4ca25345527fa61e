// Points, sizes and colours as the drawing code of the skin passes them.
// A size is a point (width, height); rectangles are min to max, max
// exclusive.
#pragma once

#include "platform/kernel/types.h"
#include "skin/skin_file.h"

namespace skin {

using Point = SkinPoint;
using Color = SkinColor;

inline constexpr Point operator+(Point a, Point b) {
    return {a.x + b.x, a.y + b.y};
}
inline constexpr Point operator-(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}
inline constexpr Point operator*(Point a, int k) {
    return {a.x * k, a.y * k};
}

// The platform colour of a skin colour: red, green and blue; alpha is
// not a platform colour.
inline constexpr ce::COLORREF colorref(Color c) {
    return ce::COLORREF(c.red) | ce::COLORREF(c.green) << 8 | ce::COLORREF(c.blue) << 16;
}

}  // namespace skin
