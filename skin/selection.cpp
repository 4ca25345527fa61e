#include "skin/selection.h"

#include <algorithm>

namespace skin {

void SelectionBase::set_highlight(int32_t column, int32_t row) {
    const bool changed = column != highlight_column_ || row != highlight_row_;
    highlight_column_ = column;
    highlight_row_ = row;
    if (changed) on_highlight_changed();
}

void SingleSelection::set_current(int32_t row) {
    if (row == current_) return;
    current_ = row;
    on_selection_changed();
    if (row >= 0 && row < row_count()) scroll_to_row(row);
}

void SingleSelection::select(int32_t row) {
    if (row >= 0 && row < row_count()) set_current(row);
}

bool SingleSelection::on_key(KeyCode key) {
    const int32_t n = row_count();
    if (n == 0) return false;
    switch (key) {
    case KEY_UP:
    case KEY_PAGE_UP:
        if (current_ == 0) return false;
        current_ = current_ == -1 ? 0 : current_ - 1;
        break;
    case KEY_DOWN:
    case KEY_PAGE_DOWN:
        if (current_ >= n - 1) return false;
        current_ = current_ == -1 ? 0 : current_ + 1;
        break;
    case KEY_HOME:
        current_ = 0;
        break;
    case KEY_END:
        current_ = n - 1;
        break;
    default:
        return false;
    }
    set_highlight(0, -1);
    scroll_to_row(current_);
    return true;
}

std::pair<int32_t, int32_t> MultiSelection::current_cell() {
    return {-1, selected_.empty() ? -1 : *selected_.begin()};
}

void MultiSelection::clear() {
    if (selected_.empty()) return;
    selected_.clear();
    on_selection_changed();
}

void MultiSelection::set_selected(int32_t row, bool flag) {
    if (row < 0 || row >= row_count()) return;
    const bool changed = flag ? selected_.insert(row).second : selected_.erase(row) != 0;
    if (changed) on_selection_changed();
}

void MultiSelection::select_only(int32_t row) {
    if (selected_.size() == 1 && *selected_.begin() == row) return;
    const bool was_empty = selected_.empty();
    selected_.clear();
    bool added = false;
    if (row >= 0 && row < row_count()) added = selected_.insert(row).second;
    if (!was_empty || added) on_selection_changed();
}

void MultiSelection::select_range(int32_t first, int32_t last) {
    const int32_t n = row_count();
    if (n == 0) return;
    const int32_t lo = first < 0 ? 0 : first;
    const int32_t hi = last < 0 ? 0 : std::min(last, n - 1);
    bool emptied = false;
    const bool inside = !selected_.empty() && *selected_.begin() >= lo && *selected_.rbegin() <= hi;
    if (!inside && !selected_.empty()) {
        selected_.clear();
        emptied = true;
    }
    bool added = false;
    for (int32_t row = lo; row <= hi; ++row) added |= selected_.insert(row).second;
    if (emptied || added) on_selection_changed();
}

void MultiSelection::on_row_pressed(int32_t row) {
    anchor_ = row;
    select_only(row);
}

void MultiSelection::on_row_dragged(int32_t row) {
    select_range(std::min(anchor_, row), std::max(anchor_, row));
}

void MultiSelection::on_row_alternative_pressed(int32_t row) {
    if (row >= 0 && row < row_count() && !is_selected(row)) select_only(row);
}

bool MultiSelection::on_key(KeyCode key) {
    const int32_t n = row_count();
    if (n == 0) return false;
    int32_t target;
    switch (key) {
    case KEY_UP:
    case KEY_PAGE_UP:
        target = selected_.empty() ? 0 : std::max(*selected_.begin() - 1, 0);
        break;
    case KEY_DOWN:
    case KEY_PAGE_DOWN:
        if (selected_.empty())
            target = n - 1;
        else
            target = *selected_.rbegin() < n - 1 ? *selected_.rbegin() + 1 : n - 1;
        break;
    default:
        return false;
    }
    clear();
    set_selected(target, true);
    set_highlight(0, -1);
    scroll_to_row(target);
    return true;
}

}  // namespace skin
