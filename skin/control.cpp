#include "skin/control.h"

#include "foundation/log.h"
#include "skin/container.h"
#include "skin/form.h"
#include "skin/properties.h"
#include "skin/shell_calls.h"

namespace skin {

namespace {

struct AnchorName {
    Anchor anchor;
    const char16_t* name;
};
constexpr AnchorName anchor_names[] = {
    {ANCHOR_MIN_SIDE, u"MIN_SIDE"}, {ANCHOR_BOTH_SIDE, u"BOTH_SIDE"}, {ANCHOR_MAX_SIDE, u"MAX_SIDE"},
    {ANCHOR_RATIO, u"RATIO"},       {ANCHOR_CENTER, u"CENTER"},
};

// The value a skin never sets by chance: any other means it was set.
constexpr int32_t not_set = 199901;

}  // namespace

Anchor anchor_from_name(const std::u16string& name) {
    for (const auto& row : anchor_names)
        if (name == row.name) return row.anchor;
    return ANCHOR_MIN_SIDE;
}

Control::Control(Container& container, const std::u16string& name, ControlMode mode)
    : mode_(mode), container_(&container) {
    if (mode == MODE_TEMPLATE)
        template_name_ = name;
    else
        name_ = name;
    load_common_properties();
    container.add_control(*this);
}

Control::~Control() {
    container_->remove_control(*this);
}

void Control::on_click_broadcast(Control& sender, const ClickRecord& click) {
    container_->on_click_broadcast(sender, click);
}
void Control::on_item_click_broadcast(Control& sender, const GridItemRecord& item) {
    container_->on_item_click_broadcast(sender, item);
}
void Control::on_item_alternative_click_broadcast(Control& sender, const GridItemRecord& item) {
    container_->on_item_alternative_click_broadcast(sender, item);
}
void Control::on_inplace_edit_end_broadcast(Control& sender, const InplaceEditRecord& edit) {
    container_->on_inplace_edit_end_broadcast(sender, edit);
}
void Control::on_scroll_broadcast(Control& sender) {
    container_->on_scroll_broadcast(sender);
}
void Control::on_menu_item_click_broadcast(const std::u16string& id) {
    container_->on_menu_item_click_broadcast(id);
}
void Control::on_position_request_broadcast(Control& sender, double position) {
    container_->on_position_request_broadcast(sender, position);
}
void Control::on_state_changed_broadcast(Control& sender) {
    container_->on_state_changed_broadcast(sender);
}
void Control::on_text_changed_broadcast(Control& sender) {
    container_->on_text_changed_broadcast(sender);
}
void Control::on_header_click_broadcast(Control& sender, const GridHeaderRecord& header) {
    container_->on_header_click_broadcast(sender, header);
}
void Control::on_header_alternative_click_broadcast(Control& sender, const GridHeaderRecord& header) {
    container_->on_header_alternative_click_broadcast(sender, header);
}
void Control::on_change_broadcast(Control& sender) {
    container_->on_change_broadcast(sender);
}
void Control::on_highlight_changed_broadcast(Control& sender) {
    container_->on_highlight_changed_broadcast(sender);
}
void Control::on_focus_request_broadcast() {}
void Control::on_menu_build_broadcast(MenuItem& item) {
    container_->on_menu_build_broadcast(item);
}

void Control::set_z_order(int32_t value) {
    z_order_ = value;
    container_->sort_by_z_order();
}

void Control::set_want_focus(bool flag) {
    want_focus_ = flag;
    if (!wants_focus() && container_->focused() == this) container_->focus_next(true);
}

void Control::paint(Canvas& canvas, Point, Point) {
    if (has_focus()) focus_.draw(canvas, position_, size_);
}

bool Control::hit_test(Point p) {
    return p.x >= position_.x && p.y >= position_.y && p.x < position_.x + size_.x && p.y < position_.y + size_.y;
}

void Control::dispatch_timer(int32_t id) {
    if (id == timer_id_) on_timer(id);
}

void Control::set_bounds(Point position, Point size) {
    if (position == position_ && size == size_) return;
    invalidate();
    position_ = position;
    size_ = size;
    invalidate();
}

std::u16string Control::lookup_form() const {
    return mode_ == MODE_TEMPLATE ? std::u16string() : container_->form_name();
}

const std::u16string& Control::lookup_control() const {
    return mode_ == MODE_TEMPLATE ? template_name_ : name_;
}

Color Control::get_color(const std::u16string& name, Color fallback) {
    return properties().get_color(lookup_form(), lookup_control(), name, fallback);
}
std::u16string Control::get_string(const std::u16string& name, const std::u16string& fallback) {
    return properties().get_string(lookup_form(), lookup_control(), name, fallback);
}
int32_t Control::get_scaled_int(const std::u16string& name, int32_t fallback) {
    return properties().get_scaled_int(lookup_form(), lookup_control(), name, fallback);
}
int32_t Control::get_int(const std::u16string& name, int32_t fallback) {
    return properties().get_int(lookup_form(), lookup_control(), name, fallback);
}
Point Control::get_point(const std::u16string& name, Point fallback) {
    return properties().get_point(lookup_form(), lookup_control(), name, fallback);
}
CursorRep Control::get_cursor(const std::u16string& name, CursorRep fallback) {
    return properties().get_cursor(lookup_form(), lookup_control(), name, fallback);
}
PictureRef Control::get_picture(const std::u16string& name, const PictureRef& fallback) {
    return properties().get_picture(lookup_form(), lookup_control(), name, fallback);
}
FontRef Control::get_font(const std::u16string& name, const FontRef& fallback) {
    return properties().get_font(lookup_form(), lookup_control(), name, fallback);
}
std::u16string Control::translate(const std::u16string& key) {
    return properties().translate(key);
}
std::u16string Control::translate_with_default(const std::u16string& key, const std::u16string& fallback) {
    return properties().translate_with_default(key, fallback);
}

void Control::report_unsupported(const std::u16string& name, const std::u16string& kind_line) {
    const std::u16string text = u"Form {" + container_->form_name() + u"}\n" + u"Control {" + name_ + u"}\n" +
                                kind_line + u" {" + name + u"}\n";
    get_log() << u"Unsupported: " << text;
    show_ok_box(get_form().window(), text, u"Unsupported");
}

void Control::report_unsupported_int(const std::u16string& name) {
    if (get_int(name, not_set) != not_set) report_unsupported(name, u"Count Property");
}

void Control::report_unsupported_string(const std::u16string& name) {
    if (get_string(name, u"199901") != u"199901") report_unsupported(name, u"String Property");
}

void Control::load_common_properties() {
    if (mode_ == MODE_INTERNAL) return;
    cursor_ = get_cursor(u"Cursor", CursorRep());
    anchor_x_ = anchor_from_name(get_string(u"AnchorX", u""));
    anchor_y_ = anchor_from_name(get_string(u"AnchorY", u""));
    focus_ = get_picture(u"Focus", PictureRef());
    tab_order_ = get_int(u"TabOrder", 0);
    design_position_ = get_point(u"Position", {0, 0});
    design_size_ = get_point(u"Size", {0, 0});
    report_unsupported_int(u"Visible");
    report_unsupported_int(u"Enabled");
    report_unsupported_int(u"Gestures");
    z_order_ = get_int(u"ZOrder", 0);
    report_unsupported_int(u"WantFocus");
}

Form& Control::get_form() {
    return *container_->form();
}
Properties& Control::properties() {
    return container_->properties();
}

bool Control::is_visible() const {
    return visible_ && container_->own_visible();
}
bool Control::is_enabled() const {
    return enabled_ && container_->own_enabled();
}

void Control::set_visible(bool flag) {
    const bool was = is_visible();
    visible_ = flag;
    if (is_visible() != was) {
        on_visible_changed(is_visible());
        get_form().invalidate_rect(position_, size_);
    }
    if (!visible_ && container_->focused() == this) container_->focus_next(true);
    if (visible_ && enabled_ && wants_focus() && !container_->focused()) container_->set_focus(this);
}

void Control::set_enabled(bool flag) {
    const bool was = is_enabled();
    enabled_ = flag;
    if (is_enabled() != was) {
        on_enabled_changed(is_enabled());
        invalidate();
    }
    if (!enabled_ && container_->focused() == this) container_->focus_next(true);
}

void Control::take_focus() {
    container_->set_focus(this);
    container_->on_focus_request_broadcast();
}

bool Control::has_focus() {
    return container_->is_focused(this);
}
bool Control::is_hovered() {
    return container_->hovered() == this;
}

void Control::invalidate() {
    if (is_visible()) get_form().invalidate_rect(position_, size_);
}

void Control::set_design_bounds(Point position, Point size) {
    design_position_ = position;
    design_size_ = size;
    container_->relayout();
}

void Control::set_timer(double seconds) {
    kill_timer();
    timer_id_ = get_form().set_timer(seconds);
}

void Control::kill_timer() {
    get_form().kill_timer(timer_id_);
    timer_id_ = 0;
}

bool Control::is_modifier_down(KeyCode key) {
    return get_form().is_modifier_down(key);
}

}  // namespace skin
