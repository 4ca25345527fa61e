#include "skin/soft_key_item.h"

#include "skin/form.h"

namespace skin {

ControlSoftKeyItem::ControlSoftKeyItem(Container& container, const std::u16string& name,
                                       const std::u16string& default_text, int32_t priority, const std::u16string& kind)
    : Control(container, name, MODE_INTERNAL), default_text_(default_text), kind_(kind) {
    set_z_order(priority);
    set_want_focus(false);
    load_text();
    // A control made inside a hidden container waits until it is shown.
    if (is_visible()) join();
}

ControlSoftKeyItem::~ControlSoftKeyItem() {
    leave();
}

MenuItem ControlSoftKeyItem::menu_item() {
    MenuItem item(name(), text_);
    item.enabled = is_enabled();
    item.checked = checked_;
    item.separator_after = separator_after_;
    item.wince_bug_resource_id = image_index_;
    item.owner = this;
    return item;
}

void ControlSoftKeyItem::on_visible_changed(bool flag) {
    if (flag)
        join();
    else
        leave();
}

void ControlSoftKeyItem::on_enabled_changed(bool) {
    refresh();
}

void ControlSoftKeyItem::reload() {
    Control::reload();
    load_text();
    refresh();
}

void ControlSoftKeyItem::set_text(const std::u16string& text) {
    text_ = text;
    refresh();
}

void ControlSoftKeyItem::set_checked(bool flag) {
    checked_ = flag;
    refresh();
}

void ControlSoftKeyItem::set_separator_after(bool flag) {
    separator_after_ = flag;
    refresh();
}

void ControlSoftKeyItem::set_image_index(int32_t index) {
    image_index_ = index;
    refresh();
}

void ControlSoftKeyItem::load_text() {
    text_ = default_text_.empty() ? std::u16string() : translate_with_default(name(), default_text_);
}

void ControlSoftKeyItem::join() {
    if (registered_) return;
    registered_ = true;
    get_form().soft_keys().register_client(*this);
}

void ControlSoftKeyItem::leave() {
    if (!registered_) return;
    registered_ = false;
    get_form().soft_keys().unregister_client(*this);
}

void ControlSoftKeyItem::refresh() {
    get_form().soft_keys().refresh();
}

}  // namespace skin
