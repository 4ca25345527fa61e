#include "skin/menu_manager.h"

#include "foundation/platform_detection.h"
#include "skin/form.h"
#include "skin/menu_bar.h"
#include "skin/menu_manager_pocket.h"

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

void use_device_menu_managers() {
    set_menu_manager_maker([]() -> std::unique_ptr<MenuManager> {
        if (is_smartphone()) return std::make_unique<MenuBar>();
        return std::make_unique<MenuManagerImplPocket>(is_new_shell());
    });
}

}  // namespace skin
