#include "skin/device_kind.h"

#include "platform/system/system_info.h"

#include <string>

namespace skin {

bool device_is_smartphone() {
    char16_t text[200] = {};
    if (!ce::SystemParametersInfo(ce::SPI_GETPLATFORMTYPE, sizeof text, text, 0)) return false;
    std::u16string type(text);
    for (char16_t& c : type)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return type == u"smartphone";
}

}  // namespace skin
