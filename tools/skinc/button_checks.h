// What the skin's own buttons, pictures and panels read, checked in a
// form's controls of the kinds "Auto.Button", "Auto.Picture" and
// "Auto.Panel": a value the program would not see, or a name it would not
// know, is a warning.
#pragma once

#include "tools/skinc/skin_source.h"

namespace skinc {

void check_automatic_control(const Node& control, const SkinSource& skin, Diagnostics& diag);

}  // namespace skinc
