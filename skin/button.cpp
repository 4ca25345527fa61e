#include "skin/button.h"

#include "skin/form_chrome.h"
#include "skin/form_impl.h"

namespace skin {

namespace {

constexpr const char16_t* action_names[] = {
    u"NOTHING",         u"CAPTION",          u"BORDER_LEFT",        u"BORDER_RIGHT",
    u"BORDER_BOTTOM",   u"BORDER_TOP",       u"CORNER_BOTTOM_LEFT", u"CORNER_BOTTOM_RIGHT",
    u"CORNER_TOP_LEFT", u"CORNER_TOP_RIGHT", u"BUTTON_CLOSE",       u"BUTTON_MINIMIZE",
    u"BUTTON_MAXIMIZE", u"BUTTON_SYSMENU",   u"BUTTON_OK",          u"BUTTON_CANCEL",
    u"BUTTON_YES",      u"BUTTON_NO_MENU",   u"BUTTON_SIMPLE_OK",
};

constexpr const char16_t* h_alignment_names[] = {u"LEFT", u"CENTER", u"RIGHT"};
constexpr const char16_t* v_alignment_names[] = {u"TOP", u"VCENTER", u"BOTTOM"};

// The index of the name in the table; the value as it stands for an
// unknown or empty name.
template <std::size_t N>
int32_t index_of(const char16_t* const (&table)[N], const std::u16string& name, int32_t current) {
    for (std::size_t i = 0; i < N; ++i)
        if (name == table[i]) return static_cast<int32_t>(i);
    return current;
}

}  // namespace

bool action_from_name(const std::u16string& name, int32_t& action) {
    const int32_t found = index_of(action_names, name, -1);
    if (found < 0) return false;
    action = found;
    return true;
}

const char16_t* action_name(int32_t action) {
    if (action < 0 || action >= int32_t(std::size(action_names))) return nullptr;
    return action_names[action];
}

// --- ControlButtonBase.

ControlButtonBase::ControlButtonBase(Container& container, const std::u16string& name, ControlMode mode)
    : Control(container, name, mode) {}

ControlButtonBase::~ControlButtonBase() {
    impl_.reset();
    looks_.release();
    bind_look_.release();
}

void ControlButtonBase::load_button_properties() {
    border_min_ = get_point(u"BorderMin", {0, 0});
    border_max_ = get_point(u"BorderMax", border_min_);
    looks_.load(*this, u"");
    text_ = get_string(u"Text", text_);
    h_alignment_ = 1;
    v_alignment_ = 1;
    h_alignment_ = index_of(h_alignment_names, get_string(u"HAlignment", u""), h_alignment_);
    v_alignment_ = index_of(v_alignment_names, get_string(u"VAlignment", u""), v_alignment_);
    action_from_name(get_string(u"Action", u""), action_);
    bind_key_ = KEY_NONE;
    const std::u16string bind = get_string(u"Bind", u"");
    if (!bind.empty()) {
        bind_key_ = key_from_name(bind);
        bind_look_.load(*this, u"Bind");
        bind_size_ = get_point(u"BindSize", {0, 0});
    }
}

void ControlButtonBase::set_text(const std::u16string& text) {
    if (text == text_) return;
    text_ = text;
    if (impl_) impl_->set_text(text_);
    invalidate();
}

void ControlButtonBase::on_click(const ClickRecord& click) {
    if (impl_) impl_->on_click(click);
    on_click_broadcast(*this, click);
}

void ControlButtonBase::on_pressed_changed(bool) {
    on_state_changed_broadcast(*this);
}

void ControlButtonBase::click() {
    if (is_enabled()) on_click({0, centre()});
}

void ControlButtonBase::pressed_moved(bool old) {
    if (is_pressed() != old) on_pressed_changed(is_pressed());
}

void ControlButtonBase::set_key_pressed(bool flag) {
    const bool old = is_pressed();
    outside_pressed_ = flag;
    pressed_moved(old);
    invalidate();
    if (old && !is_pressed()) click();
}

void ControlButtonBase::on_menu_item_click_broadcast(const std::u16string& id) {
    if (id == name()) click();
}

bool ControlButtonBase::is_bound_key(KeyCode key) {
    return key != KEY_NONE && key == bind_key_;
}

bool ControlButtonBase::wants_focus() {
    return Control::wants_focus() && impl_ && impl_->focusable();
}

void ControlButtonBase::on_focus_lost() {
    const bool old = is_pressed();
    key_pressed_ = false;
    pressed_moved(old);
    Control::on_focus_lost();
}

void ControlButtonBase::on_visible_changed(bool flag) {
    if (impl_) impl_->on_visible_changed(flag);
}

void ControlButtonBase::on_enabled_changed(bool flag) {
    if (impl_) impl_->on_enabled_changed(flag);
}

ButtonState ControlButtonBase::state() {
    if (!is_enabled()) return STATE_DISABLED;
    if (is_pressed()) return STATE_PRESSED;
    if (is_hovered()) return has_focus() ? STATE_HIGHLIGHTED_FOCUS : STATE_HIGHLIGHTED;
    return has_focus() ? STATE_NORMAL_FOCUS : STATE_NORMAL;
}

void ControlButtonBase::paint(Canvas& canvas, Point area_position, Point area_size) {
    if (!impl_ || !impl_->drawn()) return;
    const Look& look = looks().of(state());
    look.picture.draw(canvas, position(), size());
    Control::paint(canvas, area_position, area_size);
    if (is_enabled() && bind_key_ != KEY_NONE) {
        const Point at{position().x + size().x - bind_size_.x, position().y};
        bind_look_.picture.draw(canvas, at, bind_size_);
        if (const char16_t* key = key_name(bind_key_))
            bind_look_.font.draw_text(canvas, bind_look_.color, key, at, bind_size_, 1, 1);
    }
    const Point box_position = position() + border_min_;
    const Point box_size = size() - border_min_ - border_max_;
    look.font.draw_text(canvas, look.color, text_, box_position, box_size, h_alignment_, v_alignment_);
}

bool ControlButtonBase::hit_test(Point point) {
    if (!impl_ || !impl_->drawn() || !Control::hit_test(point)) return false;
    const Look& look = looks().of(state());
    if (!look.picture.picture()) return true;
    return !look.picture.is_transparent_at(point, position(), size());
}

void ControlButtonBase::on_pointer_move(Point point) {
    if (impl_) impl_->on_pointer_move(point);
}

void ControlButtonBase::on_pointer_down(Point point, bool double_click) {
    const bool old = is_pressed();
    pointer_pressed_ = true;
    if (!old) on_pressed_changed(true);
    invalidate();
    if (impl_) impl_->on_pointer_down(point, double_click);
}

void ControlButtonBase::on_pointer_up(Point point, bool double_click) {
    const bool old = is_pressed();
    pointer_pressed_ = false;
    pressed_moved(old);
    if (impl_) impl_->on_pointer_up(point, double_click);
    invalidate();
    if (old && !is_pressed() && hit_test(point) && is_enabled()) on_click({double_click ? 1 : 0, point});
}

bool ControlButtonBase::on_keydown(KeyCode key) {
    if (!((has_focus() && key == action_key()) || is_bound_key(key))) return false;
    const bool old = is_pressed();
    key_pressed_ = true;
    if (!old) on_pressed_changed(true);
    invalidate();
    return true;
}

bool ControlButtonBase::on_keyup(KeyCode key) {
    if (!((has_focus() && key == action_key()) || is_bound_key(key))) return false;
    const bool old = is_pressed();
    key_pressed_ = false;
    pressed_moved(old);
    invalidate();
    if (old && !is_pressed()) click();
    return true;
}

void ControlButtonBase::reload() {
    Control::reload();
    load_button_properties();
}

// --- ControlButton.

ControlButton::ControlButton(Container& container, const std::u16string& name, ControlMode mode)
    : ControlButtonBase(container, name, mode) {
    load_button_properties();
    set_impl(create_button_impl(*this));
}

void ControlButton::set_want_focus(bool flag) {
    Control::set_want_focus(flag);
    drop_impl();
    set_impl(create_button_impl(*this));
}

void ControlButton::reload() {
    ControlButtonBase::reload();
    drop_impl();
    set_impl(create_button_impl(*this));
}

}  // namespace skin
