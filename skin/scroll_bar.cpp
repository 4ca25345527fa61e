#include "skin/scroll_bar.h"

#include "skin/container.h"

namespace skin {

ControlScrollButton::ControlScrollButton(ControlScrollBar& bar, Container& container, const std::u16string& kind)
    : ControlButton(container, kind, MODE_TEMPLATE), bar_(bar) {
    set_want_focus(false);
}

void ControlScrollButton::on_pointer_down(Point point, bool double_click) {
    if (repeat_interval_ != 0.0) {
        repeat_.press();
        set_timer(repeat_interval_);
    }
    drag_offset_ = point - position();
    bar_.act_on(*this);
    ControlButton::on_pointer_down(point, double_click);
}

void ControlScrollButton::on_pointer_up(Point point, bool double_click) {
    kill_timer();
    ControlButton::on_pointer_up(point, double_click);
}

void ControlScrollButton::on_timer(int32_t) {
    if (!is_pressed()) return;
    if (repeat_.tick() && is_enabled()) bar_.act_on(*this);
}

void ControlScrollButton::on_pointer_move(Point point) {
    ControlButton::on_pointer_move(point);
    if (is_pressed() && this == &bar_.part(ControlScrollBar::PART_TRACK)) bar_.drag_thumb(point - drag_offset_);
}

ControlScrollBar::ControlScrollBar(Container& container, const std::u16string& name, ControlMode mode)
    : ControlPanel(container, name, mode) {
    Container& inside = *get_panel_container();
    const std::u16string kinds[PART_COUNT] = {
        get_string(u"KindMin", u""),   get_string(u"KindMax", u""),   get_string(u"KindSpace", u""),
        get_string(u"KindSpace", u""), get_string(u"KindTrack", u""),
    };
    for (int i = 0; i < PART_COUNT; ++i) parts_[i] = std::make_unique<ControlScrollButton>(*this, inside, kinds[i]);
    load_properties();
    apply_bounds();
}

ControlScrollBar::~ControlScrollBar() = default;

void ControlScrollBar::load_properties() {
    vertical_ = get_int(u"Vertical", 0) != 0;
    const int32_t min_length = get_scaled_int(u"MinButtonSize", 0);
    const int32_t max_length = get_scaled_int(u"MaxButtonSize", 0);
    min_button_size_ = {min_length, min_length};
    max_button_size_ = {max_length, max_length};
    // The program sets the values; a skin that does is told so.
    for (const char16_t* name : {u"Min", u"Max", u"Page"}) report_unsupported_int(name);
}

void ControlScrollBar::reload() {
    ControlPanel::reload();
    load_properties();
}

ScrollBarShape ControlScrollBar::shape() {
    return {vertical_, min_button_size_, max_button_size_, parts_[PART_TRACK]->looks().normal.picture.border_size()};
}

void ControlScrollBar::set_bounds(Point position, Point size) {
    // The parts are placed even when the bounds stay, since set_position lays
    // the bar out with its own bounds; the bar places them, not their anchors.
    Control::set_bounds(position, size);
    get_panel_container()->store_bounds(position, size);
    if (!parts_[PART_TRACK]) return;
    const ScrollBarParts placed = layout_scroll_bar(shape(), {position, size}, values_);
    if ((vertical_ ? size.y : size.x) > 0) {
        min_button_size_ = placed.min_button.size;
        max_button_size_ = placed.max_button.size;
    }
    const Box* boxes[PART_COUNT] = {&placed.min_button, &placed.max_button, &placed.space_before, &placed.space_after,
                                    &placed.track};
    for (int i = 0; i < PART_COUNT; ++i) parts_[i]->set_bounds(boxes[i]->position, boxes[i]->size);
    track_size_ = placed.track.size;
    invalidate();
}

void ControlScrollBar::set_range(int32_t min, int32_t max) {
    if (min == values_.min && max == values_.max) return;
    values_.min = min;
    values_.max = max;
    set_position(values_.position, true);
    invalidate();
}

void ControlScrollBar::set_page(int32_t page) {
    if (page == values_.page) return;
    values_.page = page;
    set_position(values_.position, true);
}

void ControlScrollBar::set_position(int32_t value, bool relayout) {
    const int32_t position = values_.clamp(value);
    if (position != values_.position) {
        values_.position = position;
        on_position_changed();
        apply_bounds();
    } else if (relayout) {
        apply_bounds();
    }
}

void ControlScrollBar::act_on(const ControlScrollButton& part) {
    if (&part == parts_[PART_MIN].get())
        set_position(values_.position - step_, false);
    else if (&part == parts_[PART_MAX].get())
        set_position(values_.position + step_, false);
    else if (&part == parts_[PART_SPACE_BEFORE].get())
        set_position(values_.position - values_.page, false);
    else if (&part == parts_[PART_SPACE_AFTER].get())
        set_position(values_.position + values_.page, false);
}

void ControlScrollBar::drag_thumb(Point origin) {
    set_position(dragged_position(shape(), {Control::position(), size()}, values_, origin), false);
}

}  // namespace skin
