// A skinned button that is also a soft-key client of its form: while the
// button is visible, the form's soft keys offer it as an item (its name as
// id, its text as caption, its enabled state), and choosing the item clicks
// the button. A check box's item also shows the checked state.
#pragma once

#include "skin/button.h"
#include "skin/soft_key_client.h"

#include <string>

namespace skin {

class ControlCheck;

class ControlButtonImplSoftKey : public ControlButtonImpl, public SoftKeyClient {
public:
    // token: the soft-key kind ("#smartphone_ok#", ...) or empty, in which
    // case the button's name is the kind.
    ControlButtonImplSoftKey(ControlButtonBase& button, const std::u16string& token, bool drawn = false,
                             bool focusable = false);
    ~ControlButtonImplSoftKey() override;

    void set_text(const std::u16string& text) override;
    void on_visible_changed(bool flag) override;
    void on_enabled_changed(bool flag) override;

    MenuItem menu_item() override;
    bool is_submenu() override { return false; }
    std::u16string kind() override;
    // After every soft-key item the application makes itself.
    int32_t priority() override;

    const std::u16string& token() const { return token_; }
    bool is_registered() const { return registered_; }

protected:
    void refresh();

private:
    void join(bool flag);

    std::u16string token_;
    bool registered_ = false;
};

// The check box's item of the soft-key menu: checked as the box is.
class ControlButtonImplSoftKeyCheck : public ControlButtonImplSoftKey {
public:
    ControlButtonImplSoftKeyCheck(ControlCheck& check, const std::u16string& token, bool drawn = false,
                                  bool focusable = false);

    void on_checked_changed(bool flag) override;
    MenuItem menu_item() override;

private:
    ControlCheck& check_;
};

}  // namespace skin
