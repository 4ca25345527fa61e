// The grid on a form of the grid test skin: its layout and bars, taps in
// the rows and the header, keys and the Enter hold, the pointer-over cell,
// painting, in-place editing accepted and cancelled, both selection models,
// and grids whose rows have no height.
#include "platform/display/virtual_keys.h"
#include "skin/edit.h"
#include "tests/skin/drawing_support.h"
#include "tests/skin/grid_fixture.h"
#include "tests/support/death_test_style.h"

#include <algorithm>
#include <functional>

#include <memory>
#include <vector>

namespace {

using grid_testing::events;
using grid_testing::GridTest;
using skin::Point;
using skin_testing::Offscreen;

struct Bounds {
    int x, y, w, h;
    bool operator==(const Bounds&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Bounds& b) {
    return out << "(" << b.x << "," << b.y << " " << b.w << "x" << b.h << ")";
}
Bounds bounds_of(const skin::Control& c) {
    return {c.position().x, c.position().y, c.size().x, c.size().y};
}

// A grid of rows x widths.size() cells that notes what it paints.
template <class Model>
class TestGrid : public skin::ControlGrid, public Model {
public:
    TestGrid(skin::Container& container, const std::u16string& name, int rows, std::vector<int32_t> widths,
             int header = 0)
        : ControlGrid(container, name, skin::MODE_NORMAL), rows_(rows), widths_(std::move(widths)), header_(header) {}

    int32_t row_count() override { return rows_; }
    int32_t column_count() override { return static_cast<int32_t>(widths_.size()); }
    int32_t column_width(int32_t column) override { return widths_[column]; }
    int32_t header_height() override { return header_; }
    int32_t marker_width(int32_t) override { return marker_; }
    void on_marker_pressed(const skin::GridItemRecord& item) override {
        events.push_back("marker " + std::to_string(item.row));
    }
    void draw_cell(int32_t column, int32_t row, skin::Canvas&, Point position, Point, bool selected,
                   bool highlighted) override {
        painted.push_back(std::to_string(column) + "," + std::to_string(row) + "@" +
                          grid_testing::point_text(position) + (selected ? " sel" : "") + (highlighted ? " hi" : ""));
    }

    void set_rows(int rows) { rows_ = rows; }
    void set_widths(std::vector<int32_t> widths) { widths_ = std::move(widths); }

    std::vector<std::string> painted;
    int marker_ = 0;

private:
    int rows_;
    std::vector<int32_t> widths_;
    int header_;
};

using SingleGrid = TestGrid<skin::SingleSelection>;
using MultiGrid = TestGrid<skin::MultiSelection>;

class Grids : public GridTest {
public:
    template <class Grid>
    std::unique_ptr<Grid> make(const std::u16string& name, int rows, std::vector<int32_t> widths, int header = 0) {
        auto grid = std::make_unique<Grid>(*form_, name, rows, std::move(widths), header);
        form_->relayout();
        form_->set_active(true);
        grid->refresh();
        events.clear();
        return grid;
    }
    void tap(Point down, Point up) {
        form_->on_pointer_down(down, false);
        form_->on_pointer_up(up, false);
    }
};

TEST_F(Grids, ColumnsAndBarsFollowTheContent) {
    const struct {
        const char* name;
        int rows;
        std::vector<int32_t> widths;
        Bounds painter;
        bool vertical, horizontal;
        std::vector<int32_t> offsets;
        int page;
    } cases[] = {
        {"everything fits", 3, {30, -1, -2}, {10, 20, 130, 130}, false, false, {0, 30, 63, 130}, 3},
        {"a row more than fits", 4, {30, -1, -2}, {10, 20, 120, 130}, true, false, {0, 30, 60, 120}, 3},
        // Two rows fit: the page is no longer than the rows.
        {"fixed columns wider than the painter", 2, {100, 80}, {10, 20, 130, 120}, false, true, {0, 100, 180}, 2},
        {"both bars", 10, {100, 80}, {10, 20, 120, 120}, true, true, {0, 100, 180}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = make<SingleGrid>(u"List", c.rows, c.widths);
        EXPECT_EQ(bounds_of(grid->painter()), c.painter);
        EXPECT_EQ(grid->vertical_bar().own_visible(), c.vertical);
        EXPECT_EQ(grid->horizontal_bar().own_visible(), c.horizontal);
        EXPECT_EQ(grid->column_offsets(), c.offsets);
        EXPECT_EQ(grid->vertical_bar().page(), c.page);
        EXPECT_EQ(grid->vertical_bar().max(), c.rows);
        EXPECT_EQ(grid->horizontal_bar().max(), c.offsets.back());
        EXPECT_EQ(grid->horizontal_bar().page(), std::min(c.painter.w, c.offsets.back()));
        if (c.vertical) {
            EXPECT_EQ(bounds_of(grid->vertical_bar()), (Bounds{130, 20, 10, c.painter.h}));
        }
        if (c.horizontal) {
            EXPECT_EQ(bounds_of(grid->horizontal_bar()), (Bounds{10, 140, c.painter.w, 10}));
        }
    }
}

TEST_F(Grids, TapsSelectRowsAndRaiseClicks) {
    // Header 20, rows of 40 from y 40; columns 0, 30, 63, 130 from x 10.
    const struct {
        const char* name;
        Point down, up;
        std::vector<std::string> events;
        int current;
    } cases[] = {
        {"a tap on a cell", {20, 50}, {20, 50}, {"change List", "item List 0,0 in 10,10 at 20,50"}, 0},
        {"released on another row", {50, 50}, {50, 95}, {"change List", "item List 1,1 in 10,15 at 50,95"}, 0},
        {"released outside the grid", {50, 95}, {50, 300}, {"change List"}, 1},
        {"a tap in the header", {45, 25}, {46, 30}, {"header List 1 6,-10"}, -1},
        {"pressed in the header, released in the rows", {45, 25}, {45, 60}, {}, -1},
        {"below the last row is no row", {20, 145}, {20, 145}, {"item List 0,2 in 10,25 at 20,145"}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = make<SingleGrid>(u"List", 2, {30, -1, -2}, 20);
        tap(c.down, c.up);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(grid->current(), c.current);
    }
}

TEST_F(Grids, AContextTapOnARowAsksForItsMenu) {
    auto grid = make<MultiGrid>(u"List", 5, {-1}, 20);
    grid->select_range(0, 2);
    events.clear();
    form_->on_alternative_pointer_down({20, 90}, false);
    form_->on_alternative_pointer_up({20, 90}, false);
    // A selected row keeps the whole selection for its menu.
    EXPECT_EQ(events, (std::vector<std::string>{"context List 0,1 in 10,10 at 20,90"}));
    EXPECT_EQ(grid->selection(), (std::set<int32_t>{0, 1, 2}));
    events.clear();
    form_->on_alternative_pointer_down({20, 25}, false);
    form_->on_alternative_pointer_up({20, 25}, false);
    EXPECT_TRUE(events.empty()) << "a context press in the header is no press";
}

TEST_F(Grids, ADragSelectsARangeInAMultipleSelection) {
    auto grid = make<MultiGrid>(u"List", 3, {-1}, 0);
    form_->on_pointer_down({20, 130}, false);
    form_->on_pointer_move({20, 50});
    EXPECT_EQ(grid->selection(), (std::set<int32_t>{0, 1, 2}));
    form_->on_pointer_move({20, 80});
    EXPECT_EQ(grid->selection(), (std::set<int32_t>{1, 2})) << "the anchor stays at the pressed row";
    EXPECT_EQ(grid->highlight_row(), 1);
    form_->on_pointer_up({20, 80}, false);
    EXPECT_EQ(events.back(), "item List 0,1 in 10,20 at 20,80");
}

TEST_F(Grids, RowLooksFallBackToTheLooksTheSkinGives) {
    // List names only ItemNormal and ItemSelection; Flat names all five.
    const struct {
        bool selected, highlighted;
        int list_red, flat_red;
    } cases[] = {
        {false, false, 10, 10},
        {true, false, 20, 20},
        {false, true, 10, 30},
        {true, true, 20, 40},
    };
    auto list = make<SingleGrid>(u"List", 3, {-1});
    auto flat = make<SingleGrid>(u"Flat", 3, {-1});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << c.selected << " highlighted " << c.highlighted);
        EXPECT_EQ(list->item_look(c.selected, c.highlighted).color.red, c.list_red);
        EXPECT_EQ(flat->item_look(c.selected, c.highlighted).color.red, c.flat_red);
    }
    EXPECT_EQ(list->header_look().color.red, 10);
    EXPECT_EQ(flat->header_look().color.red, 50);
}

TEST_F(Grids, TheMarkerZoneIsPressedInsteadOfTheRow) {
    auto grid = make<SingleGrid>(u"List", 3, {30, -1}, 0);
    grid->marker_ = 8;
    tap({17, 25}, {17, 25});
    tap({18, 65}, {18, 65});
    EXPECT_EQ(events, (std::vector<std::string>{"marker 0", "change List", "item List 0,1 in 8,5 at 18,65"}));
}

TEST_F(Grids, KeysMoveTheSelectionAndScrollWholeRows) {
    // Ten rows of 40 without a header in a painter 130 high: a page of 3.
    const struct {
        const char* name;
        bool multi;
        std::vector<skin::KeyCode> keys;
        int row, top;
        bool last_handled;
    } cases[] = {
        {"single: down from none takes row 0", false, {skin::KEY_DOWN}, 0, 0, true},
        {"single: five downs scroll by two", false, std::vector<skin::KeyCode>(5, skin::KEY_DOWN), 4, 2, true},
        {"single: end shows the last page", false, {skin::KEY_END}, 9, 7, true},
        {"single: end then up", false, {skin::KEY_END, skin::KEY_UP, skin::KEY_UP, skin::KEY_UP}, 6, 6, true},
        {"single: up on row 0 is not handled", false, {skin::KEY_HOME, skin::KEY_UP}, 0, 0, false},
        {"multi: down from none takes the last row", true, {skin::KEY_DOWN}, 9, 7, true},
        {"multi: up from none takes row 0", true, {skin::KEY_UP}, 0, 0, true},
        {"multi: home is not a move", true, {skin::KEY_HOME}, -1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<skin::ControlGrid> grid;
        std::function<int()> row;
        if (c.multi) {
            auto g = make<MultiGrid>(u"List", 10, {-1});
            row = [p = g.get()] { return p->current_cell().second; };
            grid = std::move(g);
        } else {
            auto g = make<SingleGrid>(u"List", 10, {-1});
            row = [p = g.get()] { return p->current(); };
            grid = std::move(g);
        }
        grid->take_focus();
        bool handled = false;
        for (skin::KeyCode key : c.keys) handled = grid->on_keydown(key);
        EXPECT_EQ(handled, c.last_handled);
        EXPECT_EQ(row(), c.row);
        EXPECT_EQ(grid->vertical_bar().position(), c.top);
    }
}

TEST_F(Grids, EnterHeldHalfASecondOpensTheMenuOfTheCurrentRow) {
    const struct {
        const char* name;
        int current;
        std::uint32_t held_ms;
        std::vector<std::string> events;
    } cases[] = {
        // No current row: a fifth into the painter, half a row lower.
        {"no current row", -1, 500, {"context List -1,-1 in 0,20 at 34,66"}},
        {"row 1", 1, 500, {"context List -1,1 in 0,20 at 34,80"}},
        {"released too early", 1, 499, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = make<SingleGrid>(u"List", 10, {-1});
        if (c.current >= 0) grid->set_current(c.current);
        events.clear();
        EXPECT_FALSE(grid->on_keydown(skin::KEY_ENTER)) << "Enter stays the form's action key";
        EXPECT_FALSE(grid->on_keydown(skin::KEY_ENTER)) << "a repeated key-down does not restart the hold";
        step(c.held_ms);
        grid->on_keyup(skin::KEY_ENTER);
        step(600);
        EXPECT_EQ(events, c.events);
    }
    auto grid = make<SingleGrid>(u"List", 10, {-1});
    grid->on_keydown(skin::KEY_ENTER);
    grid->on_focus_lost();
    step(600);
    EXPECT_TRUE(events.empty()) << "the hold ends with the focus";
    EXPECT_TRUE(grid->on_keydown(skin::KEY_CONTEXT_MENU));
    EXPECT_EQ(events, (std::vector<std::string>{"context List -1,-1 in 0,20 at 34,66"}));
}

TEST_F(Grids, ThePainterDrawsTheVisibleRowsWithTheirState) {
    auto grid = make<SingleGrid>(u"List", 10, {30, -1}, 20);
    grid->vertical_bar().set_position(4, false);
    grid->set_current(5);
    form_->on_pointer_move({50, 50});
    ASSERT_EQ(grid->highlight_row(), 4);
    grid->painted.clear();
    Offscreen screen(240, 268, ce::RGB(0, 0, 0));
    grid->painter().paint(screen.canvas(), {0, 0}, {240, 268});
    EXPECT_EQ(grid->painted, (std::vector<std::string>{"0,4@10,40 hi", "1,4@40,40 hi", "0,5@10,80 sel", "1,5@40,80 sel",
                                                       "0,6@10,120", "1,6@40,120"}));
    EXPECT_EQ(screen.canvas().clip_depth(), 1u) << "the painter restores the clip";
    // The pointer leaving the grid takes the highlight with it.
    form_->on_pointer_move({200, 250});
    EXPECT_EQ(grid->highlight_row(), -1);
}

// A control that edits a cell: it notes the keys it gets.
class Editor : public form_testing::Probe {
public:
    using Probe::Probe;
};

TEST_F(Grids, InPlaceEditingEndsOnceAcceptedOrCancelled) {
    const struct {
        const char* name;
        std::function<void(Grids&, skin::ControlGrid&)> end;
        std::string event;
    } cases[] = {
        {"Esc cancels", [](Grids&, skin::ControlGrid& g) { EXPECT_TRUE(g.on_keydown(skin::KEY_ESC)); },
         "edit-end List 1,5 cancelled"},
        {"Enter accepts", [](Grids&, skin::ControlGrid& g) { EXPECT_TRUE(g.on_keydown(skin::KEY_ENTER)); },
         "edit-end List 1,5 accepted"},
        {"a tap elsewhere in the grid accepts",
         [](Grids& t, skin::ControlGrid&) {
             t.tap({20, 50}, {20, 50});
         },
         "edit-end List 1,5 accepted"},
        {"losing the focus accepts", [](Grids&, skin::ControlGrid& g) { g.on_focus_lost(); },
         "edit-end List 1,5 accepted"},
        {"disabling cancels", [](Grids&, skin::ControlGrid& g) { g.set_enabled(false); },
         "edit-end List 1,5 cancelled"},
        {"another edit accepts the first", [](Grids&, skin::ControlGrid& g) { g.start_inplace_edit(nullptr, 0, 0); },
         "edit-end List 1,5 accepted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = make<SingleGrid>(u"List", 10, {30, -1}, 20);
        grid->take_focus();
        Editor editor(*grid->get_panel_container(), u"Editor", skin::MODE_INTERNAL);
        editor.takes_keys = true;
        editor.set_visible(false);
        events.clear();
        grid->start_inplace_edit(&editor, 1, 5);
        // Row 5 comes into view: the page is 2 below the header.
        EXPECT_EQ(grid->vertical_bar().position(), 4);
        EXPECT_EQ(bounds_of(editor), (Bounds{40, 80, 90, 40}));
        EXPECT_TRUE(editor.own_visible());
        EXPECT_TRUE(editor.has_focus());
        EXPECT_EQ(editor.z_order(), 1);
        // Other keys go to the editor.
        EXPECT_TRUE(grid->on_keydown(skin::KEY_LEFT));
        EXPECT_EQ(events.back(), "keydown Left Editor");
        events.clear();
        c.end(*this, *grid);
        const auto ends = std::count_if(events.begin(), events.end(),
                                        [](const std::string& e) { return e.rfind("edit-end", 0) == 0; });
        EXPECT_EQ(ends, 1) << testing::PrintToString(events);
        EXPECT_NE(std::find(events.begin(), events.end(), c.event), events.end()) << testing::PrintToString(events);
        EXPECT_FALSE(grid->is_editing());
        EXPECT_FALSE(editor.own_visible());
        EXPECT_EQ(grid->edit_row(), -1);
        grid->end_inplace_edit(true);
        EXPECT_EQ(ends, std::count_if(events.begin(), events.end(),
                                      [](const std::string& e) { return e.rfind("edit-end", 0) == 0; }))
            << "no second end";
    }
}

TEST_F(Grids, AnEditFieldEditsACellUntilEnterOrEsc) {
    const struct {
        skin::KeyCode key;
        const char* event;
    } cases[] = {
        {skin::KEY_ENTER, "edit-end List 1,2 accepted"},
        {skin::KEY_ESC, "edit-end List 1,2 cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        auto grid = make<SingleGrid>(u"List", 10, {30, -1}, 20);
        grid->take_focus();
        skin::ControlEdit edit(*grid->get_panel_container(), u"GridEdit", skin::MODE_TEMPLATE);
        edit.set_text(u"take");
        edit.set_selection(4, 4);
        grid->start_inplace_edit(&edit, 1, 2);
        EXPECT_EQ(bounds_of(edit), (Bounds{40, 80, 90, 40})) << "row 2 scrolled into the page of two";
        // Typed text and caret keys reach the field through the form.
        EXPECT_TRUE(form_->on_text(u"s"));
        EXPECT_TRUE(form_->on_keydown(skin::KEY_LEFT));
        EXPECT_TRUE(form_->on_text(u"n"));
        EXPECT_EQ(edit.get_text(), u"takens");
        events.clear();
        EXPECT_TRUE(form_->on_keydown(c.key));
        EXPECT_EQ(events, (std::vector<std::string>{c.event}));
        EXPECT_FALSE(edit.own_visible());
        EXPECT_EQ(edit.get_text(), u"takens") << "the grid's owner decides what to do with the text";
    }
}

TEST_F(Grids, AReloadKeepsTheGridAndItsBars) {
    auto grid = make<SingleGrid>(u"List", 10, {30, -1}, 20);
    grid->vertical_bar().set_position(3, false);
    form_->reload();
    grid->refresh();
    EXPECT_EQ(bounds_of(grid->painter()), (Bounds{10, 20, 120, 130}));
    EXPECT_EQ(grid->vertical_bar().page(), 2);
    EXPECT_EQ(grid->vertical_bar().position(), 3) << "the program's values stay";
    events.clear();
    tap({20, 50}, {20, 50});
    EXPECT_EQ(events, (std::vector<std::string>{"change List", "item List 0,3 in 10,10 at 20,50"}));
}

TEST_F(Grids, RowsOfNoHeightMeanNoRows) {
    // "Flat" has an ItemHeight of 0, "Sunk" one of -3.
    for (const char16_t* name : {u"Flat", u"Sunk"}) {
        SCOPED_TRACE(form_testing::narrow(name));
        auto grid = make<SingleGrid>(name, 5, {-1});
        const Point inside = grid->painter().position() + Point{5, 5};
        tap(inside, inside);
        form_->on_alternative_pointer_down(inside, false);
        form_->on_alternative_pointer_up(inside, false);
        form_->on_pointer_move(inside);
        grid->take_focus();
        for (skin::KeyCode key : {skin::KEY_DOWN, skin::KEY_UP, skin::KEY_END, skin::KEY_CONTEXT_MENU, skin::KEY_ENTER})
            EXPECT_FALSE(grid->on_keydown(key)) << form_testing::narrow(skin::key_name(key));
        step(600);
        EXPECT_TRUE(events.empty()) << testing::PrintToString(events);
        EXPECT_EQ(grid->current(), -1);
        grid->painted.clear();
        Offscreen screen(240, 268, ce::RGB(0, 0, 0));
        grid->painter().paint(screen.canvas(), {0, 0}, {240, 268});
        EXPECT_TRUE(grid->painted.empty());
    }
}

}  // namespace

namespace {

using GridDeath = Grids;

TEST_F(GridDeath, AnEditorElsewhereOrColumnsChangedWithoutRefreshEndTheProgram) {
    testing_support::ScopedDeathTestStyle style("threadsafe");
    auto grid = make<SingleGrid>(u"List", 3, {-1});
    form_testing::Probe outside(*form_, u"Plain");
    EXPECT_EXIT(grid->start_inplace_edit(&outside, 0, 0), testing::ExitedWithCode(fatal_exit_status), "");
    grid->set_widths({-1, -1});
    Offscreen screen(240, 268, ce::RGB(0, 0, 0));
    EXPECT_EXIT(grid->painter().paint(screen.canvas(), {0, 0}, {240, 268}), testing::ExitedWithCode(fatal_exit_status),
                "");
    grid->refresh();
    grid->painter().paint(screen.canvas(), {0, 0}, {240, 268});
    EXPECT_EQ(grid->painted.size(), 6u) << "after refresh, two columns of three rows";
}

}  // namespace
