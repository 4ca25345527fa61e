// What scroll bars, scroll views and grids read, checked in every control
// and kind: a value written as another kind than they read, a part or bar
// kind that is not in the skin (the program stops when it makes that
// part), and the values a scroll bar takes from the program only.
#pragma once

#include "tools/skinc/skin_source.h"

namespace skinc {

void check_scrolling(const Node& node, const SkinSource& skin, Diagnostics& diag);

}  // namespace skinc
