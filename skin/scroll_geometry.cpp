#include "skin/scroll_geometry.h"

#include <algorithm>

namespace skin {

int32_t ScrollValues::clamp(int32_t value) {
    if (max < min) max = min;
    if (page > max - min) page = max - min;
    if (page < 0) page = 0;
    return std::clamp(value, min, max - page);
}

namespace {

// Along the bar: the coordinate of a point on the bar's axis, and a point
// built from a coordinate along the axis and one across it.
int32_t along(const ScrollBarShape& s, Point p) {
    return s.vertical ? p.y : p.x;
}
Point make(const ScrollBarShape& s, int32_t on_axis, int32_t across) {
    return s.vertical ? Point{across, on_axis} : Point{on_axis, across};
}

}  // namespace

ScrollBarParts layout_scroll_bar(const ScrollBarShape& shape, Box bar, const ScrollValues& values) {
    ScrollBarParts parts;
    const int32_t length = along(shape, bar.size);
    const int32_t min_len = along(shape, shape.min_button_size);
    const int32_t max_len = along(shape, shape.max_button_size);
    if (length <= 0) {
        // Nothing to lay out along: every part at the origin, the end buttons
        // keeping their sizes.
        parts.min_button = {{0, 0}, shape.min_button_size};
        parts.max_button = {{0, 0}, shape.max_button_size};
        return parts;
    }
    double fpos = 0.0;
    double fpage = 1.0;
    if (values.max != values.min) {
        const double range = double(values.max) - double(values.min);
        fpos = (double(values.position) - double(values.min)) / range;
        fpage = double(values.page) / range;
    }
    const int32_t start = along(shape, bar.position);
    const int32_t across_pos = shape.vertical ? bar.position.x : bar.position.y;
    const int32_t thickness = shape.vertical ? bar.size.x : bar.size.y;
    const int32_t free = std::max(0, length - min_len - max_len - along(shape, shape.thumb_border));
    const int32_t m = start + length - max_len;
    const auto d = static_cast<int32_t>(start + min_len + free * fpos);
    const auto e = static_cast<int32_t>(free * (1.0 - fpos - fpage));
    parts.min_button = {make(shape, start, across_pos), make(shape, min_len, thickness)};
    parts.max_button = {make(shape, m, across_pos), make(shape, max_len, thickness)};
    parts.space_before = {make(shape, start + min_len, across_pos), make(shape, d - start - min_len, thickness)};
    parts.track = {make(shape, d, across_pos), make(shape, m - e - d, thickness)};
    parts.space_after = {make(shape, m - e, across_pos), make(shape, e, thickness)};
    return parts;
}

int32_t dragged_position(const ScrollBarShape& shape, Box bar, const ScrollValues& values, Point thumb_origin) {
    const int32_t min_len = along(shape, shape.min_button_size);
    const int32_t free =
        along(shape, bar.size) - min_len - along(shape, shape.max_button_size) - along(shape, shape.thumb_border);
    double f = 0.0;
    if (free != 0) f = double(along(shape, thumb_origin) - min_len - along(shape, bar.position)) / free;
    f = std::clamp(f, 0.0, 1.0);
    return values.min + static_cast<int32_t>((double(values.max) - double(values.min)) * f);
}

ScrollViewLayout layout_scroll_content(const ScrollViewFrame& frame, Box view, Point needed) {
    ScrollViewLayout out;
    out.content.position = view.position + frame.border_min;
    out.content.size = view.size - frame.border_min - frame.border_max;
    const int32_t vertical_room = frame.scroll_border_max.x + frame.scroll_border_min.x + frame.scroll_width;
    const int32_t horizontal_room = frame.scroll_border_max.y + frame.scroll_border_min.y + frame.scroll_height;
    if (out.content.size.y < needed.y) {
        out.vertical = true;
        out.content.size.x -= vertical_room;
    }
    if (out.content.size.x < needed.x) {
        out.horizontal = true;
        out.content.size.y -= horizontal_room;
    }
    // The horizontal bar may take the height the rows needed.
    if (out.content.size.y < needed.y && !out.vertical) {
        out.vertical = true;
        out.content.size.x -= vertical_room;
    }
    return out;
}

ScrollBarPlaces place_scroll_bars(const ScrollViewFrame& frame, Box content) {
    const Point p = content.position;
    const Point s = content.size;
    return {
        {{p.x + s.x + frame.scroll_border_min.x, p.y + frame.scroll_border_min.y},
         {frame.scroll_width, s.y - frame.scroll_border_min.y - frame.scroll_border_max.y}},
        {{p.x + frame.scroll_border_min.x, p.y + s.y + frame.scroll_border_min.y},
         {s.x - frame.scroll_border_min.x - frame.scroll_border_max.x, frame.scroll_height}},
    };
}

}  // namespace skin
