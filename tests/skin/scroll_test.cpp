// Scroll bars on a form of the grid test skin: values and the parts' places,
// the end buttons and spaces stepping, a held part repeating on the form
// timer, and the thumb dragged past the end.
#include "tests/skin/grid_fixture.h"
#include "tests/support/host_files.h"

#include <memory>

namespace {

using grid_testing::GridTest;
using skin::ControlScrollBar;
using skin::Point;

class ScrollBars : public GridTest {
protected:
    // A vertical bar at (20, 10), 12 x 100: end buttons of 10, a thumb of at
    // least 4, so 76 pixels are shared by position and page.
    std::unique_ptr<ControlScrollBar> make_bar(int min, int max, int page, int position) {
        auto bar = std::make_unique<ControlScrollBar>(*form_, u"GridVBar", skin::MODE_TEMPLATE);
        bar->set_bounds({20, 10}, {12, 100});
        bar->set_range(min, max);
        bar->set_page(page);
        bar->set_position(position, false);
        form_->scrolls = 0;
        return bar;
    }
    static Point centre(skin::Control& c) { return c.position() + Point{c.size().x / 2, c.size().y / 2}; }
};

struct PartBounds {
    int y, h;
    bool operator==(const PartBounds&) const = default;
};
std::ostream& operator<<(std::ostream& out, const PartBounds& b) {
    return out << "y " << b.y << " h " << b.h;
}

TEST_F(ScrollBars, ValuesStayInRangeAndPlaceTheParts) {
    const struct {
        const char* name;
        int min, max, page, position;
        int expect_position, expect_page;
        PartBounds before, track, after;
    } cases[] = {
        {"second half shown", 0, 10, 5, 5, 5, 5, {20, 38}, {58, 42}, {100, 0}},
        {"first half shown", 0, 10, 5, 0, 0, 5, {20, 0}, {20, 42}, {62, 38}},
        {"a position past the end stops at max - page", 0, 10, 3, 9, 7, 3, {20, 53}, {73, 27}, {100, 0}},
        {"a page wider than the range shrinks to it", 0, 2, 3, 1, 0, 2, {20, 0}, {20, 80}, {100, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = make_bar(c.min, c.max, c.page, c.position);
        EXPECT_EQ(bar->position(), c.expect_position);
        EXPECT_EQ(bar->page(), c.expect_page);
        auto& up = bar->part(ControlScrollBar::PART_MIN);
        auto& down = bar->part(ControlScrollBar::PART_MAX);
        EXPECT_EQ(up.position(), (Point{20, 10}));
        EXPECT_EQ(up.size(), (Point{12, 10}));
        EXPECT_EQ(down.position(), (Point{20, 100}));
        EXPECT_EQ(down.size(), (Point{12, 10}));
        const auto part = [&](ControlScrollBar::PartIndex i) {
            return PartBounds{bar->part(i).position().y, bar->part(i).size().y};
        };
        EXPECT_EQ(part(ControlScrollBar::PART_SPACE_BEFORE), c.before);
        EXPECT_EQ(part(ControlScrollBar::PART_TRACK), c.track);
        EXPECT_EQ(part(ControlScrollBar::PART_SPACE_AFTER), c.after);
        EXPECT_EQ(bar->track_size().y, c.track.h);
    }
}

TEST_F(ScrollBars, PartsStepByOneOrByAPage) {
    const struct {
        const char* name;
        ControlScrollBar::PartIndex part;
        int position;
        int after;
    } cases[] = {
        {"the end button before steps back", ControlScrollBar::PART_MIN, 4, 3},
        {"the end button after steps on", ControlScrollBar::PART_MAX, 4, 5},
        {"the space before pages back", ControlScrollBar::PART_SPACE_BEFORE, 4, 1},
        {"the space after pages on", ControlScrollBar::PART_SPACE_AFTER, 4, 7},
        {"paging stops at the start", ControlScrollBar::PART_SPACE_BEFORE, 2, 0},
        {"the thumb does not step", ControlScrollBar::PART_TRACK, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = make_bar(0, 10, 3, c.position);
        const Point at = centre(bar->part(c.part));
        form_->on_pointer_down(at, false);
        form_->on_pointer_up(at, false);
        EXPECT_EQ(bar->position(), c.after);
        EXPECT_EQ(form_->scrolls, c.after != c.position ? 1 : 0) << "one scroll event per change";
        EXPECT_TRUE(grid_testing::events.empty()) << "a part raises no click";
    }
}

TEST_F(ScrollBars, AHeldPartRepeatsUntilReleased) {
    auto bar = make_bar(0, 100, 10, 0);
    const Point at = centre(bar->part(ControlScrollBar::PART_MAX));
    form_->on_pointer_down(at, false);
    EXPECT_EQ(bar->position(), 1) << "a step at the press";
    // The form timer ticks every 50 ms; a step of the clock brings at most
    // one tick, as the platform's timer messages do not pile up.
    const int expected[] = {1, 1, 1, 1, 1, 2, 3, 4, 5};
    for (size_t tick = 0; tick < std::size(expected); ++tick) {
        step(50);
        EXPECT_EQ(bar->position(), expected[tick]) << "after " << 50 * (tick + 1) << " ms";
    }
    form_->on_pointer_up(at, false);
    step(500);
    EXPECT_EQ(bar->position(), 5) << "the release stops the repeat";
}

TEST_F(ScrollBars, TheDraggedThumbStaysInsideTheRange) {
    const struct {
        const char* name;
        int drag_y;
        int position;
    } cases[] = {
        {"half way down", 38, 5},
        {"far past the end stops at max - page", 400, 7},
        {"far above the start", -400, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = make_bar(0, 10, 3, 0);
        const Point at = centre(bar->part(ControlScrollBar::PART_TRACK));
        form_->on_pointer_down(at, false);
        form_->on_pointer_move(at + Point{0, c.drag_y});
        form_->on_pointer_up(at + Point{0, c.drag_y}, false);
        EXPECT_EQ(bar->position(), c.position);
    }
}

TEST_F(ScrollBars, AValueTheSkinSetsIsReportedAndIgnored) {
    ce::PostQuitMessage(0);  // answers the box at once
    ControlScrollBar bar(*form_, u"GridBadBar", skin::MODE_TEMPLATE);
    pump();
    EXPECT_EQ(bar.page(), 1);
    const std::string log = testing_support::read_file(device_.host(".device/shell.log"));
    // A template instance has no control name of its own.
    const std::string box =
        "caption=\"Unsupported\" text=\"Form {FormGrid}\\x0aControl {}\\x0aCount Property {Page}\\x0a\"";
    EXPECT_NE(log.find(box), std::string::npos) << log << "\n" << box;
}

}  // namespace
