#include "app/form_buttons.h"

#include "foundation/path.h"
#include "skin/soft_key_client.h"

namespace {

std::vector<HardwareKey> loaded(const std::vector<HardwareKey>& keys) {
    std::vector<HardwareKey> copy = keys;
    for (HardwareKey& key : copy) key.load();
    return copy;
}

}  // namespace

std::u16string quick_record_command() {
    return u"\"" + get_expanded_path(u"%app_path%/VoxtrelCommands.exe") + u"\" record";
}

void run_buttons_form(skin::Form& parent, skin::Properties& properties, const std::u16string& command) {
    FormButtons form(&parent, properties, list_hardware_keys(), command);
    form.do_modal();
}

FormButtons::FormButtons(skin::Form* parent, skin::Properties& properties, const std::vector<HardwareKey>& keys,
                         const std::u16string& command)
    : Form(parent, properties, u"FormButtons"),
      command_(get_expanded_path(command)),
      keys_(loaded(keys)),
      menu_main_(*this, u"menuMain", skin::MODE_NORMAL),
      ok_(*this, u"Ok", u":)", 0, skin::kind_smartphone_ok),
      cancel_(*this, u"Cancel", u":)", 0, skin::kind_smartphone_menu),
      list_(*this, u"lstButtons", skin::MODE_NORMAL) {
    // A button shows checked only when it starts this installation's quick
    // recording: another command of the program (an older folder, another
    // command word) is not what "Ok" would write, so a mark there would
    // promise a change that never happens.
    std::vector<bool> checked;
    for (const HardwareKey& key : keys_) checked.push_back(paths_equal(key.command(), command_));
    list_.set_keys(&keys_);
    list_.set_checked(checked);
    list_.refresh();
}

FormButtons::~FormButtons() = default;

void FormButtons::on_click_broadcast(skin::Control& sender, const skin::ClickRecord&) {
    if (sender.name() == u"btnOk") on_menu_item_click_broadcast(u"Ok");
}

void FormButtons::on_menu_item_click_broadcast(const std::u16string& id) {
    if (id == u"Ok") {
        apply_marks();
        close();
    } else if (id == u"Cancel") {
        close();
    }
}

bool FormButtons::on_keydown(skin::KeyCode key) {
    if ((key == skin::KEY_UP || key == skin::KEY_DOWN || key == skin::KEY_ENTER) && !list_.has_focus())
        list_.take_focus();
    return Form::on_keydown(key);
}

void FormButtons::apply_marks() {
    for (size_t row = 0; row < keys_.size(); ++row) {
        HardwareKey& key = keys_[row];
        const bool carries = paths_equal(key.command(), command_);
        if (list_.is_checked(int32_t(row)) && !carries)
            key.assign(command_);
        else if (!list_.is_checked(int32_t(row)) && carries)
            key.reset();
    }
}
