// Commands that the application puts on a form's soft keys (or toolbar):
// skinless controls that are soft-key clients of their form for as long as
// they exist and are visible. A chosen item reaches the control's
// container chain as on_menu_item_click_broadcast with the control's name.
#pragma once

#include "skin/control.h"
#include "skin/soft_key_client.h"

namespace skin {

class ControlSoftKeyItem : public Control, public SoftKeyClient {
public:
    // The text is the language text of the name, the default text its
    // fallback; an empty default text gives an empty caption. The priority
    // is the control's z-order.
    ControlSoftKeyItem(Container& container, const std::u16string& name, const std::u16string& default_text,
                       int32_t priority, const std::u16string& kind);
    ~ControlSoftKeyItem() override;

    MenuItem menu_item() override;
    bool is_submenu() override { return false; }
    std::u16string kind() override { return kind_; }
    int32_t priority() override { return z_order(); }

    void on_visible_changed(bool flag) override;
    void on_enabled_changed(bool flag) override;
    void reload() override;
    bool hit_test(Point) override { return false; }

    const std::u16string& text() const { return text_; }
    void set_text(const std::u16string& text);
    bool checked() const { return checked_; }
    void set_checked(bool flag);
    void set_separator_after(bool flag);
    void set_image_index(int32_t index);
    bool registered() const { return registered_; }

private:
    void load_text();
    void join();
    void leave();
    void refresh();

    std::u16string default_text_;
    std::u16string text_;
    std::u16string second_text_;
    bool separator_after_ = false;
    bool checked_ = false;
    int32_t image_index_ = -1;
    std::u16string kind_;
    bool registered_ = false;
};

// An item whose children its owner fills (on_menu_build_broadcast) each
// time the menu is built.
class ControlSoftKeyMenu : public ControlSoftKeyItem {
public:
    using ControlSoftKeyItem::ControlSoftKeyItem;
    bool is_submenu() override { return true; }
};

}  // namespace skin
