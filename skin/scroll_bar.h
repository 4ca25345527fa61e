// The skinned scroll bar: two end buttons, the spaces before and after the
// thumb and the thumb itself, each a button made from a skin kind, over an
// integer range with a page and a position.
#pragma once

#include "skin/button.h"
#include "skin/panel.h"
#include "skin/scroll_geometry.h"

namespace skin {

class ControlScrollBar;

// One part of a bar: it acts on the bar at the press and, while held, on the
// form timer from the sixth tick on; it never raises a click.
class ControlScrollButton : public ControlButton {
public:
    ControlScrollButton(ControlScrollBar& bar, Container& container, const std::u16string& kind);

    void on_pointer_move(Point point) override;
    void on_pointer_down(Point point, bool double_click) override;
    void on_pointer_up(Point point, bool double_click) override;
    void on_timer(int32_t id) override;
    void on_click(const ClickRecord&) override {}

    Point drag_offset() const { return drag_offset_; }

private:
    ControlScrollBar& bar_;
    Point drag_offset_;
    double repeat_interval_ = 0.05;
    ScrollRepeat repeat_;
};

class ControlScrollBar : public ControlPanel {
public:
    ControlScrollBar(Container& container, const std::u16string& name, ControlMode mode);
    ~ControlScrollBar() override;

    virtual void on_position_changed() { on_scroll_broadcast(*this); }

    void set_bounds(Point position, Point size) override;
    void reload() override;

    void set_range(int32_t min, int32_t max);
    void set_page(int32_t page);
    void set_position(int32_t value, bool relayout);
    int32_t page() const { return values_.page; }
    int32_t position() const { return values_.position; }
    int32_t min() const { return values_.min; }
    int32_t max() const { return values_.max; }
    bool vertical() const { return vertical_; }
    Point track_size() const { return track_size_; }

    enum PartIndex { PART_MIN, PART_MAX, PART_SPACE_BEFORE, PART_SPACE_AFTER, PART_TRACK, PART_COUNT };
    ControlScrollButton& part(PartIndex index) { return *parts_[index]; }

    // What a press (or a repeat) on a part does to the position.
    void act_on(const ControlScrollButton& part);
    // The thumb, dragged so that its top left would be at origin.
    void drag_thumb(Point origin);

private:
    void load_properties();
    ScrollBarShape shape();

    Point min_button_size_;
    Point max_button_size_;
    Point track_size_;
    std::unique_ptr<ControlScrollButton> parts_[PART_COUNT];
    ScrollValues values_;
    int32_t step_ = 1;
    bool vertical_ = false;
};

}  // namespace skin
