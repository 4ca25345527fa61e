// Popup menus made from menu item trees: the platform shows them, the
// framework keeps, per command number, the item id and the owner to tell.
#pragma once

#include "skin/geometry.h"
#include "skin/menu_item.h"

#include "platform/kernel/types.h"

#include <string>
#include <vector>

namespace skin {

class Control;
class Form;

enum HorizontalAlign : int32_t { POPUP_LEFT = 0, POPUP_CENTER = 1, POPUP_RIGHT = 2 };
enum VerticalAlign : int32_t { POPUP_TOP = 0, POPUP_MIDDLE = 1, POPUP_BOTTOM = 2 };

// Appends the items (and their submenus) to the menu; each command gets the
// current size of the tables as its number, its id and owner appended.
void build_popup_menu(const VBCollection& items, ce::HMENU menu, std::vector<std::u16string>& ids,
                      std::vector<Control*>& owners);

// Shows the root's children at the point (the form's client coordinates)
// and returns the chosen item's id, or the empty text when dismissed; the
// owner out gets the chosen item's owner (null when dismissed).
std::u16string show_popup_menu(Form& form, const MenuItem& root, Point point, HorizontalAlign horizontal,
                               VerticalAlign vertical, Control** owner = nullptr);
std::u16string show_context_menu(Form& form, const MenuItem& root, Point point, Control** owner = nullptr);

}  // namespace skin
