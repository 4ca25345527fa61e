// Lays a parsed skin source out as a compiled skin file.
#pragma once

#include "tools/skinc/skin_source.h"

#include <cstdint>
#include <string>
#include <vector>

namespace skinc {

struct WriteError {
    int line = 0;  // the source line of the first text that does not fit
    std::string message;
};

// The file's bytes; an empty result and the error when the skin does not fit
// the format (too many texts for the 16-bit offsets).
std::vector<uint8_t> write_skin(const SkinSource& skin, WriteError& error);

}  // namespace skinc
