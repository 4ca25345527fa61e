// A scroll bar's values within their range, the places of its parts, the
// thumb's drag, the repeat of a held part, and the bars a scroll view's
// content needs.
#include "skin/scroll_geometry.h"

#include <gtest/gtest.h>

namespace skin {
// How gtest shows a rectangle that differs.
static std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.position.x << "," << b.position.y << " " << b.size.x << "x" << b.size.y << ")";
}
}  // namespace skin

namespace {

using skin::Box;
using skin::Point;
using skin::ScrollValues;

TEST(ScrollValues, ClampKeepsTheInvariants) {
    const struct {
        const char* name;
        ScrollValues values;
        int value;
        int position, page, max;
    } cases[] = {
        {"past the end stops at max - page", {0, 10, 3, 0}, 9, 7, 3, 10},
        {"before the start stops at min", {0, 10, 3, 5}, -2, 0, 3, 10},
        {"inside is kept", {0, 10, 3, 0}, 4, 4, 3, 10},
        {"a page wider than the range shrinks to it", {0, 2, 3, 0}, 1, 0, 2, 2},
        {"max below min becomes min", {5, 2, 1, 0}, 9, 5, 0, 5},
        {"a negative page becomes 0", {0, 10, -4, 0}, 10, 10, 0, 10},
        {"an offset range", {-5, 5, 2, 0}, 4, 3, 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollValues v = c.values;
        EXPECT_EQ(v.clamp(c.value), c.position);
        EXPECT_EQ(v.page, c.page);
        EXPECT_EQ(v.max, c.max);
    }
}

struct LayoutCase {
    const char* name;
    bool vertical;
    Box bar;
    ScrollValues values;
    Box min_button, max_button, space_before, track, space_after;
};

TEST(ScrollBarLayout, PartsShareTheBarByPositionAndPage) {
    const LayoutCase cases[] = {
        // Free length 100 - 10 - 10 - 4 = 76: half of it before the thumb.
        {"vertical, second half shown",
         true,
         {{5, 20}, {12, 100}},
         {0, 10, 5, 5},
         {{5, 20}, {12, 10}},
         {{5, 110}, {12, 10}},
         {{5, 30}, {12, 38}},
         {{5, 68}, {12, 42}},
         {{5, 110}, {12, 0}}},
        {"vertical, at the start",
         true,
         {{0, 0}, {12, 100}},
         {0, 10, 5, 0},
         {{0, 0}, {12, 10}},
         {{0, 90}, {12, 10}},
         {{0, 10}, {12, 0}},
         {{0, 10}, {12, 42}},
         {{0, 52}, {12, 38}}},
        {"horizontal mirrors the vertical",
         false,
         {{20, 5}, {100, 12}},
         {0, 10, 5, 5},
         {{20, 5}, {10, 12}},
         {{110, 5}, {10, 12}},
         {{30, 5}, {38, 12}},
         {{68, 5}, {42, 12}},
         {{110, 5}, {0, 12}}},
        {"an empty range fills the bar with the thumb",
         true,
         {{0, 0}, {12, 100}},
         {3, 3, 0, 3},
         {{0, 0}, {12, 10}},
         {{0, 90}, {12, 10}},
         {{0, 10}, {12, 0}},
         {{0, 10}, {12, 80}},
         {{0, 90}, {12, 0}}},
        {"a bar shorter than its buttons lets the parts overlap",
         true,
         {{0, 0}, {12, 16}},
         {0, 10, 2, 4},
         {{0, 0}, {12, 10}},
         {{0, 6}, {12, 10}},
         {{0, 10}, {12, 0}},
         {{0, 10}, {12, -4}},
         {{0, 6}, {12, 0}}},
        {"a bar of no length puts every part at the origin",
         true,
         {{7, 7}, {12, 0}},
         {0, 10, 5, 5},
         {{0, 0}, {10, 10}},
         {{0, 0}, {10, 10}},
         {{0, 0}, {0, 0}},
         {{0, 0}, {0, 0}},
         {{0, 0}, {0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const skin::ScrollBarShape shape{c.vertical, {10, 10}, {10, 10}, {4, 4}};
        const auto parts = skin::layout_scroll_bar(shape, c.bar, c.values);
        EXPECT_EQ(parts.min_button, c.min_button);
        EXPECT_EQ(parts.max_button, c.max_button);
        EXPECT_EQ(parts.space_before, c.space_before);
        EXPECT_EQ(parts.track, c.track);
        EXPECT_EQ(parts.space_after, c.space_after);
    }
}

TEST(ScrollBarDrag, TheThumbOriginGivesAPositionInTheRange) {
    // A vertical bar at y 20, 100 long, ends of 10, thumb border 4: 76 free.
    const skin::ScrollBarShape shape{true, {12, 10}, {12, 10}, {4, 4}};
    const Box bar{{0, 20}, {12, 100}};
    const struct {
        const char* name;
        int thumb_y;
        int position;
    } cases[] = {
        {"at the top button", 30, 0},
        {"above the bar", -50, 0},
        {"half way", 30 + 38, 5},
        {"just short of a step", 30 + 7, 0},
        {"past the end of the bar", 500, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollValues v{0, 10, 3, 0};
        EXPECT_EQ(skin::dragged_position(shape, bar, v, {0, c.thumb_y}), c.position);
        // The bar then limits it by its page: never past max - page.
        EXPECT_LE(v.clamp(skin::dragged_position(shape, bar, v, {0, c.thumb_y})), 7);
    }
    // A bar with no free length stays at min.
    ScrollValues v{2, 10, 3, 0};
    EXPECT_EQ(skin::dragged_position(shape, {{0, 0}, {12, 24}}, v, {0, 400}), 2);
}

TEST(ScrollRepeat, AHeldPartActsAgainFromTheSixthTick) {
    skin::ScrollRepeat repeat;
    repeat.press();
    const bool expected[] = {false, false, false, false, false, true, true, true};
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(repeat.tick(), expected[i]) << "tick " << i + 1;
    repeat.press();
    EXPECT_FALSE(repeat.tick()) << "a new press starts the count again";
}

TEST(ScrollViewLayout, BarsAppearOnlyWhenTheContentDoesNotFit) {
    // View 100 x 80 with borders 2 and bars 10 thick, 1 from the content.
    const skin::ScrollViewFrame frame{{2, 2}, {2, 2}, {1, 1}, {1, 1}, 10, 10};
    const Box view{{10, 20}, {100, 80}};
    const struct {
        const char* name;
        Point needed;
        skin::ScrollViewLayout expected;
    } cases[] = {
        {"exactly as high as the area", {96, 76}, {{{12, 22}, {96, 76}}, false, false}},
        {"one pixel higher", {80, 77}, {{{12, 22}, {84, 76}}, true, false}},
        {"higher, and the narrowed area is then too narrow", {90, 77}, {{{12, 22}, {84, 64}}, true, true}},
        {"wider only", {97, 60}, {{{12, 22}, {96, 64}}, false, true}},
        {"wider, and the lowered area is then too low", {97, 70}, {{{12, 22}, {84, 64}}, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(skin::layout_scroll_content(frame, view, c.needed), c.expected);
    }
    const auto bars = skin::place_scroll_bars(frame, {{12, 22}, {84, 64}});
    EXPECT_EQ(bars.vertical, (Box{{97, 23}, {10, 62}}));
    EXPECT_EQ(bars.horizontal, (Box{{13, 87}, {82, 10}}));
}

}  // namespace
