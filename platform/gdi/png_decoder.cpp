#include "platform/gdi/image_decoder.h"

#include <png.h>

namespace ce::gdi {

std::optional<DecodedImage> decode_png(std::span<const std::uint8_t> data, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    auto failed = [&](const std::string& why) -> std::optional<DecodedImage> {
        if (error) *error = "PNG: " + why;
        png_image_free(&image);
        return std::nullopt;
    };
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return failed(image.message);
    if (!image_size_acceptable(image.width, image.height)) return failed("bad or too large size");
    bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Bytes blue, green, red, alpha: one little-endian word 0xAARRGGBB.
    image.format = PNG_FORMAT_BGRA;
    DecodedImage img;
    img.width = static_cast<int>(image.width);
    img.height = static_cast<int>(image.height);
    img.has_alpha = alpha;
    img.pixels.assign(static_cast<std::size_t>(img.width) * img.height, 0);
    if (!png_image_finish_read(&image, nullptr, img.pixels.data(), 0, nullptr)) return failed(image.message);
    png_image_free(&image);
    return img;
}

}  // namespace ce::gdi
