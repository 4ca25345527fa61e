// The form that picks the hardware button which starts a recording at
// once. It lists the device's buttons with a check mark; "Ok" gives the
// checked button the quick-record command and gives every other button
// that carries that command its previous command back.
#pragma once

#include "app/control_check_list.h"
#include "foundation/hardware_key.h"
#include "skin/form.h"
#include "skin/menu_main.h"
#include "skin/soft_key_item.h"

#include <string>
#include <vector>

// The quick-record command of this installation: the launcher, quoted, with
// the word "record".
std::u16string quick_record_command();

// The Buttons command: the device's buttons in a form over the parent, run
// modally with the command to assign, then deleted.
void run_buttons_form(skin::Form& parent, skin::Properties& properties, const std::u16string& command);

class FormButtons : public skin::Form {
public:
    // The buttons are copied and read afresh (command, name, icon), so
    // that the marks show what each button holds now.
    FormButtons(skin::Form* parent, skin::Properties& properties, const std::vector<HardwareKey>& keys,
                const std::u16string& command);
    ~FormButtons() override;

    void on_click_broadcast(skin::Control& sender, const skin::ClickRecord& click) override;
    void on_menu_item_click_broadcast(const std::u16string& id) override;
    bool on_keydown(skin::KeyCode key) override;

    const std::vector<HardwareKey>& keys() const { return keys_; }
    ControlCheckList& list() { return list_; }

private:
    void apply_marks();

    std::u16string command_;
    std::vector<HardwareKey> keys_;
    skin::ControlMenuMain menu_main_;
    skin::ControlSoftKeyItem ok_;
    skin::ControlSoftKeyItem cancel_;
    ControlCheckList list_;
};
