#include "skin/scroll_view.h"

#include "skin/container.h"

namespace skin {

ControlScrollView::ControlScrollView(Container& container, const std::u16string& name, ControlMode mode)
    : ControlPanel(container, name, mode) {
    Container& inside = *get_panel_container();
    vertical_ = std::make_unique<ControlScrollBar>(inside, get_string(u"KindScroll", u""), MODE_TEMPLATE);
    horizontal_ = std::make_unique<ControlScrollBar>(inside, get_string(u"KindHScroll", u""), MODE_TEMPLATE);
    vertical_->set_want_focus(false);
    horizontal_->set_want_focus(false);
    load_properties();
}

ControlScrollView::~ControlScrollView() = default;

void ControlScrollView::load_properties() {
    frame_.scroll_width = get_scaled_int(u"ScrollWidth", 0);
    frame_.scroll_height = get_scaled_int(u"ScrollHeight", frame_.scroll_width);
    frame_.border_min = get_point(u"BorderMin", {0, 0});
    frame_.border_max = get_point(u"BorderMax", frame_.border_min);
    frame_.scroll_border_min = get_point(u"ScrollBorderMin", {0, 0});
    frame_.scroll_border_max = get_point(u"ScrollBorderMax", frame_.scroll_border_min);
}

void ControlScrollView::reload() {
    ControlPanel::reload();
    load_properties();
}

void ControlScrollView::layout_content(Control& content, Point needed) {
    const ScrollViewLayout layout = layout_scroll_content(frame_, {position(), size()}, needed);
    content_ = layout.content;
    content.set_bounds(content_.position, content_.size);
    vertical_->set_visible(layout.vertical);
    horizontal_->set_visible(layout.horizontal);
}

void ControlScrollView::place_bars() {
    const ScrollBarPlaces places = place_scroll_bars(frame_, content_);
    vertical_->set_bounds(places.vertical.position, places.vertical.size);
    horizontal_->set_bounds(places.horizontal.position, places.horizontal.size);
}

}  // namespace skin
