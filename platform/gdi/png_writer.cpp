#include "platform/gdi/png_writer.h"

#include <png.h>

#include <system_error>
#include <vector>

namespace ce::gdi {

bool save_png(const Surface& surface, const std::filesystem::path& file) {
    if (surface.width() <= 0 || surface.height() <= 0) return false;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(surface.width()) * surface.height() * 3);
    std::size_t o = 0;
    for (int y = 0; y < surface.height(); ++y) {
        const std::uint32_t* row = surface.row(y);
        for (int x = 0; x < surface.width(); ++x) {
            rgb[o++] = static_cast<std::uint8_t>(row[x] >> 16);
            rgb[o++] = static_cast<std::uint8_t>(row[x] >> 8);
            rgb[o++] = static_cast<std::uint8_t>(row[x]);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface.width());
    image.height = static_cast<png_uint_32>(surface.height());
    image.format = PNG_FORMAT_RGB;
    auto tmp = file;
    tmp += ".tmp";
    bool ok = png_image_write_to_file(&image, tmp.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    std::error_code ec;
    if (ok) std::filesystem::rename(tmp, file, ec);
    if (!ok || ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace ce::gdi
