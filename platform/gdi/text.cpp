// Text measuring and DrawTextW over the fonts of font.cpp.
#include "platform/gdi/font.h"
#include "platform/gdi/gdi_objects.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace ce {
using namespace gdi;

namespace {

// One code point of the text as laid out, with the UTF-16 units it came from.
struct Cluster {
    char32_t cp = 0;
    int first_unit = 0;
    int units = 1;
    bool prefixed = false;  // underlined by a preceding '&'
};
using Line = std::vector<Cluster>;

std::u16string_view text_view(LPCWSTR text, int count) {
    if (!text) return {};
    if (count < 0) {
        std::size_t n = 0;
        while (text[n]) ++n;
        return {text, n};
    }
    return {text, static_cast<std::size_t>(count)};
}

// Whole code points only: a surrogate pair is one cluster and a lone
// surrogate shows as U+FFFD, so no cut ever falls inside a pair.
Line decode(std::u16string_view text, bool prefixes) {
    Line out;
    bool underline_next = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        Cluster c;
        c.first_unit = static_cast<int>(i);
        char32_t u = text[i];
        if (prefixes && u == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                ++i;
            } else {
                underline_next = true;
                continue;
            }
        }
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            c.units = 2;
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            u = 0xFFFD;
        }
        c.cp = u;
        c.prefixed = underline_next;
        underline_next = false;
        out.push_back(c);
    }
    return out;
}

bool is_break(char32_t c) {
    return c == U'\n' || c == U'\r';
}

int advance(Font& font, char32_t cp) {
    // Control characters take no room (no tab expansion).
    return cp < 0x20 ? 0 : font.advance(cp);
}

int width_of(Font& font, const Line& line, std::size_t from = 0, std::size_t to = std::string::npos) {
    int w = 0;
    to = std::min(to, line.size());
    for (std::size_t i = from; i < to; ++i) w += advance(font, line[i].cp);
    return w;
}

std::vector<Line> split_lines(const Line& all) {
    std::vector<Line> lines(1);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (is_break(all[i].cp)) {
            if (all[i].cp == U'\r' && i + 1 < all.size() && all[i + 1].cp == U'\n') ++i;
            lines.emplace_back();
        } else {
            lines.back().push_back(all[i]);
        }
    }
    return lines;
}

// Greedy breaking at spaces; a word wider than the box stays whole.
std::vector<Line> wrap(Font& font, const Line& line, int max_width) {
    std::vector<Line> out;
    Line current;
    int current_width = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t end = i;
        while (end < line.size() && line[end].cp != U' ') ++end;
        Line word(line.begin() + static_cast<std::ptrdiff_t>(i), line.begin() + static_cast<std::ptrdiff_t>(end));
        int ww = width_of(font, word);
        if (!current.empty() && current_width + ww > max_width) {
            while (!current.empty() && current.back().cp == U' ') {
                current_width -= advance(font, U' ');
                current.pop_back();
            }
            out.push_back(std::move(current));
            current.clear();
            current_width = 0;
        }
        current.insert(current.end(), word.begin(), word.end());
        current_width += ww;
        i = end;
        while (i < line.size() && line[i].cp == U' ') {
            if (!current.empty()) {
                current.push_back(line[i]);
                current_width += advance(font, U' ');
            }
            ++i;
        }
    }
    out.push_back(std::move(current));
    return out;
}

void end_ellipsis(Font& font, Line& line, int max_width) {
    if (width_of(font, line) <= max_width) return;
    int dots = 3 * advance(font, U'.');
    std::size_t keep = 0;
    int w = 0;
    while (keep < line.size() && w + advance(font, line[keep].cp) + dots <= max_width)
        w += advance(font, line[keep++].cp);
    line.resize(keep);
    for (int k = 0; k < 3; ++k) line.push_back(Cluster{U'.', 0, 0, false});
}

void blend(Surface& s, int x, int y, std::uint32_t colour, unsigned coverage) {
    std::uint32_t d = s.pixel(x, y);
    if (coverage >= 255) {
        s.store(x, y, colour);
        return;
    }
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        unsigned t = (colour >> shift) & 0xFF, b = (d >> shift) & 0xFF;
        out |= ((t * coverage + b * (255 - coverage) + 127) / 255) << shift;
    }
    s.store(x, y, out | (d & 0xFF000000u));
}

void fill_clipped(Surface& s, const RECT& clip, RECT r, std::uint32_t colour) {
    r = intersect(r, clip);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) s.store(x, y, colour);
}

// Draws one line with its top-left corner at device (x, y).
void draw_line(DcObject& dc, Font& font, const Line& line, int x, int y, const RECT& clip) {
    Surface& s = *dc.surface;
    std::uint32_t colour = pixel_from_colorref(dc.text_colour);
    int width = width_of(font, line);
    if (dc.bk_mode == OPAQUE)
        fill_clipped(s, clip, RECT{x, y, x + width, y + font.height()}, pixel_from_colorref(dc.bk_colour));
    int baseline = y + font.ascent();
    int pen = x;
    for (const Cluster& c : line) {
        int adv = advance(font, c.cp);
        if (c.cp >= 0x20) {
            const Glyph& g = font.glyph(c.cp);
            for (int gy = 0; gy < g.height; ++gy) {
                int py = baseline - g.top + gy;
                if (py < clip.top || py >= clip.bottom) continue;
                for (int gx = 0; gx < g.width; ++gx) {
                    int px = pen + g.left + gx;
                    if (px < clip.left || px >= clip.right) continue;
                    unsigned cov = g.coverage[static_cast<std::size_t>(gy) * g.width + gx];
                    if (cov) blend(s, px, py, colour, cov);
                }
            }
        }
        if (c.prefixed) {
            int uy = baseline + font.underline_offset();
            fill_clipped(s, clip, RECT{pen, uy, pen + adv, uy + font.line_thickness()}, colour);
        }
        pen += adv;
    }
    if (font.underline()) {
        int uy = baseline + font.underline_offset();
        fill_clipped(s, clip, RECT{x, uy, x + width, uy + font.line_thickness()}, colour);
    }
    if (font.strikeout()) {
        int sy = baseline - font.ascent() / 3;
        fill_clipped(s, clip, RECT{x, sy, x + width, sy + font.line_thickness()}, colour);
    }
}

}  // namespace

HFONT CreateFontIndirectW(const LOGFONTW* logfont) {
    if (!logfont) return nullptr;
    std::lock_guard lock(gdi_mutex());
    auto font = Font::create(*logfont);
    if (!font) return nullptr;
    auto f = std::make_unique<FontObject>();
    f->logfont = *logfont;
    f->font = std::move(font);
    return static_cast<HFONT>(add_object(std::move(f)));
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* tm) {
    std::lock_guard lock(gdi_mutex());
    DcObject* d = find_dc(dc);
    if (!d || !tm) return FALSE;
    auto font = dc_font(*d);
    if (!font) return FALSE;
    *tm = TEXTMETRICW{};
    tm->tmHeight = font->height();
    tm->tmAscent = font->ascent();
    tm->tmDescent = font->descent();
    tm->tmInternalLeading = std::max(0, font->height() - font->em());
    tm->tmExternalLeading = font->external_leading();
    tm->tmAveCharWidth = font->average_width();
    tm->tmMaxCharWidth = font->max_width();
    tm->tmWeight = font->weight();
    tm->tmItalic = font->italic();
    tm->tmUnderlined = font->underline();
    tm->tmStruckOut = font->strikeout();
    return TRUE;
}

int GetTextFaceW(HDC dc, int count, LPWSTR face) {
    std::lock_guard lock(gdi_mutex());
    DcObject* d = find_dc(dc);
    if (!d) return 0;
    auto font = dc_font(*d);
    if (!font) return 0;
    std::u16string name = font->requested_face();
    if (!face) return static_cast<int>(name.size()) + 1;
    if (count <= 0) return 0;
    int n = std::min<int>(count - 1, static_cast<int>(name.size()));
    std::copy_n(name.data(), n, face);
    face[n] = 0;
    return n + 1;
}

BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int max_extent, int* fit, int* extents, SIZE* size) {
    std::lock_guard lock(gdi_mutex());
    DcObject* d = find_dc(dc);
    if (!d || (count != 0 && !text) || count < 0) return FALSE;
    auto font = dc_font(*d);
    if (!font) return FALSE;
    Line line = decode(text_view(text, count), false);
    int total = 0, fitted = 0;
    bool fitting = true;
    for (const Cluster& c : line) {
        total += advance(*font, c.cp);
        // Both units of a pair get the extent after the pair.
        for (int k = 0; k < c.units; ++k) {
            if (extents) extents[c.first_unit + k] = total;
        }
        if (fitting && total <= max_extent)
            fitted += c.units;
        else
            fitting = false;
    }
    if (fit) *fit = fitted;
    if (size) *size = SIZE{total, font->height()};
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
    return GetTextExtentExPointW(dc, text, count, 0, nullptr, nullptr, size);
}

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format) {
    std::lock_guard lock(gdi_mutex());
    DcObject* d = find_dc(dc);
    if (!d || !rect) return 0;
    auto font = dc_font(*d);
    if (!font) return 0;
    const int line_height = font->height();
    const int box_width = rect->right - rect->left;
    Line all = decode(text_view(text, count), (format & DT_NOPREFIX) == 0);
    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back(std::move(all));
    } else {
        for (Line& l : split_lines(all)) {
            if (format & DT_WORDBREAK) {
                for (Line& w : wrap(*font, l, box_width)) lines.push_back(std::move(w));
            } else {
                lines.push_back(std::move(l));
            }
        }
    }
    // Measuring gives the whole text's size; only drawing cuts it.
    if ((format & DT_END_ELLIPSIS) && !(format & DT_CALCRECT))
        for (Line& l : lines) end_ellipsis(*font, l, box_width);
    const int total_height = line_height * static_cast<int>(lines.size());

    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines) widest = std::max(widest, width_of(*font, l));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total_height;
        return total_height;
    }
    if (!d->surface) return total_height;

    int y = rect->top;
    const bool single = (format & DT_SINGLELINE) != 0;
    if (single && (format & DT_VCENTER))
        y = rect->top + (rect->bottom - rect->top - line_height) / 2;
    else if (single && (format & DT_BOTTOM))
        y = rect->bottom - line_height;

    RECT clip = effective_clip(*d);
    if (!(format & DT_NOCLIP))
        clip = intersect(clip, RECT{rect->left + d->origin.x, rect->top + d->origin.y, rect->right + d->origin.x,
                                    rect->bottom + d->origin.y});
    int line_top = y;
    for (const Line& l : lines) {
        int w = width_of(*font, l);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (box_width - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        if (!is_empty(clip)) draw_line(*d, *font, l, x + d->origin.x, line_top + d->origin.y, clip);
        line_top += line_height;
    }
    if (single && (format & (DT_VCENTER | DT_BOTTOM))) return y - rect->top + line_height;
    return total_height;
}

}  // namespace ce
