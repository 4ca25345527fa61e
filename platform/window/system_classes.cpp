// The classes the platform itself provides, made in a process the first
// time a program names one.
#include "platform/window/edit_control.h"
#include "platform/window/window_internal.h"

namespace ce::detail {

bool register_system_class(const std::u16string& name) {
    if (equal_no_case(name, edit_class_name)) return register_edit_class();
    return false;
}

}  // namespace ce::detail
