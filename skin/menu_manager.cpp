#include "skin/menu_manager.h"

#include "skin/form.h"
#include "skin/soft_key_manager.h"

namespace skin {

namespace {
MenuManagerMaker& maker() {
    static MenuManagerMaker m;
    return m;
}
}  // namespace

void set_menu_manager_maker(MenuManagerMaker m) {
    maker() = std::move(m);
}

std::unique_ptr<MenuManager> make_menu_manager() {
    return maker() ? maker()() : nullptr;
}

void SoftKeyManager::refresh() {
    form_.update_soft_keys();
}

}  // namespace skin
