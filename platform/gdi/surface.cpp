#include "platform/gdi/surface.h"

#include <algorithm>

namespace ce::gdi {

Surface::Surface(int width, int height, int bits_per_pixel, bool bottom_up)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bits_(bits_per_pixel == 16 ? 16 : 32),
      bottom_up_(bottom_up),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u) {}

std::uint32_t Surface::fit(std::uint32_t value) const {
    if (bits_ != 16) return value;
    // RGB565 with the high bits repeated into the low ones, so white stays
    // 0xFFFFFF and black 0 (masks rely on both being exact).
    std::uint32_t r = (value >> 19) & 0x1F, g = (value >> 10) & 0x3F, b = (value >> 3) & 0x1F;
    r = (r << 3) | (r >> 2);
    g = (g << 2) | (g >> 4);
    b = (b << 3) | (b >> 2);
    return (r << 16) | (g << 8) | b;
}

void Surface::fill(std::uint32_t value) {
    std::fill(pixels_.begin(), pixels_.end(), fit(value));
}

}  // namespace ce::gdi
