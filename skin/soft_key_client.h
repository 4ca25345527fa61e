// What a soft-key client tells its form's soft-key manager: the menu item
// that describes it, whether that item is a submenu its owner fills on
// demand, which soft key it belongs to and where it sorts.
#pragma once

#include "skin/menu_item.h"

#include <cstdint>
#include <string>

namespace skin {

// The kind tokens: commands of the left key, commands spread into the right
// key's menu, and commands spread into it between separators. A client with
// none of them reports its control's name and is added as a whole item.
inline constexpr char16_t kind_smartphone_ok[] = u"#smartphone_ok#";
inline constexpr char16_t kind_smartphone_menu[] = u"#smartphone_menu#";
inline constexpr char16_t kind_smartphone_tab[] = u"#smartphone_tab#";

class SoftKeyClient {
public:
    virtual ~SoftKeyClient() = default;
    virtual MenuItem menu_item() = 0;
    virtual bool is_submenu() = 0;
    virtual std::u16string kind() = 0;
    // Smaller sorts first.
    virtual int32_t priority() = 0;
};

}  // namespace skin
