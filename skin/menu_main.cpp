#include "skin/menu_main.h"

#include "skin/form.h"

namespace skin {

ControlMenuMain::ControlMenuMain(Container& container, const std::u16string& name, ControlMode mode)
    : Control(container, name, mode) {
    get_form().register_menu_main(*this);
}

ControlMenuMain::~ControlMenuMain() {
    get_form().unregister_menu_main(*this);
}

}  // namespace skin
