// Selection models of the list controls. ListSelection is where a list
// control (its rows, repainting and scrolling) and a selection mix-in (what
// is selected, and how presses and keys change it) meet: both derive from
// it virtually, so they share one.
#pragma once

#include "skin/key_code.h"

#include <cstdint>
#include <set>
#include <utility>

namespace skin {

class ListSelection {
public:
    virtual ~ListSelection() = default;
    // The list control's side.
    virtual int32_t row_count() = 0;
    virtual int32_t column_count() = 0;
    // The selection's side.
    virtual bool is_selected(int32_t row) = 0;
    virtual void on_row_pressed(int32_t row) = 0;
    virtual void on_row_dragged(int32_t row) = 0;
    virtual void on_row_released(int32_t row) = 0;
    virtual void on_row_alternative_pressed(int32_t row) = 0;
    virtual void on_row_alternative_released(int32_t row) = 0;
    virtual void set_highlight(int32_t column, int32_t row) = 0;
    virtual bool is_highlighted_row(int32_t row) = 0;
    virtual int32_t highlight_column() = 0;
    virtual int32_t highlight_row() = 0;
    // (column, row) a keyboard context menu refers to; the column is -1.
    virtual std::pair<int32_t, int32_t> current_cell() = 0;
    virtual bool on_key(KeyCode key) = 0;
    // The list control's reactions.
    virtual void on_selection_changed() = 0;
    virtual void on_highlight_changed() = 0;
    virtual void ensure_column_visible(int32_t column) = 0;
    virtual void scroll_to_row(int32_t row) = 0;
};

// The pointer-over cell, (-1, -1) for none.
class SelectionBase : public virtual ListSelection {
public:
    void set_highlight(int32_t column, int32_t row) override;
    bool is_highlighted_row(int32_t row) override { return row == highlight_row_; }
    int32_t highlight_column() override { return highlight_column_; }
    int32_t highlight_row() override { return highlight_row_; }
    void on_row_released(int32_t) override {}
    void on_row_alternative_released(int32_t) override {}

private:
    int32_t highlight_column_ = -1;
    int32_t highlight_row_ = -1;
};

// One current row, -1 for none.
class SingleSelection : public SelectionBase {
public:
    void select(int32_t row);
    void set_current(int32_t row);
    int32_t current() const { return current_; }

    bool is_selected(int32_t row) override { return row == current_; }
    std::pair<int32_t, int32_t> current_cell() override { return {-1, current_}; }
    void on_row_pressed(int32_t row) override { select(row); }
    void on_row_dragged(int32_t row) override { select(row); }
    void on_row_alternative_pressed(int32_t row) override { select(row); }
    bool on_key(KeyCode key) override;

private:
    int32_t current_ = -1;
};

// A set of rows, with the anchor of the last press for range selection.
class MultiSelection : public SelectionBase {
public:
    const std::set<int32_t>& selection() const { return selected_; }
    int32_t anchor() const { return anchor_; }
    void clear();
    void set_selected(int32_t row, bool flag);
    void select_only(int32_t row);
    void select_range(int32_t first, int32_t last);

    bool is_selected(int32_t row) override { return selected_.count(row) != 0; }
    std::pair<int32_t, int32_t> current_cell() override;
    void on_row_pressed(int32_t row) override;
    void on_row_dragged(int32_t row) override;
    void on_row_alternative_pressed(int32_t row) override;
    bool on_key(KeyCode key) override;

private:
    std::set<int32_t> selected_;
    int32_t anchor_ = -1;
};

}  // namespace skin
