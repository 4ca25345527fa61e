#include "skin/panel.h"

#include <algorithm>

namespace skin {

ControlPanel::ControlPanel(Container& container, const std::u16string& name, ControlMode mode, Properties* properties)
    : Control(container, name, mode) {
    embedded_ = std::make_unique<Container>(container.form(), properties ? *properties : container.properties(),
                                            get_string(u"FormTemplate", u""), MODE_NORMAL, this);
    load_backgrounds();
    set_bounds(position(), size());
    embedded_->create_controls();
}

ControlPanel::~ControlPanel() {
    background_focus_.release();
    background_.release();
    embedded_.reset();
}

void ControlPanel::load_backgrounds() {
    const bool has_template = !embedded_->form_name().empty();
    background_ = get_picture(u"Background", PictureRef());
    if (has_template) background_ = embedded_->get_form_picture(u"Background", background_);
    background_focus_ = get_picture(u"BackgroundFocus", background_);
    if (has_template) background_focus_ = embedded_->get_form_picture(u"BackgroundFocus", background_focus_);
}

void ControlPanel::on_focus_request_broadcast() {
    take_focus();
}

bool ControlPanel::focus_native_window() {
    return embedded_ && embedded_->focus_native_window();
}

void ControlPanel::on_focus_gained() {
    invalidate();
    if (embedded_) embedded_->set_active(true);
}

void ControlPanel::on_focus_lost() {
    if (embedded_) embedded_->set_active(false);
    invalidate();
}

void ControlPanel::on_visible_changed(bool flag) {
    if (embedded_) embedded_->set_visible(flag);
}

bool ControlPanel::wants_context_gesture(Point point) {
    return embedded_ && embedded_->wants_context_gesture(point);
}

void ControlPanel::on_enabled_changed(bool flag) {
    if (embedded_) embedded_->set_enabled(flag);
}

void ControlPanel::paint(Canvas& canvas, Point area_position, Point area_size) {
    if (!embedded_) return;
    (has_focus() ? background_focus_ : background_).draw(canvas, position(), size());
    embedded_->paint(canvas, area_position, area_size);
    Control::paint(canvas, area_position, area_size);
}

bool ControlPanel::hit_test(Point point) {
    if (!embedded_) return false;
    if (embedded_->hit_test(point)) return true;
    return Control::hit_test(point) && !background_.is_transparent_at(point, position(), size());
}

void ControlPanel::on_pointer_move(Point point) {
    if (embedded_) embedded_->on_pointer_move(point);
}
void ControlPanel::on_pointer_leave() {
    if (embedded_) embedded_->on_pointer_leave();
}
void ControlPanel::on_pointer_down(Point point, bool double_click) {
    if (embedded_) embedded_->on_pointer_down(point, double_click);
}
void ControlPanel::on_pointer_up(Point point, bool double_click) {
    if (embedded_) embedded_->on_pointer_up(point, double_click);
}
void ControlPanel::on_alternative_pointer_down(Point point, bool flag) {
    if (embedded_) embedded_->on_alternative_pointer_down(point, flag);
}
void ControlPanel::on_alternative_pointer_up(Point point, bool flag) {
    if (embedded_) embedded_->on_alternative_pointer_up(point, flag);
}
bool ControlPanel::on_text(const std::u16string& text) {
    return embedded_ && embedded_->on_text(text);
}
bool ControlPanel::on_keydown(KeyCode key) {
    return embedded_ && embedded_->on_keydown(key);
}
bool ControlPanel::on_keyup(KeyCode key) {
    return embedded_ && embedded_->on_keyup(key);
}

void ControlPanel::dispatch_timer(int32_t id) {
    Control::dispatch_timer(id);
    if (embedded_) embedded_->on_timer(id);
}

void ControlPanel::set_bounds(Point position, Point size) {
    Control::set_bounds(position, size);
    if (embedded_) embedded_->set_bounds(position, size);
}

Point ControlPanel::preferred_size() {
    const Point own = design_size();
    if (!embedded_) return own;
    const Point content = embedded_->minimum_size();
    return {std::max(own.x, content.x), std::max(own.y, content.y)};
}

void ControlPanel::reload() {
    Control::reload();
    embedded_->set_name(get_string(u"FormTemplate", u""));
    embedded_->reload();
    load_backgrounds();
    embedded_->set_bounds(position(), size());
}

}  // namespace skin
