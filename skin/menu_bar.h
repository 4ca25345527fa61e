// The Smartphone menu bar of a form window: two soft keys from the
// system's template, and the Back key, which goes to a focused edit field,
// then to the form as Esc and Backspace, and finally back to the previous
// program.
#pragma once

#include "skin/menu_manager.h"

#include "platform/shell/menu_bar.h"

namespace skin {

class MenuBar : public MenuManager {
public:
    MenuBar() = default;
    ~MenuBar() override;
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;

    void on_command(Form& form, ce::WPARAM wparam, ce::LPARAM lparam) override;
    void on_init_popup(Form&, ce::WPARAM, ce::LPARAM) override {}
    void on_hotkey(Form& form, ce::WPARAM wparam, ce::LPARAM lparam) override;
    void invalidate() override { dirty_ = true; }
    void update(Form& form) override;
    void set_visible(Form& form, bool visible) override;

    void build(Form& form);
    ce::HWND bar() const { return info_.hwndMB; }
    bool wants_to_go_back() const { return go_back_; }

private:
    ce::SHMENUBARINFO info_{};
    bool dirty_ = false;
    bool go_back_ = false;
};

}  // namespace skin
