// The backend list: one factory per backend file. Private to platform/display.
#pragma once

#include "platform/display/display.h"

namespace ce {

std::unique_ptr<Display> make_headless_display(const DisplayConfig& config);
std::unique_ptr<Display> make_sdl_display(const DisplayConfig& config);

}  // namespace ce
