#include "skin/control_factory.h"

#include "skin/button.h"
#include "skin/label.h"
#include "skin/panel.h"
#include "skin/picture_control.h"

#include <map>

namespace skin {

namespace {

std::map<std::u16string, ControlMaker>& makers() {
    static std::map<std::u16string, ControlMaker> table;
    return table;
}

template <class Kind>
std::unique_ptr<Control> make(Container& container, const std::u16string& name, ControlMode mode) {
    return std::make_unique<Kind>(container, name, mode);
}

struct AutomaticKind {
    const char16_t* kind;
    std::unique_ptr<Control> (*maker)(Container&, const std::u16string&, ControlMode);
};

// The framework's own kinds.
const AutomaticKind automatic_kinds[] = {
    {u"Auto.Button", make<ControlButton>},
    {u"Auto.Frame", make<ControlLabel>},
    {u"Auto.Picture", make<ControlPicture>},
    {u"Auto.Panel", make<ControlPanel>},
};

}  // namespace

void register_control_kind(const std::u16string& kind, ControlMaker maker) {
    if (maker)
        makers()[kind] = std::move(maker);
    else
        makers().erase(kind);
}

std::unique_ptr<Control> create_control(const std::u16string& kind, Container& container, const std::u16string& name,
                                        ControlMode mode) {
    const auto it = makers().find(kind);
    if (it != makers().end()) return it->second(container, name, mode);
    for (const AutomaticKind& automatic : automatic_kinds)
        if (kind == automatic.kind) return automatic.maker(container, name, mode);
    return nullptr;
}

}  // namespace skin
