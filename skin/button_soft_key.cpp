#include "skin/button_soft_key.h"

#include "skin/check.h"
#include "skin/form.h"

namespace skin {

namespace {

constexpr int32_t button_priority_offset = 1000000;

}  // namespace

ControlButtonImplSoftKey::ControlButtonImplSoftKey(ControlButtonBase& button, const std::u16string& token, bool drawn,
                                                   bool focusable)
    : ControlButtonImpl(button, drawn, focusable), token_(token) {
    join(button.is_visible());
}

ControlButtonImplSoftKey::~ControlButtonImplSoftKey() {
    join(false);
}

void ControlButtonImplSoftKey::join(bool flag) {
    if (flag == registered_) return;
    registered_ = flag;
    SoftKeyManager& keys = button().get_form().soft_keys();
    if (flag)
        keys.register_client(*this);
    else
        keys.unregister_client(*this);
}

void ControlButtonImplSoftKey::refresh() {
    if (registered_) button().get_form().soft_keys().refresh();
}

void ControlButtonImplSoftKey::set_text(const std::u16string&) {
    refresh();
}

void ControlButtonImplSoftKey::on_visible_changed(bool flag) {
    join(flag);
}

void ControlButtonImplSoftKey::on_enabled_changed(bool) {
    refresh();
}

MenuItem ControlButtonImplSoftKey::menu_item() {
    MenuItem item(button().name(), button().text());
    item.enabled = button().is_enabled();
    item.owner = &button();
    return item;
}

std::u16string ControlButtonImplSoftKey::kind() {
    return token_.empty() ? button().name() : token_;
}

int32_t ControlButtonImplSoftKey::priority() {
    return button().z_order() + button_priority_offset;
}

ControlButtonImplSoftKeyCheck::ControlButtonImplSoftKeyCheck(ControlCheck& check, const std::u16string& token,
                                                             bool drawn, bool focusable)
    : ControlButtonImplSoftKey(check, token, drawn, focusable), check_(check) {}

void ControlButtonImplSoftKeyCheck::on_checked_changed(bool) {
    refresh();
}

MenuItem ControlButtonImplSoftKeyCheck::menu_item() {
    MenuItem item = ControlButtonImplSoftKey::menu_item();
    item.checked = check_.is_checked();
    return item;
}

}  // namespace skin
