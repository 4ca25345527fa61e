// Track and progress bars: positions from points in every orientation,
// the regions paint fills, the position's limits and the requests a press
// or a drag makes.
#include "skin/track.h"
#include "tests/skin/drawing_support.h"
#include "tests/skin/label_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using label_testing::LabelSkinTest;
using skin::BarRect;
using skin::ControlProgress;
using skin::Point;

class Bars : public LabelSkinTest {
protected:
    Bars() : form(controls(), u"FormBars"), bar(form, u"Bar", skin::MODE_NORMAL) {
        // (20, 30), 110 x 20, TrackSize 10.
        bar.set_bounds({20, 30}, {110, 20});
    }

    label_testing::RecordingForm form;
    ControlProgress bar;
};

TEST_F(Bars, TheSkinGivesOrientationPicturesAndThumb) {
    EXPECT_EQ(bar.orientation(), skin::ORIENTATION_LEFT_TO_RIGHT);
    EXPECT_EQ(bar.track_size(), 10);
    EXPECT_EQ(bar.position(), 0.0);
}

TEST_F(Bars, PointsGivePositionsInEveryOrientation) {
    const struct {
        int orientation;
        Point size;
        Point point;
        double expected;
    } cases[] = {
        // Left to right: (x - 5 - 20) / 100.
        {3, {110, 20}, {75, 35}, 0.5},
        {3, {110, 20}, {20, 35}, 0.0},  // before the start: limited
        {3, {110, 20}, {200, 35}, 1.0},
        // Right to left: (110 + 20 - 5 - x) / 100.
        {1, {110, 20}, {100, 35}, 0.25},
        // Top to bottom over a height of 110: (y - 5 - 30) / 100.
        {0, {20, 110}, {25, 85}, 0.5},
        // Bottom to top: (110 + 30 - 5 - y) / 100.
        {2, {20, 110}, {25, 110}, 0.25},
        // A bar as long as its thumb has no range.
        {3, {10, 20}, {25, 35}, 0.0},
        {0, {20, 10}, {25, 35}, 0.0},
        // No such orientation.
        {4, {110, 20}, {75, 35}, 0.0},
        {-1, {110, 20}, {75, 35}, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " at " << c.point.x << "," << c.point.y);
        bar.set_orientation(c.orientation);
        bar.set_bounds({20, 30}, c.size);
        EXPECT_DOUBLE_EQ(bar.position_at(c.point), c.expected);
    }
}

TEST_F(Bars, PaintFillsTheRegionOfItsOrientation) {
    const struct {
        int orientation;
        Point size;
        double position;
        bool progress_underneath;
        BarRect fill, thumb;
    } cases[] = {
        // Progress over x .. x + 50, the thumb after it.
        {3, {110, 20}, 0.5, false, {{20, 30}, {50, 20}}, {{70, 30}, {10, 20}}},
        // Progress underneath, Background over x .. x + 75: the progress
        // shows from x + 75 to the end, where the thumb is.
        {1, {110, 20}, 0.25, true, {{20, 30}, {75, 20}}, {{95, 30}, {10, 20}}},
        {0, {20, 110}, 0.5, false, {{20, 30}, {20, 50}}, {{20, 80}, {20, 10}}},
        {2, {20, 110}, 0.25, true, {{20, 30}, {20, 75}}, {{20, 105}, {20, 10}}},
        {3, {110, 20}, 0.0, false, {{20, 30}, {0, 20}}, {{20, 30}, {10, 20}}},
        {3, {110, 20}, 1.0, false, {{20, 30}, {100, 20}}, {{120, 30}, {10, 20}}},
        // A thumb longer than the bar: nothing to fill, no negative sizes.
        {3, {6, 20}, 0.5, false, {{20, 30}, {0, 20}}, {{20, 30}, {10, 20}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " at " << c.position);
        bar.set_orientation(c.orientation);
        bar.set_bounds({20, 30}, c.size);
        bar.set_position(c.position);
        const auto layout = bar.layout();
        EXPECT_EQ(layout.progress_underneath, c.progress_underneath);
        EXPECT_EQ(layout.fill, c.fill);
        EXPECT_EQ(layout.thumb, c.thumb);
    }
}

TEST_F(Bars, PaintedPixelsFollowTheRegions) {
    // Orientation 1 at 0.25 on an offscreen of the bar's place: grey
    // background over the first 75 columns, green progress after it, the
    // red thumb over columns 75 .. 84.
    bar.set_orientation(skin::ORIENTATION_RIGHT_TO_LEFT);
    bar.set_position(0.25);
    skin_testing::Offscreen out(140, 60, 0xFFFFFF);
    bar.paint(out.canvas(), {0, 0}, {140, 60});
    const struct {
        int x;
        ce::COLORREF colour;
    } columns[] = {
        {19, 0xFFFFFF},  {20, 0x7F7F7F},  {94, 0x7F7F7F},  {95, 0x0000FF},
        {104, 0x0000FF}, {105, 0x00FF00}, {129, 0x00FF00}, {130, 0xFFFFFF},
    };
    for (const auto& c : columns) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(out.pixel(c.x, 40), c.colour);
    }
}

TEST_F(Bars, PositionsAreLimitedAndOnlyChangesAreRaised) {
    const struct {
        const char* what;
        double value;
        double stored;
        bool raised;
    } steps[] = {
        {"above the range", 1.7, 1.0, true},
        {"the same again", 1.0, 1.0, false},
        {"inside", 0.3, 0.3, true},
        {"below", -2.0, 0.0, true},
        {"below again", -0.1, 0.0, false},
        {"not a number counts as the start", std::numeric_limits<double>::quiet_NaN(), 0.0, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        form.events.clear();
        bar.set_position(s.value);
        EXPECT_EQ(bar.position(), s.stored);
        EXPECT_EQ(form.events, s.raised ? std::vector<std::string>{"state Bar"} : std::vector<std::string>{});
    }
    const struct {
        double min, max, value, stored;
    } ranges[] = {
        {0, 200, 50, 0.25}, {100, 200, 150, 0.5},  {10, 10, 10, 0.0},  // an empty range
        {0, 100, 250, 1.0}, {200, 100, 175, 0.25},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(testing::Message() << r.min << ".." << r.max << " at " << r.value);
        bar.set_position_in_range(r.min, r.max, r.value);
        EXPECT_DOUBLE_EQ(bar.position(), r.stored);
    }
}

TEST_F(Bars, PressesAndDragsRequestPositionsWithoutMovingTheBar) {
    const struct {
        const char* action;
        Point point;
        bool double_click;
        std::vector<std::string> events;
    } steps[] = {
        {"move", {75, 35}, false, {}},  // no drag yet
        {"down", {75, 35}, true, {}},   // a double tap requests nothing
        {"move", {75, 35}, false, {}},
        {"down", {75, 35}, false, {"request Bar 0.500000"}},
        {"move", {45, 35}, false, {"request Bar 0.200000"}},
        {"up", {45, 35}, false, {}},
        {"move", {95, 35}, false, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.action) + " " + std::to_string(s.point.x));
        form.events.clear();
        const std::string a = s.action;
        if (a == "down")
            bar.on_pointer_down(s.point, s.double_click);
        else if (a == "up")
            bar.on_pointer_up(s.point, s.double_click);
        else
            bar.on_pointer_move(s.point);
        EXPECT_EQ(form.events, s.events);
        EXPECT_EQ(bar.position(), 0.0) << "the owner sets the position";
    }
}

}  // namespace
