// The grid's arithmetic: column offsets, the cell and area under a point,
// scrolling a row or a column into view, and the rectangles of the editor and
// of a keyboard context menu, including grids whose rows have no height.
#include "skin/grid_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace skin {
// How gtest shows a rectangle that differs.
static std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.position.x << "," << b.position.y << " " << b.size.x << "x" << b.size.y << ")";
}
}  // namespace skin

namespace {

using skin::Box;
using skin::GridHit;
using skin::GridView;
using skin::Point;

TEST(GridColumns, FixedWidthsStayAndWeightsShareTheRest) {
    const struct {
        const char* name;
        std::vector<int32_t> widths;
        int painter_width;
        std::vector<int32_t> offsets;
    } cases[] = {
        {"the last weighted column takes the remainder", {30, -1, -2}, 130, {0, 30, 63, 130}},
        {"fixed columns wider than the painter leave nothing", {100, 80, -1}, 130, {0, 100, 180, 180}},
        {"one weighted column takes all", {-1}, 77, {0, 77}},
        {"a weighted column between fixed ones", {10, -3, 10}, 50, {0, 10, 40, 50}},
        {"three equal weights round down, the last gets the rest", {-1, -1, -1}, 100, {0, 33, 66, 100}},
        {"no columns", {}, 100, {0}},
        {"a zero width is fixed", {0, -1}, 20, {0, 0, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(skin::column_offsets(c.widths, c.painter_width), c.offsets);
    }
    EXPECT_EQ(skin::fixed_width({30, -1, 20, -2}), 50);
}

// A painter at (10, 20), 130 x 130, header 20, rows of 40, 10 rows, three
// columns 0, 30, 63, 130.
GridView sample_view(int32_t row_height = 40, int32_t header = 20, int32_t top = 0, int32_t hx = 0) {
    GridView v;
    v.painter = {{10, 20}, {130, 130}};
    v.header = header;
    v.row_height = row_height;
    v.top = top;
    v.hx = hx;
    v.rows = 10;
    v.offsets = {0, 30, 63, 130};
    return v;
}

TEST(GridHits, PointsFallInColumnsRowsAndAreas) {
    const struct {
        const char* name;
        GridView view;
        Point point;
        GridHit column, row;
        skin::GridArea area;
    } cases[] = {
        {"left of the painter", sample_view(), {9, 50}, {-1, 0}, {0, 10}, skin::AREA_ROWS},
        {"in the header", sample_view(), {45, 25}, {1, 5}, {0, -15}, skin::AREA_HEADER},
        {"first row, first pixel", sample_view(), {10, 40}, {0, 0}, {0, 0}, skin::AREA_ROWS},
        {"second row", sample_view(), {139, 85}, {2, 66}, {1, 5}, skin::AREA_ROWS},
        {"right of the last column", sample_view(), {140, 85}, {-1, 0}, {1, 5}, skin::AREA_ROWS},
        {"scrolled down by 4", sample_view(40, 20, 4), {20, 100}, {0, 10}, {5, 20}, skin::AREA_ROWS},
        {"scrolled right by 25", sample_view(40, 20, 0, 25), {20, 100}, {1, 5}, {1, 20}, skin::AREA_ROWS},
        // The last row the painter shows (partly) is the cap.
        {"below the painter is capped", sample_view(), {20, 400}, {0, 10}, {2, 280}, skin::AREA_OUTSIDE},
        {"above the painter", sample_view(), {20, 19}, {0, 10}, {0, -21}, skin::AREA_OUTSIDE},
        {"below the last row is no row", sample_view(40, 20, 9), {20, 100}, {0, 10}, {10, 20}, skin::AREA_ROWS},
        {"rows of height 0: no row anywhere", sample_view(0), {20, 100}, {0, 10}, {10, 0}, skin::AREA_ROWS},
        {"rows of negative height: no row", sample_view(-5), {20, 30}, {0, 10}, {10, 0}, skin::AREA_HEADER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(skin::column_at(c.view, c.point.x), c.column);
        EXPECT_EQ(skin::row_at(c.view, c.point.y), c.row);
        EXPECT_EQ(skin::area_at(c.view, c.point.y), c.area);
    }
}

TEST(GridScrolling, RowsAndColumnsComeIntoView) {
    // Ten rows of 40 without a header in a painter 130 high: a page of 3.
    GridView v = sample_view(40, 0);
    EXPECT_EQ(v.page(), 3);
    EXPECT_EQ(sample_view(0).page(), 0);
    const struct {
        int top, row, expected;
    } rows[] = {{0, 5, 3}, {0, 2, 0}, {0, 3, 1}, {4, 2, 2}, {4, 6, 4}, {4, 7, 5}};
    for (const auto& c : rows) EXPECT_EQ(skin::top_showing_row(c.top, 3, c.row), c.expected) << c.top << " " << c.row;

    // Columns 0, 100, 180, 260 in a painter 130 wide.
    v.offsets = {0, 100, 180, 260};
    const struct {
        int hx, column, expected;
    } columns[] = {
        {0, 0, 0},   {0, 1, 50}, {0, 2, 130}, {130, 0, 0},   {130, 1, 100},
        {60, 1, 60}, {0, -1, 0}, {70, 3, 70}, {200, 2, 180},
    };
    for (const auto& c : columns) {
        v.hx = c.hx;
        EXPECT_EQ(skin::offset_showing_column(v, c.column), c.expected) << c.hx << " " << c.column;
    }
}

TEST(GridCells, EditorAndMenuRectanglesStayInThePainter) {
    GridView v = sample_view(40, 20, 2, 10);
    EXPECT_EQ(skin::cell_origin(v, {10, 20}, 1, 3), (Point{30, 80}));

    const struct {
        const char* name;
        int column, row;
        Box expected;
    } editors[] = {
        {"a whole cell", 1, 3, {{30, 80}, {33, 40}}},
        {"the last visible row is cut by the painter", 2, 4, {{63, 120}, {67, 30}}},
        {"no such column", 5, 3, {{10, 20}, {0, 0}}},
    };
    for (const auto& c : editors) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(skin::inplace_box(v, c.column, c.row), c.expected);
    }

    const struct {
        const char* name;
        GridView view;
        int column, row;
        skin::ItemMenuPlace expected;
    } menus[] = {
        // No row current: a fifth into the painter, half a row lower.
        {"no current cell", sample_view(40, 0), -1, -1, {{{10, 20}, {0, 40}}, {36, 66}}},
        {"a current row, no column", sample_view(40, 20), -1, 1, {{{10, 80}, {0, 40}}, {36, 100}}},
        {"a current cell", sample_view(40, 20), 1, 1, {{{40, 80}, {33, 40}}, {56, 100}}},
        {"a row far below is kept above the bottom", sample_view(40, 20), -1, 9, {{{10, 130}, {0, 40}}, {36, 150}}},
        {"a header higher than half the painter", sample_view(40, 80), -1, 0, {{{10, 100}, {0, 40}}, {36, 120}}},
    };
    for (const auto& c : menus) {
        SCOPED_TRACE(c.name);
        const auto place = skin::item_menu_place(c.view, c.column, c.row);
        EXPECT_EQ(place.cell, c.expected.cell);
        EXPECT_EQ(place.point.x, c.expected.point.x);
        EXPECT_EQ(place.point.y, c.expected.point.y);
    }
}

}  // namespace
