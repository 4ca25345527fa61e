#include "skin/menu_manager.h"

#include "skin/form.h"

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

}  // namespace skin
