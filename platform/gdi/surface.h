// A pixel surface: the memory behind bitmaps, DIB sections and the screen.
// Pixels are 32-bit words 0xXXRRGGBB (bytes blue, green, red, X in memory),
// the layout of a 32-bit DIB section. A 16-bit surface keeps the same words
// but stores every colour as the nearest RGB565 value, so drawing on an
// emulated 16-bit screen loses precision as the handheld does.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>
#include <vector>

namespace ce::gdi {

class Surface {
public:
    // Zero-filled. bits_per_pixel is 16 or 32; other depths are kept as 32.
    Surface(int width, int height, int bits_per_pixel, bool bottom_up = false);

    int width() const { return width_; }
    int height() const { return height_; }
    int bits_per_pixel() const { return bits_; }
    bool bottom_up() const { return bottom_up_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Row y of the picture (0 = top), whatever the memory order.
    std::uint32_t* row(int y) { return pixels_.data() + memory_row(y) * static_cast<std::size_t>(width_); }
    const std::uint32_t* row(int y) const { return pixels_.data() + memory_row(y) * static_cast<std::size_t>(width_); }
    // First word in memory: what a DIB section hands out as its bits.
    std::uint32_t* memory() { return pixels_.data(); }
    const std::uint32_t* memory() const { return pixels_.data(); }

    std::uint32_t pixel(int x, int y) const { return row(y)[x]; }
    void store(int x, int y, std::uint32_t value) { row(y)[x] = fit(value); }
    // The value as this surface can hold it.
    std::uint32_t fit(std::uint32_t value) const;
    void fill(std::uint32_t value);

private:
    std::size_t memory_row(int y) const { return static_cast<std::size_t>(bottom_up_ ? height_ - 1 - y : y); }

    int width_;
    int height_;
    int bits_;
    bool bottom_up_;
    std::vector<std::uint32_t> pixels_;
};

// COLORREF 0x00BBGGRR <-> surface word 0x00RRGGBB.
inline constexpr std::uint32_t pixel_from_colorref(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline constexpr COLORREF colorref_from_pixel(std::uint32_t p) {
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

}  // namespace ce::gdi
