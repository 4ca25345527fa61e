// A check box: a button that toggles on every click, with a second set of
// looks ("Checked" + state name) and a second text for the checked state.
#pragma once

#include "skin/button.h"

namespace skin {

class ControlCheck : public ControlButtonBase {
public:
    ControlCheck(Container& container, const std::u16string& name, ControlMode mode);
    ~ControlCheck() override;

    // Stores a new state, shows its text and raises the change event.
    virtual void set_checked(bool flag);
    // Raises the change event.
    virtual void on_change();
    // Both texts become the text.
    void set_text(const std::u16string& text) override;
    // Only the text of that state; the text of the current state is shown.
    virtual void set_text(const std::u16string& text, bool for_checked);

    void on_click(const ClickRecord& click) override;
    const ButtonLooks& looks() const override;
    void reload() override;

    bool is_checked() const { return checked_; }
    const std::u16string& unchecked_text() const { return unchecked_text_; }
    const std::u16string& checked_text() const { return checked_text_; }

private:
    void load_check_properties();
    void make_impl();
    void show_state_text();

    std::u16string unchecked_text_;
    std::u16string checked_text_;
    bool checked_ = false;
    ButtonLooks checked_looks_;
};

}  // namespace skin
