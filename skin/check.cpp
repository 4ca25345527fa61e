#include "skin/check.h"

#include "foundation/platform_detection.h"
#include "skin/button_soft_key.h"

namespace skin {

ControlCheck::ControlCheck(Container& container, const std::u16string& name, ControlMode mode)
    : ControlButtonBase(container, name, mode) {
    load_button_properties();
    load_check_properties();
    make_impl();
}

ControlCheck::~ControlCheck() {
    checked_looks_.release();
}

void ControlCheck::load_check_properties() {
    checked_ = get_int(u"Checked", checked_ ? 1 : 0) != 0;
    checked_looks_.load(*this, u"Checked");
    unchecked_text_ = text();
    checked_text_ = get_string(u"CheckedText", u"");
    if (checked_text_.empty()) checked_text_ = unchecked_text_;
    // A box the skin checks shows the checked text from the start.
    store_text(checked_ ? checked_text_ : unchecked_text_);
}

void ControlCheck::make_impl() {
    drop_impl();
    if (is_smartphone() && action() != int32_t(Action::BUTTON_NO_MENU)) {
        if (mode() == MODE_NORMAL && Control::wants_focus())
            set_impl(std::make_unique<ControlButtonImplSoftKeyCheck>(*this, u""));
        else
            set_impl(std::make_unique<ControlButtonImpl>(*this, true, false));
    } else {
        set_impl(std::make_unique<ControlButtonImpl>(*this, true, true));
    }
}

void ControlCheck::show_state_text() {
    ControlButtonBase::set_text(checked_ ? checked_text_ : unchecked_text_);
}

void ControlCheck::set_checked(bool flag) {
    if (flag == checked_) return;
    checked_ = flag;
    if (impl()) impl()->on_checked_changed(flag);
    if (checked_text_ != unchecked_text_) show_state_text();
    invalidate();
    on_change();
}

void ControlCheck::on_change() {
    on_change_broadcast(*this);
}

void ControlCheck::set_text(const std::u16string& text) {
    unchecked_text_ = checked_text_ = text;
    show_state_text();
}

void ControlCheck::set_text(const std::u16string& text, bool for_checked) {
    (for_checked ? checked_text_ : unchecked_text_) = text;
    show_state_text();
}

void ControlCheck::on_click(const ClickRecord& click) {
    set_checked(!checked_);
    ControlButtonBase::on_click(click);
}

const ButtonLooks& ControlCheck::looks() const {
    return checked_ ? checked_looks_ : plain_looks();
}

void ControlCheck::reload() {
    // "Text" falls back to the unchecked text, not to the one shown.
    store_text(unchecked_text_);
    ControlButtonBase::reload();
    load_check_properties();
    make_impl();
}

}  // namespace skin
