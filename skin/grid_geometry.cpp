#include "skin/grid_geometry.h"

#include <algorithm>

namespace skin {

std::vector<int32_t> column_offsets(const std::vector<int32_t>& widths, int32_t painter_width) {
    int64_t weights = 0;
    int32_t last_weighted = -1;
    for (size_t i = 0; i < widths.size(); ++i) {
        if (widths[i] < 0) {
            weights += widths[i];
            last_weighted = static_cast<int32_t>(i);
        }
    }
    const int32_t free = std::max(0, painter_width - fixed_width(widths));
    std::vector<int32_t> offsets{0};
    offsets.reserve(widths.size() + 1);
    int32_t shared = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        int32_t width = widths[i];
        if (width < 0) {
            if (static_cast<int32_t>(i) == last_weighted) {
                width = free - shared;
            } else {
                width = static_cast<int32_t>(int64_t(free) * widths[i] / weights);
                shared += width;
            }
        }
        offsets.push_back(offsets.back() + width);
    }
    return offsets;
}

int32_t fixed_width(const std::vector<int32_t>& widths) {
    int32_t sum = 0;
    for (int32_t w : widths)
        if (w >= 0) sum += w;
    return sum;
}

int32_t GridView::page() const {
    return has_rows() ? (painter.size.y - header) / row_height : 0;
}

GridHit column_at(const GridView& view, int32_t x) {
    const int32_t dx = x - view.painter.position.x;
    if (dx < 0) return {-1, 0};
    const int32_t at = dx + view.hx;
    for (int32_t i = 0; i < view.columns(); ++i)
        if (view.offsets[i] <= at && at < view.offsets[i + 1]) return {i, at - view.offsets[i]};
    return {-1, 0};
}

GridHit row_at(const GridView& view, int32_t y) {
    if (!view.has_rows()) return {view.rows, 0};
    const int32_t r = view.row_height;
    const int32_t h = view.header;
    const int32_t dy = y - view.painter.position.y;
    int32_t row = dy < h ? view.top : view.top + (dy - h) / r;
    row = std::min(row, std::max(0, view.top + (view.painter.size.y - h - 1) / r));
    if (row >= view.rows) row = view.rows;
    return {row, dy - r * (row - view.top) - h};
}

GridArea area_at(const GridView& view, int32_t y) {
    const int32_t dy = y - view.painter.position.y;
    if (dy < 0) return AREA_OUTSIDE;
    if (dy < view.header) return AREA_HEADER;
    if (dy < view.painter.size.y) return AREA_ROWS;
    return AREA_OUTSIDE;
}

int32_t top_showing_row(int32_t top, int32_t page, int32_t row) {
    if (row < top) return row;
    if (row >= top + page) return row - page + 1;
    return top;
}

int32_t offset_showing_column(const GridView& view, int32_t column) {
    if (column < 0 || column >= view.columns()) return view.hx;
    int32_t hx = view.hx;
    if (view.offsets[column + 1] - hx > view.painter.size.x) hx = view.offsets[column + 1] - view.painter.size.x;
    if (view.offsets[column] < hx) hx = view.offsets[column];
    return hx;
}

Point cell_origin(const GridView& view, Point grid_position, int32_t column, int32_t row) {
    const int32_t offset = column >= 0 && column < view.columns() ? view.offsets[column] : 0;
    return {grid_position.x + offset - view.hx, grid_position.y + view.header + view.row_height * (row - view.top)};
}

Box inplace_box(const GridView& view, int32_t column, int32_t row) {
    if (column < 0 || column >= view.columns()) return {view.painter.position, {0, 0}};
    const int32_t r = view.row_height;
    const int32_t y = view.header + r * (row - view.top);
    const int32_t width =
        std::min(view.offsets[column + 1] - view.offsets[column], view.painter.size.x + view.hx - view.offsets[column]);
    const int32_t height = std::min(r, view.painter.size.y - y);
    return {{view.offsets[column] + view.painter.position.x - view.hx, y + view.painter.position.y},
            {std::max(0, width), std::max(0, height)}};
}

ItemMenuPlace item_menu_place(const GridView& view, int32_t column, int32_t row) {
    const Box& p = view.painter;
    const int32_t r = view.row_height;
    const bool in_columns = column >= 0 && column < view.columns();
    int32_t a = 0;
    if (in_columns)
        a = std::clamp(view.offsets[column] - view.hx, 0, p.size.x);
    else if (column >= view.columns())
        a = p.size.x;
    // The header lies above the rows; the lower limit never goes above the
    // upper one, even in a painter lower than two headers.
    const int32_t b_low = view.header;
    const int32_t b_high = std::max(b_low, p.size.y - view.header);
    const int32_t b = std::clamp(view.header + r * (row - view.top), b_low, b_high);
    const int32_t width = in_columns ? std::min(view.offsets[column + 1] - view.offsets[column], p.size.x - a) : 0;
    ItemMenuPlace place;
    place.cell = {{p.position.x + a, p.position.y + b}, {std::max(0, width), r}};
    place.point.x = column == -1 ? p.position.x + p.size.x / 5 : place.cell.position.x;
    place.point.y = row == -1 ? p.position.y + p.size.y / 5 : place.cell.position.y;
    place.point = place.point + Point{place.cell.size.x / 2, place.cell.size.y / 2};
    return place;
}

}  // namespace skin
