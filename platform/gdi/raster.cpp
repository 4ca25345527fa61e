// Blits, fills, pixels and 1-pixel lines.
#include "platform/gdi/gdi_objects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ce {
using namespace gdi;

namespace {

bool rop_known(DWORD rop) {
    switch (rop) {
    case SRCCOPY:
    case SRCPAINT:
    case SRCAND:
    case SRCINVERT:
    case NOTSRCCOPY:
    case DSTINVERT:
    case BLACKNESS:
    case WHITENESS:
    case PATCOPY:
        return true;
    default:
        return false;
    }
}

bool rop_uses_source(DWORD rop) {
    return rop == SRCCOPY || rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT || rop == NOTSRCCOPY;
}

std::uint32_t apply_rop(DWORD rop, std::uint32_t d, std::uint32_t s, std::uint32_t pattern) {
    switch (rop) {
    case SRCCOPY:
        return s;
    case SRCPAINT:
        return d | s;
    case SRCAND:
        return d & s;
    case SRCINVERT:
        return d ^ s;
    case NOTSRCCOPY:
        return ~s & 0xFFFFFF;
    case DSTINVERT:
        return ~d & 0xFFFFFF;
    case BLACKNESS:
        return 0;
    case WHITENESS:
        return 0xFFFFFF;
    case PATCOPY:
        return pattern;
    default:
        return d;
    }
}

std::uint32_t brush_pixel(const DcObject& dc) {
    auto* b = find_as<BrushObject>(dc.brush, ObjectKind::brush);
    return b ? pixel_from_colorref(b->colour) : 0;
}

// Source pixels come through this: outside the source surface they read 0.
struct Source {
    const Surface* surface = nullptr;
    int ox = 0, oy = 0;  // device offset of the source DC
    std::uint32_t at(int x, int y) const {
        x += ox;
        y += oy;
        return surface && surface->contains(x, y) ? surface->pixel(x, y) : 0;
    }
};

// Copies x(dst device) -> source logical coordinate, for each pixel of the
// clipped target, then applies the raster operation. map_x/map_y give the
// source coordinate for a target offset.
template <class MapX, class MapY>
void blit_pixels(DcObject& dst, RECT target, const Source& src, DWORD rop, MapX map_x, MapY map_y) {
    RECT clip = intersect(effective_clip(dst), target);
    if (is_empty(clip)) return;
    Surface& s = *dst.surface;
    std::uint32_t pattern = brush_pixel(dst);
    int w = clip.right - clip.left;
    // Read the whole source first: source and target may be one surface.
    std::vector<std::uint32_t> line(static_cast<std::size_t>(w));
    std::vector<std::uint32_t> copy;
    bool uses_source = rop_uses_source(rop);
    int h = clip.bottom - clip.top;
    if (uses_source) {
        copy.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y) {
            int sy = map_y(clip.top + y - target.top);
            for (int x = 0; x < w; ++x)
                copy[static_cast<std::size_t>(y) * w + x] = src.at(map_x(clip.left + x - target.left), sy);
        }
    }
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = s.row(clip.top + y) + clip.left;
        for (int x = 0; x < w; ++x) {
            std::uint32_t sv = uses_source ? copy[static_cast<std::size_t>(y) * w + x] : 0;
            row[x] = s.fit(apply_rop(rop, row[x], sv, pattern));
        }
    }
}

// BitBlt without stretching: whole rows at a time. Rows go bottom first
// when the source lies above the target on the same surface, so that every
// row is read before it is overwritten.
void blit_rows(DcObject& dst, RECT target, const Source& src, int sx, int sy, DWORD rop) {
    RECT clip = intersect(effective_clip(dst), target);
    if (is_empty(clip)) return;
    Surface& s = *dst.surface;
    const int w = clip.right - clip.left, h = clip.bottom - clip.top;
    const int dx = sx + src.ox - target.left, dy = sy + src.oy - target.top;  // device source = target + d
    std::uint32_t pattern = brush_pixel(dst);
    std::vector<std::uint32_t> line(static_cast<std::size_t>(w));
    const bool uses_source = rop_uses_source(rop);
    const bool bottom_first = src.surface == &s && dy < 0;
    for (int k = 0; k < h; ++k) {
        int y = bottom_first ? clip.bottom - 1 - k : clip.top + k;
        if (uses_source) {
            std::fill(line.begin(), line.end(), 0u);
            int ry = y + dy;
            if (src.surface && ry >= 0 && ry < src.surface->height()) {
                int from = std::max(0, -(clip.left + dx)), to = std::min(w, src.surface->width() - (clip.left + dx));
                if (to > from)
                    std::memcpy(line.data() + from, src.surface->row(ry) + clip.left + dx + from,
                                static_cast<std::size_t>(to - from) * 4);
            }
        }
        std::uint32_t* row = s.row(y) + clip.left;
        if (rop == SRCCOPY && s.bits_per_pixel() == 32) {
            std::memcpy(row, line.data(), static_cast<std::size_t>(w) * 4);
            continue;
        }
        for (int x = 0; x < w; ++x) row[x] = s.fit(apply_rop(rop, row[x], line[x], pattern));
    }
}

void fill_device_rect(DcObject& dc, RECT device, std::uint32_t pixel) {
    RECT clip = intersect(effective_clip(dc), device);
    if (is_empty(clip)) return;
    Surface& s = *dc.surface;
    std::uint32_t v = s.fit(pixel);
    for (int y = clip.top; y < clip.bottom; ++y) {
        std::uint32_t* row = s.row(y);
        for (int x = clip.left; x < clip.right; ++x) row[x] = v;
    }
}

RECT to_device(const DcObject& dc, int left, int top, int right, int bottom) {
    return RECT{left + dc.origin.x, top + dc.origin.y, right + dc.origin.x, bottom + dc.origin.y};
}

void plot(DcObject& dc, const RECT& clip, int x, int y, std::uint32_t v) {
    x += dc.origin.x;
    y += dc.origin.y;
    if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) dc.surface->store(x, y, v);
}

// The destination of a blit and, when its raster operation reads one, the
// source; `dst` is null when the operation is unknown or a DC it needs is
// missing.
struct Blit {
    DcObject* dst = nullptr;
    Source source;
};

Blit find_blit(HDC dst, HDC src, DWORD rop) {
    DcObject* d = find_dc(dst);
    if (!d || !rop_known(rop)) return {};
    Source source;
    if (rop_uses_source(rop)) {
        DcObject* s = find_dc(src);
        if (!s) return {};
        source = Source{s->surface.get(), s->origin.x, s->origin.y};
    }
    return {d, source};
}

// The surface pixel a DC's logical point falls on; `dc` is null when the DC
// has no surface or the point lies outside its clip.
struct PixelAt {
    DcObject* dc = nullptr;
    int x = 0, y = 0;
};

PixelAt pixel_at(HDC dc, int x, int y) {
    DcObject* d = find_dc(dc);
    if (!d || !d->surface) return {};
    const RECT clip = effective_clip(*d);
    const int dx = x + d->origin.x, dy = y + d->origin.y;
    if (dx < clip.left || dx >= clip.right || dy < clip.top || dy >= clip.bottom) return {};
    return {d, dx, dy};
}

PenObject* visible_pen(const DcObject& dc) {
    auto* p = find_as<PenObject>(dc.pen, ObjectKind::pen);
    return p && p->style != PS_NULL ? p : nullptr;
}

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop) {
    std::lock_guard lock(gdi_mutex());
    const Blit blit = find_blit(dst, src, rop);
    if (!blit.dst) return FALSE;
    DcObject* d = blit.dst;
    if (width <= 0 || height <= 0 || !d->surface) return TRUE;
    blit_rows(*d, to_device(*d, x, y, x + width, y + height), blit.source, src_x, src_y, rop);
    return TRUE;
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y, int src_width,
                int src_height, DWORD rop) {
    std::lock_guard lock(gdi_mutex());
    const Blit blit = find_blit(dst, src, rop);
    if (!blit.dst) return FALSE;
    DcObject* d = blit.dst;
    if (width == 0 || height == 0 || src_width == 0 || src_height == 0 || !d->surface) return TRUE;
    // A negative size on one side and not the other mirrors that axis.
    bool flip_x = (width < 0) != (src_width < 0), flip_y = (height < 0) != (src_height < 0);
    if (width < 0) {
        x += width + 1;
        width = -width;
    }
    if (height < 0) {
        y += height + 1;
        height = -height;
    }
    if (src_width < 0) {
        src_x += src_width + 1;
        src_width = -src_width;
    }
    if (src_height < 0) {
        src_y += src_height + 1;
        src_height = -src_height;
    }
    RECT target = to_device(*d, x, y, x + width, y + height);
    // Nearest neighbour, sampling at the centre of each target pixel.
    auto map = [](int i, int size, int src_pos, int src_size, bool flip) {
        int k = static_cast<int>((2LL * i + 1) * src_size / (2LL * size));
        return src_pos + (flip ? src_size - 1 - k : k);
    };
    blit_pixels(
        *d, target, blit.source, rop, [&](int i) { return map(i, width, src_x, src_width, flip_x); },
        [&](int j) { return map(j, height, src_y, src_height, flip_y); });
    return TRUE;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    std::lock_guard lock(gdi_mutex());
    const PixelAt p = pixel_at(dc, x, y);
    if (!p.dc) return CLR_INVALID;
    return colorref_from_pixel(p.dc->surface->pixel(p.x, p.y) & 0xFFFFFF);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    std::lock_guard lock(gdi_mutex());
    const PixelAt p = pixel_at(dc, x, y);
    if (!p.dc) return CLR_INVALID;
    p.dc->surface->store(p.x, p.y, pixel_from_colorref(colour));
    return colorref_from_pixel(p.dc->surface->pixel(p.x, p.y) & 0xFFFFFF);
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    std::lock_guard lock(gdi_mutex());
    DcObject* d = find_dc(dc);
    auto* b = find_as<BrushObject>(brush, ObjectKind::brush);
    if (!d || !rect || !b) return 0;
    if (!b->hollow && d->surface)
        fill_device_rect(*d, to_device(*d, rect->left, rect->top, rect->right, rect->bottom),
                         pixel_from_colorref(b->colour));
    return 1;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    std::lock_guard lock(gdi_mutex());
    DcObject* d = find_dc(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->pen_position;
    d->pen_position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    std::lock_guard lock(gdi_mutex());
    DcObject* d = find_dc(dc);
    if (!d) return FALSE;
    POINT from = d->pen_position;
    d->pen_position = POINT{x, y};
    PenObject* pen = visible_pen(*d);
    if (!pen || !d->surface) return TRUE;
    RECT clip = effective_clip(*d);
    std::uint32_t v = pixel_from_colorref(pen->colour);
    const long long ox = d->origin.x, oy = d->origin.y;
    // Straight lines (the edges of skins) are clipped arithmetically, so a
    // long line costs only what it draws.
    if (from.x == x || from.y == y) {
        long long x0 = std::min<long long>(from.x, x), x1 = std::max<long long>(from.x, x);
        long long y0 = std::min<long long>(from.y, y), y1 = std::max<long long>(from.y, y);
        // The end point itself is not drawn.
        if (from.x == x) {
            if (from.y < y)
                --y1;
            else
                ++y0;
        } else {
            if (from.x < x)
                --x1;
            else
                ++x0;
        }
        x0 = std::max<long long>(x0 + ox, clip.left);
        x1 = std::min<long long>(x1 + ox, clip.right - 1LL);
        y0 = std::max<long long>(y0 + oy, clip.top);
        y1 = std::min<long long>(y1 + oy, clip.bottom - 1LL);
        for (long long py = y0; py <= y1; ++py)
            for (long long px = x0; px <= x1; ++px) d->surface->store(static_cast<int>(px), static_cast<int>(py), v);
        return TRUE;
    }
    // Other lines: Bresenham, skipped when they cannot touch the clip.
    long long x0 = from.x, y0 = from.y;
    if (std::max<long long>(x0, x) + ox < clip.left || std::min<long long>(x0, x) + ox >= clip.right ||
        std::max<long long>(y0, y) + oy < clip.top || std::min<long long>(y0, y) + oy >= clip.bottom)
        return TRUE;
    long long dx = std::llabs(x - x0), sx = x0 < x ? 1 : -1;
    long long dy = -std::llabs(y - y0), sy = y0 < y ? 1 : -1;
    long long err = dx + dy;
    while (x0 != x || y0 != y) {
        long long px = x0 + ox, py = y0 + oy;
        if (px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom)
            d->surface->store(static_cast<int>(px), static_cast<int>(py), v);
        long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    std::lock_guard lock(gdi_mutex());
    DcObject* d = find_dc(dc);
    if (!d) return FALSE;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (!d->surface || right - left < 1 || bottom - top < 1) return TRUE;
    PenObject* pen = visible_pen(*d);
    auto* brush = find_as<BrushObject>(d->brush, ObjectKind::brush);
    // Without a pen the filled area is one pixel smaller to the right and bottom.
    int inset = pen ? 1 : 0;
    if (brush && !brush->hollow)
        fill_device_rect(*d, to_device(*d, left + inset, top + inset, right - 1, bottom - 1),
                         pixel_from_colorref(brush->colour));
    if (pen) {
        std::uint32_t v = pixel_from_colorref(pen->colour);
        RECT clip = effective_clip(*d);
        for (int x = left; x < right; ++x) {
            plot(*d, clip, x, top, v);
            plot(*d, clip, x, bottom - 1, v);
        }
        for (int y = top; y < bottom; ++y) {
            plot(*d, clip, left, y, v);
            plot(*d, clip, right - 1, y, v);
        }
    }
    return TRUE;
}

}  // namespace ce
