// Lays a parsed skin source out as a compiled skin file.
#pragma once

#include "tools/skinc/skin_source.h"

#include <cstdint>
#include <string>
#include <vector>

namespace skinc {

// The file's bytes; an empty result with a message in error when the skin
// does not fit the format (too many texts for the 16-bit offsets).
std::vector<uint8_t> write_skin(const SkinSource& skin, std::string& error);

}  // namespace skinc
