#include "skin/picture_drawing.h"

#include "skin/alpha_bitmap.h"
#include "skin/canvas.h"
#include "skin/hdc_selector.h"
#include "skin/picture_cache.h"

#include <algorithm>

namespace skin {

void BlitContext::blit(int x, int y, int w, int h, int src_x, int src_y) const {
    if (mask) {
        ce::BitBlt(target, x, y, w, h, mask, src_x, src_y, ce::SRCPAINT);
        ce::BitBlt(target, x, y, w, h, image, src_x, src_y, ce::SRCAND);
    } else {
        ce::BitBlt(target, x, y, w, h, image, src_x, src_y, rop);
    }
}

void BlitContext::stretch_blit(int x, int y, int w, int h, int src_x, int src_y, int src_w, int src_h) const {
    if (mask) {
        ce::StretchBlt(target, x, y, w, h, mask, src_x, src_y, src_w, src_h, ce::SRCPAINT);
        ce::StretchBlt(target, x, y, w, h, image, src_x, src_y, src_w, src_h, ce::SRCAND);
    } else {
        ce::StretchBlt(target, x, y, w, h, image, src_x, src_y, src_w, src_h, rop);
    }
}

void BlitContext::stretch_part(int x, int y, int w, int h, int src_x, int src_y, int src_w, int src_h) const {
    if (w <= 0 || h <= 0 || src_w <= 0 || src_h <= 0) return;
    stretch_blit(x, y, w, h, src_x, src_y, src_w, src_h);
}

void BlitContext::tile(int x, int y, int w, int h, int src_x, int src_y, int tile_w, int tile_h) const {
    if (w <= 0 || h <= 0 || tile_w <= 0 || tile_h <= 0) return;
    for (int dx = 0; dx < w; dx += tile_w)
        for (int dy = 0; dy < h; dy += tile_h)
            blit(x + dx, y + dy, std::min(tile_w, w - dx), std::min(tile_h, h - dy), src_x, src_y);
}

void BlitContext::draw_pixel_column(int x, int y, int height, int src_x, int src_y) const {
    if (mask && ce::GetPixel(mask, src_x, src_y) != 0xFFFFFF) return;
    ce::HPEN pen = ce::CreatePen(ce::PS_SOLID, 1, ce::GetPixel(image, src_x, src_y));
    ce::HGDIOBJ old = ce::SelectObject(target, pen);
    ce::MoveToEx(target, x, y, nullptr);
    ce::LineTo(target, x, y + height);
    ce::SelectObject(target, old);
    ce::DeleteObject(pen);
}

void BlitContext::fill_from_pixel(int x, int y, int w, int h, int src_x, int src_y) const {
    if (mask && ce::GetPixel(mask, src_x, src_y) == 0) return;
    const ce::RECT r{x, y, x + w, y + h};
    ce::HBRUSH brush = ce::CreateSolidBrush(ce::GetPixel(image, src_x, src_y));
    ce::FillRect(target, &r, brush);
    ce::DeleteObject(brush);
}

void fit_borders(int extent, int& first, int& second) {
    const int excess = first + second - extent;
    if (excess <= 0) return;
    first -= excess / 2;
    second -= (excess + 1) / 2;
    if (first < 0) {
        second += first;
        first = 0;
    }
    if (second < 0) {
        first += second;
        second = 0;
    }
}

void draw_nine_patch(const BlitContext& c, Point target_min, Point target_max, const PictureRef& ref) {
    const int k = ref.picture() ? ref.picture()->scale() : 1;
    const int x0 = target_min.x, y0 = target_min.y, x1 = target_max.x, y1 = target_max.y;
    const int xo0 = ref.outer_min().x, yo0 = ref.outer_min().y;
    const int xi0 = ref.inner_min().x, yi0 = ref.inner_min().y;
    const int xi1 = ref.inner_max().x, yi1 = ref.inner_max().y;
    const int xo1 = ref.outer_max().x, yo1 = ref.outer_max().y;
    int L = xi0 - xo0, R = xo1 - xi1, T = yi0 - yo0, B = yo1 - yi1;
    const int SW = xi1 - xi0, SH = yi1 - yi0;
    const int W = x1 - x0, H = y1 - y0;
    fit_borders(W, L, R);
    fit_borders(H, T, B);

    auto part = [&](int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
        if (ref.stretch())
            c.stretch_part(x, y, w, h, sx, sy, sw, sh);
        else
            c.tile(x, y, w, h, sx, sy, sw, sh);
    };

    if (L > 0 && T > 0) c.blit(x0, y0, L, T, xo0, yo0);
    if (R > 0 && T > 0) c.blit(x1 - R, y0, R, T, xo1 - R, yo0);
    if (L > 0 && B > 0) c.blit(x0, y1 - B, L, B, xo0, yo1 - B);
    if (R > 0 && B > 0) c.blit(x1 - R, y1 - B, R, B, xo1 - R, yo1 - B);

    const int CW = W - L - R, CH = H - T - B;

    if (L == k && SH == k)
        for (int i = 0; i < k; ++i) c.draw_pixel_column(x0 + i, y0 + T, CH, xo0, yo0 + T);
    else
        part(x0, y0 + T, L, CH, xo0, yo0 + T, L, SH);

    if (R == k && SH == k)
        for (int i = 0; i < k; ++i) c.draw_pixel_column(x1 - R + i, y0 + T, CH, xo1 - R, yo0 + T);
    else
        part(x1 - R, y0 + T, R, CH, xo1 - R, yo0 + T, R, SH);

    if (SW == k && T == k)
        for (int i = 0; i < k; ++i) c.fill_from_pixel(x0 + L, y0 + i, CW, 1, xo0 + L, yo0);
    else
        part(x0 + L, y0, CW, T, xo0 + L, yo0, SW, T);

    if (SW == k && B == k)
        for (int i = 0; i < k; ++i) c.fill_from_pixel(x0 + L, y1 - B + i, CW, 1, xo0 + L, yo1 - B);
    else
        part(x0 + L, y1 - B, CW, B, xo0 + L, yo1 - B, SW, B);

    if (SW == k && SH == k)
        c.fill_from_pixel(x0 + L, y0 + T, CW, CH, xi0, yi0);
    else
        part(x0 + L, y0 + T, CW, CH, xi0, yi0, SW, SH);
}

namespace {

int map_axis(int p, int b, int c, int o0, int i0, int i1, int o1, bool stretch) {
    if (p < b || p >= c) return -1;
    const int off = p - b;
    const int first = i0 - o0;
    if (off <= first) return o0 + off;
    const int r = (c - b) - (o1 - i1);
    if (off >= r) return o1 - (c - p);
    if (stretch) return i0 + (off - first) * (i1 - i0) / (r - first);
    // A tiled empty centre maps to 0, as the drawing's source coordinates
    // count from the picture's origin.
    if (i1 == i0) return 0;
    return i0 + (off - first) % (i1 - i0);
}

}  // namespace

Point map_nine_patch_point(Point point, Point target_min, Point target_max, const PictureRef& ref) {
    return {map_axis(point.x, target_min.x, target_max.x, ref.outer_min().x, ref.inner_min().x, ref.inner_max().x,
                     ref.outer_max().x, ref.stretch()),
            map_axis(point.y, target_min.y, target_max.y, ref.outer_min().y, ref.inner_min().y, ref.inner_max().y,
                     ref.outer_max().y, ref.stretch())};
}

bool Picture::draw(Canvas& canvas, Point target_min, Point target_max, const PictureRef& ref) const {
    if (!image_) return false;
    const int W = target_max.x - target_min.x, H = target_max.y - target_min.y;
    if (W <= 0 || H <= 0) return true;
    if (!alpha_) {
        HDCSelector image(canvas.dc(), image_);
        HDCSelector mask(canvas.dc(), mask_);
        draw_nine_patch(BlitContext{canvas.dc(), image.dc(), mask.dc(), ce::SRCCOPY}, target_min, target_max, ref);
        return true;
    }
    AlphaBitmap background = AlphaBitmap::from_canvas(canvas, target_min, {W, H});
    AlphaBitmap picture = AlphaBitmap::from_picture(ref, {W, H}, false);
    if (!background.pixels() || !picture.pixels()) return false;
    blend_alpha(background, picture);
    background.draw(canvas, target_min);
    return true;
}

bool Picture::is_transparent_at(Point point, Point target_min, Point target_max, const PictureRef& ref) const {
    const Point source = map_nine_patch_point(point, target_min, target_max, ref);
    if (source.x == -1 || source.y == -1) return true;
    if (!mask_) return false;
    HDCSelector mask(nullptr, mask_);
    return ce::GetPixel(mask.dc(), source.x, source.y) == 0;
}

}  // namespace skin
