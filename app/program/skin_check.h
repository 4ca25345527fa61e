// Why the main skin cannot be used, in words a user can act on.
#pragma once

#include "skin/geometry.h"

#include <string>

namespace skin {
class Properties;
}

namespace program {

// The text of the warning box for a main skin that fails its check against
// tag and screen: a missing or damaged file, a skin for another kind of
// device, another version, or no layout that fits the screen. Empty when
// the skin passes. path is the file the skin was loaded from.
std::u16string skin_failure_text(const skin::Properties& properties, const std::u16string& path,
                                 const std::u16string& tag, skin::Point screen);

}  // namespace program
