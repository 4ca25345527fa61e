// 32-bit top-down DIB sections for drawing pictures with an alpha channel:
// the target area is read back, the picture rendered with its opacity in
// the fourth byte, and the two blended per byte.
#pragma once

#include "platform/gdi/gdi.h"
#include "skin/geometry.h"

#include <cstdint>
#include <vector>

namespace skin {

class Canvas;
class PictureRef;

// Row addresses of a pixel block; a negative pitch puts row 0 last in memory.
class RowTable {
public:
    void assign(std::uint8_t* base, int width, int height, int pitch);
    std::uint32_t* row(int y) const { return reinterpret_cast<std::uint32_t*>(rows_[std::size_t(y)]); }
    int width() const { return width_; }
    int height() const { return height_; }
    int pitch() const { return pitch_; }
    std::size_t capacity() const { return rows_.size(); }

private:
    std::vector<std::uint8_t*> rows_;  // grown to the row count, never shrunk
    int width_ = 0, height_ = 0, pitch_ = 0;
};

class AlphaBitmap {
public:
    AlphaBitmap() = default;
    explicit AlphaBitmap(Point size);
    ~AlphaBitmap();
    AlphaBitmap(AlphaBitmap&& other) noexcept;
    AlphaBitmap& operator=(AlphaBitmap&& other) noexcept;
    AlphaBitmap(const AlphaBitmap&) = delete;
    AlphaBitmap& operator=(const AlphaBitmap&) = delete;

    // Replaces the section with a new one of size; its pixels, or null.
    std::uint32_t* create_dib(Point size);

    // The canvas area (position, size), every alpha byte 255.
    static AlphaBitmap from_canvas(Canvas& canvas, Point position, Point size);
    // The picture rendered into size (each side rounded up to a power of two
    // when asked; the padding is 0), its alpha from the mask's blue, or 255.
    static AlphaBitmap from_picture(const PictureRef& ref, Point size, bool round_to_powers_of_two);
    void render_picture(const PictureRef& ref, Point size);

    // Copies the whole section to the canvas at position.
    void draw(Canvas& canvas, Point position) const;

    ce::HBITMAP bitmap() const { return bitmap_; }
    std::uint32_t* pixels() const { return pixels_; }
    const RowTable& rows() const { return rows_; }
    int width() const { return rows_.width(); }
    int height() const { return rows_.height(); }
    // Pixel (x, y) as 0xAARRGGBB.
    std::uint32_t pixel(int x, int y) const { return rows_.row(y)[x]; }

private:
    ce::HBITMAP bitmap_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
    RowTable rows_;
};

// One byte of the blend: d + floor((s - d) * a / 256), modulo 256.
std::uint8_t blend_byte(std::uint8_t source, std::uint8_t background, std::uint8_t alpha);
// Blends every pixel of picture onto background, each of the four bytes by
// blend_byte with the picture pixel's alpha; the sizes must agree.
void blend_alpha(AlphaBitmap& background, const AlphaBitmap& picture);

}  // namespace skin
