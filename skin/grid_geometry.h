// The arithmetic of the grid, apart from the control: column offsets from
// fixed and weighted widths, which cell and area a point falls in, the
// scrolling that brings a row or a column into view, and the cell rectangles
// of the in-place editor and of a keyboard context menu.
//
// A row height of 0 or less means the grid has no rows: no point falls in a
// row, nothing scrolls by rows, and no arithmetic divides by it.
#pragma once

#include "skin/scroll_geometry.h"

#include <cstdint>
#include <vector>

namespace skin {

// Offsets 0 .. count: offset i + 1 - offset i is the width of column i. A
// width of 0 or more is fixed; a negative one is a weight for a share of what
// the fixed columns leave of the painter's width, the last weighted column
// taking what the others left.
std::vector<int32_t> column_offsets(const std::vector<int32_t>& widths, int32_t painter_width);

// The sum of the fixed widths: the content width the grid needs.
int32_t fixed_width(const std::vector<int32_t>& widths);

// Where the grid stands: the painter's rectangle, header and row heights, the
// first visible row (top), the horizontal pixel offset (hx), the row count and
// the column offsets.
struct GridView {
    Box painter;
    int32_t header = 0;
    int32_t row_height = 0;
    int32_t top = 0;
    int32_t hx = 0;
    int32_t rows = 0;
    std::vector<int32_t> offsets{0};

    int32_t columns() const { return static_cast<int32_t>(offsets.size()) - 1; }
    bool has_rows() const { return row_height > 0; }
    // Whole rows that fit below the header; 0 without rows.
    int32_t page() const;
};

enum GridArea : int32_t { AREA_HEADER = 0, AREA_ROWS = 1, AREA_OUTSIDE = 2 };

struct GridHit {
    int32_t index;   // column or row; -1 (no column) or the row count (no row)
    int32_t within;  // the coordinate within the cell
    bool operator==(const GridHit&) const = default;
};

GridHit column_at(const GridView& view, int32_t x);
// A point in the header gives the top row; without rows every point gives
// the row count.
GridHit row_at(const GridView& view, int32_t y);
GridArea area_at(const GridView& view, int32_t y);

// The first visible row that shows row; top itself when it does.
int32_t top_showing_row(int32_t top, int32_t page, int32_t row);
// The horizontal offset that shows column; hx itself when it does or when
// there is no such column.
int32_t offset_showing_column(const GridView& view, int32_t column);

// The window position of a cell's top left corner.
Point cell_origin(const GridView& view, Point grid_position, int32_t column, int32_t row);

// Where the editor lies over its cell, cut to the painter; no negative size.
Box inplace_box(const GridView& view, int32_t column, int32_t row);

// The rectangle and point of the context menu for a keyboard request on
// (column, row); -1 for either stands for none.
struct ItemMenuPlace {
    Box cell;
    Point point;
    bool operator==(const ItemMenuPlace&) const = default;
};
ItemMenuPlace item_menu_place(const GridView& view, int32_t column, int32_t row);

}  // namespace skin
