#include "skin/alpha_bitmap.h"

#include "skin/canvas.h"
#include "skin/hdc_selector.h"
#include "skin/picture_cache.h"
#include "skin/picture_drawing.h"

#include <algorithm>
#include <utility>

namespace skin {

namespace {

int power_of_two_not_below(int n) {
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

}  // namespace

void RowTable::assign(std::uint8_t* base, int width, int height, int pitch) {
    width_ = width;
    height_ = height;
    pitch_ = pitch;
    if (rows_.size() < std::size_t(std::max(height, 0))) rows_.resize(std::size_t(height));
    std::uint8_t* row = pitch < 0 ? base - std::ptrdiff_t(pitch) * (height - 1) : base;
    for (int y = 0; y < height; ++y, row += pitch) rows_[std::size_t(y)] = row;
}

AlphaBitmap::AlphaBitmap(Point size) {
    create_dib(size);
}

AlphaBitmap::~AlphaBitmap() {
    if (bitmap_) ce::DeleteObject(bitmap_);
}

AlphaBitmap::AlphaBitmap(AlphaBitmap&& other) noexcept
    : bitmap_(std::exchange(other.bitmap_, nullptr)),
      pixels_(std::exchange(other.pixels_, nullptr)),
      rows_(std::move(other.rows_)) {}

AlphaBitmap& AlphaBitmap::operator=(AlphaBitmap&& other) noexcept {
    if (this != &other) {
        if (bitmap_) ce::DeleteObject(bitmap_);
        bitmap_ = std::exchange(other.bitmap_, nullptr);
        pixels_ = std::exchange(other.pixels_, nullptr);
        rows_ = std::move(other.rows_);
    }
    return *this;
}

std::uint32_t* AlphaBitmap::create_dib(Point size) {
    if (bitmap_) ce::DeleteObject(bitmap_);
    bitmap_ = nullptr;
    pixels_ = nullptr;
    ce::BITMAPINFO info;
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = size.x;
    info.bmiHeader.biHeight = -size.y;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = ce::BI_RGB;
    void* bits = nullptr;
    bitmap_ = ce::CreateDIBSection(nullptr, &info, ce::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap_) {
        rows_.assign(nullptr, 0, 0, 0);
        return nullptr;
    }
    pixels_ = static_cast<std::uint32_t*>(bits);
    rows_.assign(static_cast<std::uint8_t*>(bits), size.x, size.y, size.x * 4);
    return pixels_;
}

AlphaBitmap AlphaBitmap::from_canvas(Canvas& canvas, Point position, Point size) {
    AlphaBitmap result(size);
    if (!result.pixels_) return result;
    {
        HDCSelector target(canvas.dc(), result.bitmap_);
        ce::BitBlt(target.dc(), 0, 0, size.x, size.y, canvas.dc(), position.x, position.y, ce::SRCCOPY);
    }
    for (int y = 0; y < size.y; ++y)
        for (std::uint32_t *p = result.rows_.row(y), *end = p + size.x; p != end; ++p) *p |= 0xFF000000u;
    return result;
}

AlphaBitmap AlphaBitmap::from_picture(const PictureRef& ref, Point size, bool round_to_powers_of_two) {
    const Point dib =
        round_to_powers_of_two ? Point{power_of_two_not_below(size.x), power_of_two_not_below(size.y)} : size;
    AlphaBitmap result(dib);
    if (result.pixels_) result.render_picture(ref, size);
    return result;
}

void AlphaBitmap::render_picture(const PictureRef& ref, Point size) {
    const Picture* picture = ref.picture();
    if (!picture || !picture->image() || !pixels_) return;
    {
        HDCSelector target(nullptr, bitmap_);
        HDCSelector image(target.dc(), picture->image());
        draw_nine_patch(BlitContext{target.dc(), image.dc(), nullptr, ce::SRCCOPY}, {0, 0}, size, ref);
    }
    const int w = std::min(size.x, width()), h = std::min(size.y, height());
    if (picture->mask()) {
        AlphaBitmap mask(size);
        if (mask.pixels_) {
            HDCSelector target(nullptr, mask.bitmap_);
            HDCSelector source(target.dc(), picture->mask());
            draw_nine_patch(BlitContext{target.dc(), source.dc(), nullptr, ce::SRCCOPY}, {0, 0}, size, ref);
        }
        for (int y = 0; y < h; ++y) {
            std::uint32_t* row = rows_.row(y);
            const std::uint32_t* alpha = mask.pixels_ ? mask.rows_.row(y) : nullptr;
            for (int x = 0; x < w; ++x) row[x] = (row[x] & 0x00FFFFFFu) | ((alpha ? alpha[x] & 0xFFu : 0xFFu) << 24);
        }
    } else {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) rows_.row(y)[x] |= 0xFF000000u;
    }
    for (int y = 0; y < height(); ++y)
        for (int x = (y < h ? w : 0); x < width(); ++x) rows_.row(y)[x] = 0;
}

void AlphaBitmap::draw(Canvas& canvas, Point position) const {
    if (!bitmap_) return;
    HDCSelector source(canvas.dc(), bitmap_);
    ce::BitBlt(canvas.dc(), position.x, position.y, width(), height(), source.dc(), 0, 0, ce::SRCCOPY);
}

std::uint8_t blend_byte(std::uint8_t source, std::uint8_t background, std::uint8_t alpha) {
    const int d = background, s = source, a = alpha;
    // An arithmetic shift is floor division by 256, for negative products too.
    return std::uint8_t((d + (((s - d) * a) >> 8)) & 0xFF);
}

void blend_alpha(AlphaBitmap& background, const AlphaBitmap& picture) {
    const int w = std::min(background.width(), picture.width());
    const int h = std::min(background.height(), picture.height());
    for (int y = 0; y < h; ++y) {
        std::uint32_t* d = background.rows().row(y);
        const std::uint32_t* s = picture.rows().row(y);
        for (int x = 0; x < w; ++x) {
            // Two bytes at a time: red and blue, then alpha and green; the
            // masks drop the borrow that crosses into the gap between lanes.
            const std::uint32_t a = s[x] >> 24;
            const std::uint32_t d_rb = d[x] & 0x00FF00FFu, s_rb = s[x] & 0x00FF00FFu;
            const std::uint32_t d_ag = (d[x] >> 8) & 0x00FF00FFu, s_ag = (s[x] >> 8) & 0x00FF00FFu;
            const std::uint32_t rb = (d_rb + ((a * (s_rb - d_rb)) >> 8)) & 0x00FF00FFu;
            const std::uint32_t ag = (d_ag + ((a * (s_ag - d_ag)) >> 8)) & 0x00FF00FFu;
            d[x] = rb | (ag << 8);
        }
    }
}

}  // namespace skin
