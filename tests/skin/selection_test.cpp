// The selection models' press, drag and key rules, on a list of n rows that
// counts its notifications.
#include "skin/selection.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using skin::KeyCode;

template <class Model>
class List : public Model {
public:
    explicit List(int rows) : rows_(rows) {}
    int32_t row_count() override { return rows_; }
    int32_t column_count() override { return 1; }
    void on_selection_changed() override { ++selection_changes; }
    void on_highlight_changed() override { ++highlight_changes; }
    void ensure_column_visible(int32_t) override {}
    void scroll_to_row(int32_t row) override { scrolled.push_back(row); }

    int selection_changes = 0;
    int highlight_changes = 0;
    std::vector<int> scrolled;

private:
    int rows_;
};

struct SingleKeyCase {
    const char* name;
    int rows;
    int current;
    KeyCode key;
    bool handled;
    int after;
};

TEST(SingleSelection, KeysMoveTheCurrentRow) {
    const SingleKeyCase cases[] = {
        {"up on row 0 does nothing", 5, 0, skin::KEY_UP, false, 0},
        {"down on the last row does nothing", 5, 4, skin::KEY_DOWN, false, 4},
        {"page down past the end does nothing", 5, 7, skin::KEY_PAGE_DOWN, false, 7},
        {"up without a current row takes row 0", 5, -1, skin::KEY_UP, true, 0},
        {"down without a current row takes row 0", 5, -1, skin::KEY_DOWN, true, 0},
        {"page up moves one row", 5, 3, skin::KEY_PAGE_UP, true, 2},
        {"down moves one row", 5, 3, skin::KEY_DOWN, true, 4},
        {"home", 5, 3, skin::KEY_HOME, true, 0},
        {"end", 5, 1, skin::KEY_END, true, 4},
        {"another key", 5, 1, skin::KEY_LEFT, false, 1},
        {"an empty list takes no key", 0, -1, skin::KEY_DOWN, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        List<skin::SingleSelection> list(c.rows);
        if (c.current >= 0) list.set_current(c.current);
        list.set_highlight(2, 3);
        list.scrolled.clear();
        const int changes = list.selection_changes;
        EXPECT_EQ(list.on_key(c.key), c.handled);
        EXPECT_EQ(list.current(), c.after);
        // A key move takes the highlight away and scrolls, and (as it
        // sets the row directly) tells the list nothing of a change.
        EXPECT_EQ(list.selection_changes, changes);
        if (c.handled) {
            EXPECT_EQ(list.highlight_row(), -1);
            EXPECT_EQ(list.highlight_column(), 0);
            EXPECT_EQ(list.scrolled, std::vector<int>{c.after});
        } else {
            EXPECT_EQ(list.highlight_row(), 3);
            EXPECT_TRUE(list.scrolled.empty());
        }
    }
}

TEST(SingleSelection, PressesSelectRowsInsideTheList) {
    List<skin::SingleSelection> list(4);
    list.on_row_pressed(2);
    EXPECT_EQ(list.current(), 2);
    EXPECT_EQ(list.selection_changes, 1);
    EXPECT_EQ(list.scrolled, std::vector<int>{2});
    list.on_row_dragged(2);  // unchanged: no notification
    list.on_row_pressed(4);  // below the last row
    list.on_row_alternative_pressed(-1);
    EXPECT_EQ(list.current(), 2);
    EXPECT_EQ(list.selection_changes, 1);
    EXPECT_TRUE(list.is_selected(2));
    EXPECT_EQ(list.current_cell(), std::make_pair(-1, 2));
    list.set_current(-1);  // clearing notifies but does not scroll
    EXPECT_EQ(list.selection_changes, 2);
    EXPECT_EQ(list.scrolled, std::vector<int>{2});
}

struct MultiCase {
    const char* name;
    int rows;
    std::set<int> before;
    void (*act)(List<skin::MultiSelection>&);
    std::set<int> after;
    int notifications;
    bool handled = true;
};

TEST(MultiSelection, OperationsAndKeysChangeTheSet) {
    using L = List<skin::MultiSelection>;
    const MultiCase cases[] = {
        {"up with nothing selected selects row 0", 8, {}, [](L& l) { EXPECT_TRUE(l.on_key(skin::KEY_UP)); }, {0}, 1},
        {"down with nothing selected selects the last row",
         8,
         {},
         [](L& l) { EXPECT_TRUE(l.on_key(skin::KEY_DOWN)); },
         {7},
         1},
        {"down from rows 3 and 5 selects only 6",
         8,
         {3, 5},
         [](L& l) { EXPECT_TRUE(l.on_key(skin::KEY_DOWN)); },
         {6},
         2},
        {"up from rows 3 and 5 selects only 2",
         8,
         {3, 5},
         [](L& l) { EXPECT_TRUE(l.on_key(skin::KEY_PAGE_UP)); },
         {2},
         2},
        {"down on the last row stays there", 8, {7}, [](L& l) { EXPECT_TRUE(l.on_key(skin::KEY_DOWN)); }, {7}, 2},
        {"up on row 0 stays there", 8, {0}, [](L& l) { EXPECT_TRUE(l.on_key(skin::KEY_UP)); }, {0}, 2},
        {"home is not a multi-selection key", 8, {3}, [](L& l) { EXPECT_FALSE(l.on_key(skin::KEY_HOME)); }, {3}, 0},
        {"an empty list takes no key", 0, {}, [](L& l) { EXPECT_FALSE(l.on_key(skin::KEY_DOWN)); }, {}, 0},
        {"a range around the selection keeps it and adds the rest",
         10,
         {3, 4},
         [](L& l) { l.select_range(2, 9); },
         {2, 3, 4, 5, 6, 7, 8, 9},
         1},
        {"a range beside the selection replaces it", 10, {0}, [](L& l) { l.select_range(2, 3); }, {2, 3}, 1},
        {"a range is cut to the list", 5, {}, [](L& l) { l.select_range(-3, 12); }, {0, 1, 2, 3, 4}, 1},
        {"a range that adds nothing says nothing", 5, {1, 2}, [](L& l) { l.select_range(1, 2); }, {1, 2}, 0},
        {"select_only outside the list empties the set", 5, {1, 2}, [](L& l) { l.select_only(9); }, {}, 1},
        {"select_only of the one selected row does nothing", 5, {1}, [](L& l) { l.select_only(1); }, {1}, 0},
        {"select_only outside an empty selection says nothing", 5, {}, [](L& l) { l.select_only(-1); }, {}, 0},
        {"set_selected ignores rows outside the list", 5, {1}, [](L& l) { l.set_selected(5, true); }, {1}, 0},
        {"set_selected removes", 5, {1, 2}, [](L& l) { l.set_selected(1, false); }, {2}, 1},
        {"a context press on a selected row keeps the selection",
         8,
         {2, 3, 4},
         [](L& l) { l.on_row_alternative_pressed(3); },
         {2, 3, 4},
         0},
        {"a context press elsewhere selects only that row",
         8,
         {2, 3, 4},
         [](L& l) { l.on_row_alternative_pressed(6); },
         {6},
         1},
        {"a press below the last row empties the selection", 8, {2}, [](L& l) { l.on_row_pressed(8); }, {}, 1},
        {"clear", 8, {2, 5}, [](L& l) { l.clear(); }, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        L list(c.rows);
        for (int row : c.before) list.set_selected(row, true);
        list.selection_changes = 0;
        c.act(list);
        EXPECT_EQ(list.selection(), c.after);
        EXPECT_EQ(list.selection_changes, c.notifications);
    }
}

TEST(MultiSelection, DraggingSelectsFromTheAnchor) {
    List<skin::MultiSelection> list(10);
    list.on_row_pressed(4);
    list.on_row_dragged(1);
    EXPECT_EQ(list.selection(), (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(list.anchor(), 4);
    list.on_row_dragged(6);
    EXPECT_EQ(list.selection(), (std::set<int>{4, 5, 6}));
    EXPECT_EQ(list.anchor(), 4);
    EXPECT_EQ(list.current_cell(), std::make_pair(-1, 4));
    list.on_row_alternative_pressed(9);
    EXPECT_EQ(list.anchor(), 4);
}

TEST(MultiSelection, KeyMovesTakeTheHighlightAndScroll) {
    List<skin::MultiSelection> list(6);
    list.set_highlight(1, 2);
    EXPECT_EQ(list.highlight_changes, 1);
    list.set_highlight(1, 2);
    EXPECT_EQ(list.highlight_changes, 1);
    ASSERT_TRUE(list.on_key(skin::KEY_DOWN));
    EXPECT_EQ(list.highlight_row(), -1);
    EXPECT_EQ(list.highlight_column(), 0);
    EXPECT_TRUE(list.is_highlighted_row(-1));
    EXPECT_EQ(list.scrolled, std::vector<int>{5});
}

}  // namespace
