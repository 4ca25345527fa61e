#include "skin/control_factory.h"

#include <map>

namespace skin {

namespace {

std::map<std::u16string, ControlMaker>& makers() {
    static std::map<std::u16string, ControlMaker> table;
    return table;
}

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
    if (it == makers().end()) return nullptr;
    return it->second(container, name, mode);
}

}  // namespace skin
