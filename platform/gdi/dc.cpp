// Device contexts, object selection and lifetime, clipping and device caps.
#include "platform/display/display.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/gdi_surface.h"

#include <cstring>
#include <map>

namespace ce {
using namespace gdi;

namespace {

constexpr long kMaxBitmapPixels = 64L * 1024 * 1024;

WindowDcSource& window_dc_source() {
    static WindowDcSource* s = new WindowDcSource;
    return *s;
}

WindowDcReleased& window_dc_released() {
    static WindowDcReleased* r = new WindowDcReleased;
    return *r;
}

HGDIOBJ make_stock(int index) {
    switch (index) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH: {
        static const COLORREF colours[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000, 0};
        auto b = std::make_unique<BrushObject>();
        b->colour = colours[index];
        b->hollow = index == NULL_BRUSH;
        b->stock = true;
        return add_object(std::move(b));
    }
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN: {
        auto p = std::make_unique<PenObject>();
        p->colour = index == WHITE_PEN ? 0xFFFFFF : 0;
        p->style = index == NULL_PEN ? PS_NULL : PS_SOLID;
        p->stock = true;
        return add_object(std::move(p));
    }
    case SYSTEM_FONT: {
        LOGFONTW lf;
        lf.lfHeight = -12;
        std::memcpy(lf.lfFaceName, u"Tahoma", 7 * sizeof(WCHAR));
        auto f = std::make_unique<FontObject>();
        f->logfont = lf;
        f->font = Font::create(lf);
        f->stock = true;
        return add_object(std::move(f));
    }
    default:
        return nullptr;
    }
}

// The 1 x 1 bitmap a new memory DC starts with.
HGDIOBJ default_bitmap() {
    static HGDIOBJ handle = [] {
        auto b = std::make_unique<BitmapObject>();
        b->surface = std::make_shared<Surface>(1, 1, 32);
        b->stock = true;
        return add_object(std::move(b));
    }();
    return handle;
}

void select_into(HGDIOBJ& slot, HGDIOBJ object) {
    if (GdiObject* old = find_object(slot)) --old->selections;
    if (GdiObject* now = find_object(object)) ++now->selections;
    slot = object;
}

std::unique_ptr<DcObject> new_dc() {
    auto dc = std::make_unique<DcObject>();
    dc->brush = GetStockObject(WHITE_BRUSH);
    dc->pen = GetStockObject(BLACK_PEN);
    dc->font = GetStockObject(SYSTEM_FONT);
    for (HGDIOBJ h : {dc->brush, dc->pen, dc->font})
        if (GdiObject* o = find_object(h)) ++o->selections;
    return dc;
}

void release_selections(DcObject& dc) {
    for (HGDIOBJ h : {dc.bitmap, dc.brush, dc.pen, dc.font})
        if (GdiObject* o = find_object(h)) --o->selections;
}

int bits_of(const DcObject& dc) {
    if (dc.memory && dc.bitmap != default_bitmap() && dc.surface) return dc.surface->bits_per_pixel();
    return screen_bits_per_pixel();
}

int region_kind(const RECT& r) {
    return is_empty(r) ? NULLREGION : SIMPLEREGION;
}

}  // namespace

namespace gdi {

HDC create_surface_dc(std::shared_ptr<Surface> surface, POINT origin, RECT bounds, HWND window) {
    std::lock_guard lock(gdi_mutex());
    auto dc = new_dc();
    dc->surface = std::move(surface);
    dc->origin = origin;
    dc->bounds = bounds;
    dc->window = window;
    dc->screen = true;
    return static_cast<HDC>(add_object(std::move(dc)));
}

void set_window_dc_source(WindowDcSource source) {
    std::lock_guard lock(gdi_mutex());
    window_dc_source() = std::move(source);
}

void set_window_dc_released(WindowDcReleased released) {
    std::lock_guard lock(gdi_mutex());
    window_dc_released() = std::move(released);
}

std::shared_ptr<Surface> bitmap_surface(HBITMAP bitmap) {
    std::lock_guard lock(gdi_mutex());
    auto* b = find_as<BitmapObject>(bitmap, ObjectKind::bitmap);
    return b ? b->surface : nullptr;
}

std::shared_ptr<Font> dc_font(const DcObject& dc) {
    if (auto* f = find_as<FontObject>(dc.font, ObjectKind::font); f && f->font) return f->font;
    if (auto* f = find_as<FontObject>(GetStockObject(SYSTEM_FONT), ObjectKind::font)) return f->font;
    return nullptr;
}

}  // namespace gdi

HGDIOBJ GetStockObject(int index) {
    std::lock_guard lock(gdi_mutex());
    static std::map<int, HGDIOBJ> stock;
    auto it = stock.find(index);
    if (it != stock.end()) return it->second;
    HGDIOBJ h = make_stock(index);
    if (h) stock[index] = h;
    return h;
}

HDC GetDC(HWND window) {
    if (window) {
        WindowDcSource source;
        {
            std::lock_guard lock(gdi_mutex());
            source = window_dc_source();
        }
        return source ? source(window) : nullptr;
    }
    Display& d = display();
    const auto& screen = d.screen();
    return create_surface_dc(screen, POINT{0, 0}, RECT{0, 0, screen->width(), screen->height()});
}

int ReleaseDC(HWND, HDC dc) {
    HWND window;
    WindowDcReleased released;
    {
        std::lock_guard lock(gdi_mutex());
        DcObject* d = find_dc(dc);
        if (!d || !d->screen) return 0;
        window = d->window;
        release_selections(*d);
        remove_object(dc);
        if (window) released = window_dc_released();
    }
    if (released) released(window);
    return 1;
}

HDC CreateCompatibleDC(HDC dc) {
    std::lock_guard lock(gdi_mutex());
    if (dc && !find_dc(dc)) return nullptr;
    auto m = new_dc();
    m->memory = true;
    HGDIOBJ bitmap = default_bitmap();
    auto* b = find_as<BitmapObject>(bitmap, ObjectKind::bitmap);
    m->surface = b->surface;
    m->bounds = RECT{0, 0, 1, 1};
    m->bitmap = bitmap;
    ++b->selections;
    return static_cast<HDC>(add_object(std::move(m)));
}

BOOL DeleteDC(HDC dc) {
    std::lock_guard lock(gdi_mutex());
    DcObject* d = find_dc(dc);
    if (!d) return FALSE;
    release_selections(*d);
    remove_object(dc);
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
    DcObject* d;
    {
        std::lock_guard lock(gdi_mutex());
        d = find_dc(dc);
        if (!d) return 0;
    }
    const DisplayConfig& c = display().config();
    switch (index) {
    case HORZRES:
        return c.width;
    case VERTRES:
        return c.height;
    case BITSPIXEL: {
        std::lock_guard lock(gdi_mutex());
        return bits_of(*d);
    }
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return c.dpi;
    default:
        return 0;
    }
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    std::lock_guard lock(gdi_mutex());
    DcObject* d = find_dc(dc);
    if ((dc && !d) || width < 0 || height < 0) return nullptr;
    if (width == 0 || height == 0) width = height = 1;
    if (static_cast<long>(width) * height > kMaxBitmapPixels) return nullptr;
    int bits = d ? bits_of(*d) : screen_bits_per_pixel();
    auto b = std::make_unique<BitmapObject>();
    b->surface = std::make_shared<Surface>(width, height, bits);
    return static_cast<HBITMAP>(add_object(std::move(b)));
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
    std::lock_guard lock(gdi_mutex());
    if (bits) *bits = nullptr;
    if ((dc && !find_dc(dc)) || !info || usage != DIB_RGB_COLORS || section) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Only the 32-bit layout, whose words are exactly our surface's.
    if (h.biSize < 40 || h.biBitCount != 32 || h.biPlanes != 1) return nullptr;
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return nullptr;
    if (h.biCompression == BI_BITFIELDS) {
        DWORD masks[3];
        std::memcpy(masks, info->bmiColors, sizeof masks);
        if (masks[0] != 0xFF0000 || masks[1] != 0xFF00 || masks[2] != 0xFF) return nullptr;
    }
    long width = h.biWidth, height = h.biHeight < 0 ? -static_cast<long>(h.biHeight) : h.biHeight;
    if (width <= 0 || height <= 0 || width * height > kMaxBitmapPixels) return nullptr;
    auto b = std::make_unique<BitmapObject>();
    b->surface = std::make_shared<Surface>(static_cast<int>(width), static_cast<int>(height), 32, h.biHeight > 0);
    b->dib = true;
    if (bits) *bits = b->surface->memory();
    return static_cast<HBITMAP>(add_object(std::move(b)));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    std::lock_guard lock(gdi_mutex());
    DcObject* d = find_dc(dc);
    GdiObject* o = find_object(object);
    if (!d || !o) return nullptr;
    HGDIOBJ previous = nullptr;
    switch (o->kind) {
    case ObjectKind::bitmap: {
        if (!d->memory) return nullptr;
        if (object == d->bitmap) return object;
        // A bitmap lives in one DC at a time (the stock one excepted).
        if (o->selections > 0 && !o->stock) return nullptr;
        previous = d->bitmap;
        select_into(d->bitmap, object);
        d->surface = static_cast<BitmapObject*>(o)->surface;
        d->bounds = RECT{0, 0, d->surface->width(), d->surface->height()};
        return previous;
    }
    case ObjectKind::brush:
        previous = d->brush;
        select_into(d->brush, object);
        return previous;
    case ObjectKind::pen:
        previous = d->pen;
        select_into(d->pen, object);
        return previous;
    case ObjectKind::font:
        previous = d->font;
        select_into(d->font, object);
        return previous;
    case ObjectKind::region:
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(dc, static_cast<HRGN>(object))));
    case ObjectKind::dc:
        return nullptr;
    }
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
    std::lock_guard lock(gdi_mutex());
    GdiObject* o = find_object(object);
    if (!o || o->kind == ObjectKind::dc) return FALSE;
    if (o->stock) return TRUE;
    if (o->selections > 0) return FALSE;  // still selected into a DC
    remove_object(object);
    return TRUE;
}

int GetObjectW(HGDIOBJ object, int size, void* out) {
    std::lock_guard lock(gdi_mutex());
    GdiObject* o = find_object(object);
    if (!o) return 0;
    if (o->kind == ObjectKind::bitmap) {
        if (!out) return sizeof(BITMAP);
        if (size < static_cast<int>(sizeof(BITMAP))) return 0;
        auto* b = static_cast<BitmapObject*>(o);
        BITMAP bm;
        bm.bmWidth = b->surface->width();
        bm.bmHeight = b->surface->height();
        bm.bmBitsPixel = static_cast<WORD>(b->surface->bits_per_pixel());
        bm.bmPlanes = 1;
        bm.bmWidthBytes = ((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2;
        bm.bmBits = b->dib ? b->surface->memory() : nullptr;
        std::memcpy(out, &bm, sizeof bm);
        return sizeof(BITMAP);
    }
    if (o->kind == ObjectKind::font) {
        if (!out) return sizeof(LOGFONTW);
        if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
        std::memcpy(out, &static_cast<FontObject*>(o)->logfont, sizeof(LOGFONTW));
        return sizeof(LOGFONTW);
    }
    return 0;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    auto b = std::make_unique<BrushObject>();
    b->colour = colour & 0xFFFFFF;
    return static_cast<HBRUSH>(add_object(std::move(b)));
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    if (style < PS_SOLID || style > PS_NULL) return nullptr;
    auto p = std::make_unique<PenObject>();
    p->style = style;
    p->width = width;
    p->colour = colour & 0xFFFFFF;
    return static_cast<HPEN>(add_object(std::move(p)));
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto r = std::make_unique<RegionObject>();
    r->rect = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    return static_cast<HRGN>(add_object(std::move(r)));
}

int SelectClipRgn(HDC dc, HRGN region) {
    std::lock_guard lock(gdi_mutex());
    DcObject* d = find_dc(dc);
    if (!d) return ERROR;
    if (!region) {
        d->clip.reset();
    } else {
        auto* r = find_as<RegionObject>(region, ObjectKind::region);
        if (!r) return ERROR;
        // A region is given in device units; keep the clip logical.
        d->clip = RECT{r->rect.left - d->origin.x, r->rect.top - d->origin.y, r->rect.right - d->origin.x,
                       r->rect.bottom - d->origin.y};
    }
    return region_kind(effective_clip(*d));
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    std::lock_guard lock(gdi_mutex());
    DcObject* d = find_dc(dc);
    if (!d) return ERROR;
    RECT r{left, top, right, bottom};
    d->clip = d->clip ? intersect(*d->clip, r) : r;
    if (is_empty(*d->clip)) d->clip = RECT{left, top, left, top};
    return region_kind(effective_clip(*d));
}

int GetClipBox(HDC dc, RECT* rect) {
    std::lock_guard lock(gdi_mutex());
    DcObject* d = find_dc(dc);
    if (!d || !rect) return ERROR;
    RECT e = effective_clip(*d);
    if (is_empty(e)) {
        *rect = RECT{};
        return NULLREGION;
    }
    *rect = RECT{e.left - d->origin.x, e.top - d->origin.y, e.right - d->origin.x, e.bottom - d->origin.y};
    return SIMPLEREGION;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    std::lock_guard lock(gdi_mutex());
    DcObject* d = find_dc(dc);
    if (!d) return CLR_INVALID;
    COLORREF old = d->text_colour;
    d->text_colour = colour & 0xFFFFFF;
    return old;
}

COLORREF GetTextColor(HDC dc) {
    std::lock_guard lock(gdi_mutex());
    DcObject* d = find_dc(dc);
    return d ? d->text_colour : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    std::lock_guard lock(gdi_mutex());
    DcObject* d = find_dc(dc);
    if (!d) return CLR_INVALID;
    COLORREF old = d->bk_colour;
    d->bk_colour = colour & 0xFFFFFF;
    return old;
}

int SetBkMode(HDC dc, int mode) {
    std::lock_guard lock(gdi_mutex());
    DcObject* d = find_dc(dc);
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = d->bk_mode;
    d->bk_mode = mode;
    return old;
}

int GetBkMode(HDC dc) {
    std::lock_guard lock(gdi_mutex());
    DcObject* d = find_dc(dc);
    return d ? d->bk_mode : 0;
}

}  // namespace ce
