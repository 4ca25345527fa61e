// The objects behind GDI handles. Internal to platform/gdi.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/gdi/surface.h"

#include <memory>
#include <mutex>
#include <optional>

namespace ce::gdi {

class Font;

enum class ObjectKind { bitmap, brush, pen, font, region, dc };

struct GdiObject {
    explicit GdiObject(ObjectKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    ObjectKind kind;
    bool stock = false;
    int selections = 0;  // DCs that have it selected
};

struct BitmapObject : GdiObject {
    BitmapObject() : GdiObject(ObjectKind::bitmap) {}
    std::shared_ptr<Surface> surface;
    bool dib = false;
};

struct BrushObject : GdiObject {
    BrushObject() : GdiObject(ObjectKind::brush) {}
    COLORREF colour = 0;
    bool hollow = false;
};

struct PenObject : GdiObject {
    PenObject() : GdiObject(ObjectKind::pen) {}
    COLORREF colour = 0;
    int style = PS_SOLID;
    int width = 1;
};

struct FontObject : GdiObject {
    FontObject() : GdiObject(ObjectKind::font) {}
    LOGFONTW logfont;
    std::shared_ptr<Font> font;
};

struct RegionObject : GdiObject {
    RegionObject() : GdiObject(ObjectKind::region) {}
    RECT rect;
};

struct DcObject : GdiObject {
    DcObject() : GdiObject(ObjectKind::dc) {}
    bool memory = false;
    bool screen = false;  // from GetDC(nullptr); freed by ReleaseDC
    HWND window = nullptr;
    std::shared_ptr<Surface> surface;  // null for a memory DC with the stock bitmap
    POINT origin;                      // device position of logical (0, 0)
    RECT bounds;                       // device rectangle the DC may touch
    std::optional<RECT> clip;          // logical; none = the whole DC
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    COLORREF text_colour = 0;
    COLORREF bk_colour = 0xFFFFFF;
    int bk_mode = OPAQUE;
    POINT pen_position;
};

// Every handle lives in one table; lookups check the kind.
std::recursive_mutex& gdi_mutex();
HGDIOBJ add_object(std::unique_ptr<GdiObject> object);
GdiObject* find_object(HGDIOBJ handle);
template <class T>
T* find_as(HGDIOBJ handle, ObjectKind kind) {
    GdiObject* o = find_object(handle);
    return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}
inline DcObject* find_dc(HDC dc) {
    return find_as<DcObject>(dc, ObjectKind::dc);
}
void remove_object(HGDIOBJ handle);

// The device rectangle that drawing through the DC may change: bounds,
// clip and the surface's own edges together.
RECT effective_clip(const DcObject& dc);
RECT intersect(const RECT& a, const RECT& b);
inline bool is_empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Screen values from the display.
int screen_bits_per_pixel();

// The font selected in the DC (the stock font when none).
std::shared_ptr<Font> dc_font(const DcObject& dc);

}  // namespace ce::gdi
