#include "skin/grid.h"

#include "foundation/log.h"
#include "skin/container.h"

namespace skin {

namespace {
constexpr double kHoldSeconds = 0.5;
}

ControlGrid::ControlGrid(Container& container, const std::u16string& name, ControlMode mode)
    : ControlScrollView(container, name, mode) {
    painter_ = std::make_unique<Painter>(*this);
    load_properties();
}

ControlGrid::~ControlGrid() = default;

void ControlGrid::load_properties() {
    item_height_ = get_scaled_int(u"ItemHeight", 40);
    item_normal_.load(*this, u"ItemNormal");
    item_selection_.load(*this, u"ItemSelection", &item_normal_);
    item_highlight_.load(*this, u"ItemHighlight", &item_normal_);
    item_selection_highlight_.load(*this, u"ItemSelectionHighlight", &item_selection_);
    header_normal_.load(*this, u"HeaderNormal", &item_normal_);
    normal_ = get_picture(u"Normal", PictureRef());
    highlighted_ = get_picture(u"Highlighted", normal_);
    disabled_ = get_picture(u"Disabled", normal_);
}

void ControlGrid::reload() {
    ControlScrollView::reload();
    load_properties();
}

const Look& ControlGrid::look_for(bool selected, bool highlighted) const {
    if (selected && highlighted) return item_selection_highlight_;
    if (selected) return item_selection_;
    if (highlighted) return item_highlight_;
    return item_normal_;
}

GridView ControlGrid::view() {
    GridView v;
    v.painter = {painter_->position(), painter_->size()};
    v.header = header_height();
    v.row_height = row_height(0);
    v.top = vertical_bar().position();
    v.hx = horizontal_bar().position();
    v.rows = row_count();
    v.offsets = offsets_;
    return v;
}

void ControlGrid::set_bounds(Point position, Point size) {
    // Laid out even when the bounds stay: refresh and the keys rely on it.
    Control::set_bounds(position, size);
    get_panel_container()->store_bounds(position, size);
    const int32_t columns = column_count();
    const int32_t r = row_height(0);
    const int32_t h = header_height();
    const int32_t rows = r > 0 ? row_count() : 0;
    std::vector<int32_t> widths(std::max(0, columns));
    for (int32_t i = 0; i < columns; ++i) widths[i] = column_width(i);
    layout_content(*painter_, {fixed_width(widths), h + r * rows});
    offsets_ = skin::column_offsets(widths, painter_->size().x);
    if (r > 0) {
        vertical_bar().set_range(0, rows);
        vertical_bar().set_page((painter_->size().y - h) / r);
        horizontal_bar().set_range(0, offsets_.back());
        horizontal_bar().set_page(painter_->size().x);
    }
    place_bars();
    if (inplace_) {
        ensure_column_visible(edit_column_);
        scroll_to_row(edit_row_);
        const Box box = inplace_box(view(), edit_column_, edit_row_);
        inplace_->set_bounds(box.position, box.size);
        inplace_->set_visible(true);
    }
}

void ControlGrid::refresh() {
    apply_bounds();
    invalidate();
}

void ControlGrid::scroll_to_row(int32_t row) {
    if (row_height(0) <= 0) return;
    ControlScrollBar& bar = vertical_bar();
    const int32_t top = top_showing_row(bar.position(), bar.page(), row);
    if (top != bar.position()) bar.set_position(top, false);
}

void ControlGrid::ensure_column_visible(int32_t column) {
    const int32_t hx = offset_showing_column(view(), column);
    if (hx != horizontal_bar().position()) horizontal_bar().set_position(hx, false);
}

Point ControlGrid::cell_origin(int32_t column, int32_t row) {
    return skin::cell_origin(view(), position(), column, row);
}

void ControlGrid::on_selection_changed() {
    on_change_broadcast(*this);
    invalidate();
}

void ControlGrid::on_highlight_changed() {
    on_highlight_changed_broadcast(*this);
    invalidate();
}

void ControlGrid::start_inplace_edit(Control* control, int32_t column, int32_t row) {
    end_inplace_edit(true);
    if (!control) return;
    if (&control->container() != get_panel_container())
        fatal_error(u"ControlGrid::start_inplace_edit", u"inplace_control->get_container() != get_panel_container()");
    inplace_ = control;
    edit_column_ = column;
    edit_row_ = row;
    control->set_z_order(1);
    apply_bounds();
    control->take_focus();
}

void ControlGrid::end_inplace_edit(bool accepted) {
    if (!inplace_) return;
    // Forgotten first: hiding the editor or clearing the focus may come back
    // here, and the end is reported once.
    Control* control = inplace_;
    const InplaceEditRecord edit{edit_column_, edit_row_, accepted};
    inplace_ = nullptr;
    edit_column_ = -1;
    edit_row_ = -1;
    control->set_visible(false);
    get_panel_container()->set_focus(nullptr);
    on_inplace_edit_end(edit);
    invalidate();
}

void ControlGrid::show_item_menu() {
    const auto [column, row] = current_cell();
    const ItemMenuPlace place = item_menu_place(view(), column, row);
    on_item_alternative_click({column, row, {place.cell.size.x / 2, place.cell.size.y / 2}, place.point, false});
}

void ControlGrid::on_timer_event(Timer&) {
    show_item_menu();
}

void ControlGrid::on_scroll_broadcast(Control& sender) {
    if (&sender == &vertical_bar() || &sender == &horizontal_bar()) invalidate();
    Control::on_scroll_broadcast(sender);
}

void ControlGrid::on_focus_lost() {
    ControlScrollView::on_focus_lost();
    // The Enter key-up goes to whoever has the focus now: without this the
    // menu would open half a second after the grid lost it.
    hold_timer_.cancel();
    end_inplace_edit(true);
}

void ControlGrid::on_enabled_changed(bool flag) {
    ControlScrollView::on_enabled_changed(flag);
    if (!flag) end_inplace_edit(false);
}

void ControlGrid::set_context_gesture(bool flag) {
    Control::set_context_gesture(flag);
    painter_->set_context_gesture(flag);
}

const PictureRef& ControlGrid::background() {
    if (!is_enabled()) return disabled_;
    if (is_hovered()) return highlighted_;
    return normal_;
}

void ControlGrid::paint(Canvas& canvas, Point area_position, Point area_size) {
    background().draw(canvas, position(), size());
    ControlScrollView::paint(canvas, area_position, area_size);
}

bool ControlGrid::hit_test(Point point) {
    if (ControlScrollView::hit_test(point)) return true;
    return Control::hit_test(point) && !background().is_transparent_at(point, position(), size());
}

void ControlGrid::on_pointer_leave() {
    // The embedded container is not told, so the painter would keep the
    // pointer-over cell of a pointer that has gone.
    set_highlight(-1, -1);
    invalidate();
}

void ControlGrid::on_pointer_down(Point point, bool double_click) {
    ControlScrollView::on_pointer_down(point, double_click);
    if (inplace_ && !inplace_->hit_test(point)) end_inplace_edit(true);
}

void ControlGrid::on_alternative_pointer_down(Point point, bool flag) {
    ControlScrollView::on_alternative_pointer_down(point, flag);
    if (inplace_ && !inplace_->hit_test(point)) end_inplace_edit(true);
}

bool ControlGrid::on_keydown(KeyCode key) {
    if (inplace_) {
        if (key == KEY_ESC) {
            end_inplace_edit(false);
            return true;
        }
        if (key == KEY_ENTER) {
            end_inplace_edit(true);
            return true;
        }
        return get_panel_container()->on_keydown(key);
    }
    // A grid without rows has nothing to move to or open a menu on.
    if (row_height(0) <= 0) return false;
    if (key == KEY_ENTER) {
        if (!hold_timer_.is_active()) hold_timer_.start(kHoldSeconds);
        return false;
    }
    if (key == KEY_CONTEXT_MENU) {
        show_item_menu();
        return true;
    }
    if (!on_key(key)) return false;
    apply_bounds();
    invalidate();
    return true;
}

bool ControlGrid::on_keyup(KeyCode key) {
    if (key == KEY_ENTER) hold_timer_.cancel();
    if (inplace_) return get_panel_container()->on_keyup(key);
    return false;
}

// --- The painter.

ControlGrid::Painter::Painter(ControlGrid& grid)
    : Control(*grid.get_panel_container(), u"", MODE_INTERNAL), grid_(grid) {}

ControlGrid::Painter::~Painter() = default;

void ControlGrid::Painter::paint(Canvas& canvas, Point, Point) {
    canvas.push_clip(position(), size());
    const int32_t rows = grid_.row_count();
    const int32_t columns = grid_.column_count();
    const GridView v = grid_.view();
    if (v.columns() != columns)
        fatal_error(u"ControlGrid::Painter::paint",
                    u"Number of items in grid " + grid_.name() + u" had changed, but no refresh was called");
    const Point p = position();
    for (int32_t i = 0; i < columns; ++i)
        grid_.draw_header(i, canvas, {p.x + v.offsets[i] - v.hx, p.y}, {v.offsets[i + 1] - v.offsets[i], v.header});
    if (v.has_rows()) {
        for (int32_t y = v.header, row = v.top; row < rows && y < v.painter.size.y; y += v.row_height, ++row) {
            for (int32_t j = 0; j < columns; ++j)
                grid_.draw_cell(j, row, canvas, {p.x + v.offsets[j] - v.hx, p.y + y},
                                {v.offsets[j + 1] - v.offsets[j], v.row_height}, grid_.is_selected(row),
                                grid_.is_highlighted_row(row));
        }
    }
    canvas.pop_clip();
}

GridItemRecord ControlGrid::Painter::item_at(const GridView& v, Point point, bool double_click) const {
    const GridHit column = column_at(v, point.x);
    const GridHit row = row_at(v, point.y);
    return {column.index, row.index, {column.within, row.within}, point, double_click};
}

GridHeaderRecord ControlGrid::Painter::header_at(const GridView& v, Point point, bool double_click) const {
    const GridHit column = column_at(v, point.x);
    const GridHit row = row_at(v, point.y);
    return {column.index, {column.within, row.within}, point, double_click};
}

bool ControlGrid::Painter::in_marker(const GridView& v, Point point) {
    const GridHit column = column_at(v, point.x);
    return column.index == 0 && column.within < grid_.marker_width(row_at(v, point.y).index);
}

void ControlGrid::Painter::on_pointer_down(Point point, bool double_click) {
    const GridView v = grid_.view();
    if (!v.has_rows()) return;
    if (in_marker(v, point)) {
        grid_.on_marker_pressed(item_at(v, point, double_click));
        return;
    }
    press_area_ = area_at(v, point.y);
    if (press_area_ == AREA_ROWS) grid_.on_row_pressed(row_at(v, point.y).index);
}

void ControlGrid::Painter::on_pointer_move(Point point) {
    const GridView v = grid_.view();
    if (!v.has_rows()) return;
    if (area_at(v, point.y) == AREA_ROWS)
        grid_.set_highlight(column_at(v, point.x).index, row_at(v, point.y).index);
    else
        grid_.set_highlight(-1, -1);
    if (press_area_ == AREA_ROWS) grid_.on_row_dragged(row_at(v, point.y).index);
}

void ControlGrid::Painter::on_pointer_up(Point point, bool double_click) {
    const GridArea pressed = press_area_;
    press_area_ = AREA_OUTSIDE;
    const GridView v = grid_.view();
    if (!v.has_rows()) return;
    const GridArea released = area_at(v, point.y);
    if (pressed == AREA_HEADER) {
        if (released == AREA_HEADER) grid_.on_header_click(header_at(v, point, double_click));
    } else if (pressed == AREA_ROWS) {
        grid_.on_row_released(row_at(v, point.y).index);
        if (released == AREA_ROWS) grid_.on_item_click(item_at(v, point, double_click));
    }
}

void ControlGrid::Painter::on_alternative_pointer_down(Point point, bool) {
    const GridView v = grid_.view();
    if (!v.has_rows() || in_marker(v, point) || area_at(v, point.y) != AREA_ROWS) return;
    alternative_press_ = true;
    grid_.on_row_alternative_pressed(row_at(v, point.y).index);
}

void ControlGrid::Painter::on_alternative_pointer_up(Point point, bool flag) {
    if (!alternative_press_) return;
    alternative_press_ = false;
    const GridView v = grid_.view();
    grid_.on_row_alternative_released(row_at(v, point.y).index);
    const GridArea released = area_at(v, point.y);
    if (released == AREA_HEADER)
        grid_.on_header_alternative_click(header_at(v, point, flag));
    else if (released == AREA_ROWS)
        grid_.on_item_alternative_click(item_at(v, point, flag));
}

void ControlGrid::Painter::on_pointer_leave() {
    grid_.set_highlight(-1, -1);
}

}  // namespace skin
