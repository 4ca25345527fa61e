// PNG files of surfaces: screenshots and test output.
#pragma once

#include "platform/gdi/surface.h"

#include <filesystem>

namespace ce::gdi {

// 8-bit RGB; the X byte of each pixel is not written. Writes to a temporary
// file beside the target and renames it, so readers never see half a file.
bool save_png(const Surface& surface, const std::filesystem::path& file);

}  // namespace ce::gdi
