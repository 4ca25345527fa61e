// The Pocket PC menu bar of a form window: two soft keys on newer shells,
// a toolbar with a button per soft-key client on older ones. Each bar
// needs a menu-bar resource of its own, taken from a pool of five per kind
// for as long as the bar exists.
#pragma once

#include "skin/menu_manager.h"

#include "platform/shell/menu_bar.h"

#include <string>
#include <vector>

namespace skin {

class Control;
class MenuItem;

class MenuManagerImplPocket : public MenuManager {
public:
    explicit MenuManagerImplPocket(bool soft_key_mode);
    ~MenuManagerImplPocket() override;
    MenuManagerImplPocket(const MenuManagerImplPocket&) = delete;
    MenuManagerImplPocket& operator=(const MenuManagerImplPocket&) = delete;

    void on_command(Form& form, ce::WPARAM wparam, ce::LPARAM lparam) override;
    void on_init_popup(Form& form, ce::WPARAM menu, ce::LPARAM lparam) override;
    void on_hotkey(Form&, ce::WPARAM, ce::LPARAM) override {}
    void invalidate() override { dirty_ = true; }
    void update(Form& form) override;
    void set_visible(Form& form, bool visible) override;
    void forget_owner(Control& owner) override;

    void build(Form& form);
    ce::HWND bar() const { return info_.hwndMB; }
    bool dirty() const { return dirty_; }
    const std::vector<std::u16string>& command_ids() const { return ids_; }
    const std::vector<Control*>& command_owners() const { return owners_; }

private:
    void reset_items();
    void destroy_popups();
    void add_button(const MenuItem& item, bool drop_down, bool last, int& position);

    ce::SHMENUBARINFO info_{};
    std::vector<std::u16string> ids_;
    std::vector<Control*> owners_;
    std::vector<ce::HMENU> popups_;
    size_t table_size_ = 0;
    int first_image_ = -1;
    int image_count_ = 0;
    bool soft_key_mode_;
    bool dirty_ = false;
};

// The resource ids free for new bars, the next one last.
const std::vector<ce::UINT>& free_toolbar_ids();
const std::vector<ce::UINT>& free_soft_key_ids();

}  // namespace skin
