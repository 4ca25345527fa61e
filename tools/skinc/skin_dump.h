// Prints a compiled skin as skin source, for looking into a skin file and
// for checking that compiling the printed source gives the same file.
#pragma once

#include "skin/skin_file.h"

#include <string>

namespace skinc {

std::string dump_skin(const skin::SkinFile& file);

}  // namespace skinc
