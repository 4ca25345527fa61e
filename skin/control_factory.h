// The factory of the skin's automatic controls: a control list entry's kind
// name ("Auto.Button", ...) to a new control in a container. The
// framework's buttons, pictures and panels are built in; other kinds
// register their maker once, and a registered maker stands in for a
// built-in one until it is removed. Names compare exactly, case included.
// A kind without a maker makes no control, and the container skips the
// entry (the application builds such controls itself).
#pragma once

#include "skin/control.h"

#include <functional>
#include <memory>
#include <string>

namespace skin {

using ControlMaker = std::function<std::unique_ptr<Control>(Container&, const std::u16string& name, ControlMode)>;

// Replaces the maker of a kind; an empty maker removes it (a built-in
// kind then has its own maker again).
void register_control_kind(const std::u16string& kind, ControlMaker maker);

// A new control of the kind, or none for a kind without a maker.
std::unique_ptr<Control> create_control(const std::u16string& kind, Container& container, const std::u16string& name,
                                        ControlMode mode);

}  // namespace skin
