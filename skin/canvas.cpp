#include "skin/canvas.h"

#include <algorithm>

namespace skin {

Canvas::Canvas(ce::HDC dc, Point origin, Point size) : dc_(dc) {
    clips_.push_back({origin.x, origin.y, origin.x + size.x, origin.y + size.y});
    apply_clip();
}

void Canvas::push_clip(Point position, Point size) {
    const ClipRect& c = clips_.back();
    ClipRect r{std::max(c.left, position.x), std::max(c.top, position.y), std::min(c.right, position.x + size.x),
               std::min(c.bottom, position.y + size.y)};
    if (r.right < r.left || r.bottom < r.top) r = {r.left, r.top, r.left, r.top};
    clips_.push_back(r);
    apply_clip();
}

void Canvas::pop_clip() {
    if (clips_.size() <= 1) return;
    clips_.pop_back();
    apply_clip();
}

void Canvas::apply_clip() {
    const ClipRect& c = clips_.back();
    ce::SelectClipRgn(dc_, nullptr);
    ce::IntersectClipRect(dc_, c.left, c.top, c.right, c.bottom);
}

void Canvas::fill_rect(Point position, Point size, Color color) {
    const ce::RECT r{position.x, position.y, position.x + size.x, position.y + size.y};
    ce::HBRUSH brush = ce::CreateSolidBrush(colorref(color));
    ce::FillRect(dc_, &r, brush);
    ce::DeleteObject(brush);
}

}  // namespace skin
