// What labels ("Auto.Frame" controls and the kind's own block) read of
// their properties, written so that they would not see it.
#pragma once

#include "tools/skinc/skin_source.h"

namespace skinc {

void check_label(const Node& node, Diagnostics& diag);

}  // namespace skinc
