// The menu bar of a form window as the window sees it: the messages it
// hands over and the rebuilds it asks for. The Smartphone's and the Pocket
// PC's bars implement it; the kind in use registers its maker, and a form
// window made while none is registered has no menu bar.
#pragma once

#include "platform/kernel/types.h"

#include <functional>
#include <memory>

namespace skin {

class Control;
class Form;

class MenuManager {
public:
    virtual ~MenuManager() = default;
    virtual void on_command(Form& form, ce::WPARAM wparam, ce::LPARAM lparam) = 0;
    virtual void on_init_popup(Form& form, ce::WPARAM menu, ce::LPARAM lparam) = 0;
    virtual void on_hotkey(Form& form, ce::WPARAM wparam, ce::LPARAM lparam) = 0;
    // Marks the bar for a rebuild at the next update.
    virtual void invalidate() = 0;
    virtual void update(Form& form) = 0;
    virtual void set_visible(Form& form, bool visible) = 0;
    // The owner is going (its soft-key client left): commands of the bar
    // built for it must no longer reach it.
    virtual void forget_owner(Control&) {}
};

using MenuManagerMaker = std::function<std::unique_ptr<MenuManager>()>;
void set_menu_manager_maker(MenuManagerMaker maker);
std::unique_ptr<MenuManager> make_menu_manager();
// Registers the maker of the device's kind: a MenuBar on a Smartphone, else
// a MenuManagerImplPocket with soft keys on shells above version 4.
void use_device_menu_managers();

}  // namespace skin
