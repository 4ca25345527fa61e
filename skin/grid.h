// The skinned list and grid: rows of one height, columns of fixed or shared
// widths, an optional header, a pointer-over cell, a selection kept by a
// selection model, context clicks (a tap and hold, the ContextMenu key, or
// Enter held), and one control laid over a cell for editing it in place.
//
// The grid knows no data: a subclass answers the row and column counts and
// paints the cells, and mixes in a selection model (SingleSelection or
// MultiSelection). Cells are painted and hit by an internal Painter that fills
// the scroll view's content area.
#pragma once

#include "foundation/active.h"
#include "skin/grid_geometry.h"
#include "skin/look.h"
#include "skin/scroll_view.h"
#include "skin/selection.h"

#include <memory>
#include <vector>

namespace skin {

// A press and release (or a context click) in the rows.
struct GridItemRecord {
    int32_t column = -1;
    int32_t row = -1;
    Point within;  // the point within the cell
    Point point;   // in window coordinates
    bool double_click = false;
};

// A press and release (or a context release) in the header.
struct GridHeaderRecord {
    int32_t column = -1;
    Point within;
    Point point;
    bool double_click = false;
};

struct InplaceEditRecord {
    int32_t column = -1;
    int32_t row = -1;
    bool accepted = false;
};

class ControlGrid : public ControlScrollView, public TimerListener, public virtual ListSelection {
public:
    class Painter;

    ControlGrid(Container& container, const std::u16string& name, ControlMode mode);
    ~ControlGrid() override;

    // --- What a concrete grid supplies or changes.
    virtual void draw_cell(int32_t column, int32_t row, Canvas& canvas, Point position, Point size, bool selected,
                           bool highlighted) = 0;
    virtual void draw_header(int32_t, Canvas&, Point, Point) {}
    virtual void on_item_click(const GridItemRecord& item) { on_item_click_broadcast(*this, item); }
    virtual void on_item_alternative_click(const GridItemRecord& item) {
        on_item_alternative_click_broadcast(*this, item);
    }
    virtual void on_header_click(const GridHeaderRecord& header) { on_header_click_broadcast(*this, header); }
    virtual void on_header_alternative_click(const GridHeaderRecord& header) {
        on_header_alternative_click_broadcast(*this, header);
    }
    virtual void on_inplace_edit_end(const InplaceEditRecord& edit) { on_inplace_edit_end_broadcast(*this, edit); }
    virtual void on_marker_pressed(const GridItemRecord&) {}
    // The width of the zone at the left of column 0 that a press marks
    // instead of selecting.
    virtual int32_t marker_width(int32_t) { return 0; }
    // Every row has the height of row 0; 0 or less means no rows.
    virtual int32_t row_height(int32_t) { return item_height_; }
    virtual int32_t header_height() { return 0; }
    // 0 or more: fixed pixels; negative: a weight for a share of the free width.
    virtual int32_t column_width(int32_t) { return -1; }
    virtual const Look& item_look(bool selected, bool highlighted) { return look_for(selected, highlighted); }

    // --- Overrides.
    void on_scroll_broadcast(Control& sender) override;
    void on_focus_lost() override;
    void set_context_gesture(bool flag) override;
    void on_enabled_changed(bool flag) override;
    void paint(Canvas& canvas, Point area_position, Point area_size) override;
    bool hit_test(Point point) override;
    void on_pointer_enter() override { invalidate(); }
    void on_pointer_leave() override;
    void on_pointer_down(Point point, bool double_click) override;
    void on_alternative_pointer_down(Point point, bool flag) override;
    bool on_keydown(KeyCode key) override;
    bool on_keyup(KeyCode key) override;
    void set_bounds(Point position, Point size) override;
    void reload() override;
    void on_timer_event(Timer& timer) override;

    // --- The list control's side of the selection.
    void on_selection_changed() override;
    void on_highlight_changed() override;
    void ensure_column_visible(int32_t column) override;
    void scroll_to_row(int32_t row) override;

    // --- Operations.
    // Lays the grid out again and repaints; call it when the number of rows
    // or columns changed.
    void refresh();
    const Look& look_for(bool selected, bool highlighted) const;
    const Look& header_look() const { return header_normal_; }
    // The control must be a child of the grid's embedded container. A running
    // edit ends as accepted first; no control ends editing only.
    void start_inplace_edit(Control* control, int32_t column, int32_t row);
    void end_inplace_edit(bool accepted);
    bool is_editing() const { return inplace_ != nullptr; }
    Control* inplace_control() const { return inplace_; }
    int32_t edit_column() const { return edit_column_; }
    int32_t edit_row() const { return edit_row_; }
    Point cell_origin(int32_t column, int32_t row);
    // The context menu of the current cell, as a context click on it.
    void show_item_menu();

    GridView view();
    const std::vector<int32_t>& column_offsets() const { return offsets_; }
    Painter& painter() { return *painter_; }
    bool hold_timer_running() const { return hold_timer_.is_active(); }

private:
    void load_properties();
    const PictureRef& background();

    PictureRef normal_;
    PictureRef highlighted_;
    PictureRef disabled_;
    int32_t item_height_ = 40;
    Control* inplace_ = nullptr;
    int32_t edit_column_ = -1;
    int32_t edit_row_ = -1;
    std::vector<int32_t> offsets_{0};
    Timer hold_timer_{*this};
    Look item_normal_;
    Look item_selection_;
    Look item_highlight_;
    Look item_selection_highlight_;
    Look header_normal_;
    std::unique_ptr<Painter> painter_;
};

// Paints the header and the visible rows, and turns pointer input into the
// grid's selection calls and events.
class ControlGrid::Painter : public Control {
public:
    explicit Painter(ControlGrid& grid);
    ~Painter() override;

    void paint(Canvas& canvas, Point area_position, Point area_size) override;
    void on_pointer_move(Point point) override;
    void on_pointer_leave() override;
    void on_pointer_down(Point point, bool double_click) override;
    void on_pointer_up(Point point, bool double_click) override;
    void on_alternative_pointer_down(Point point, bool flag) override;
    void on_alternative_pointer_up(Point point, bool flag) override;

    GridArea press_area() const { return press_area_; }

private:
    GridItemRecord item_at(const GridView& view, Point point, bool double_click) const;
    GridHeaderRecord header_at(const GridView& view, Point point, bool double_click) const;
    bool in_marker(const GridView& view, Point point);

    ControlGrid& grid_;
    GridArea press_area_ = AREA_OUTSIDE;
    bool alternative_press_ = false;
};

}  // namespace skin
