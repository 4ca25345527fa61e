// Picture files to pixels: BMP (our own reader, every depth and RLE), PNG
// (libpng), JPEG (libjpeg) and GIF (giflib, first frame). The format is
// sniffed from the data, not taken from the file name. Broken or hostile
// files give a failure, never a crash or an unbounded allocation.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ce::gdi {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // top-down rows, 0xAARRGGBB
    bool has_alpha = false;
};

enum class ImageFormat { unknown, bmp, png, jpeg, gif };

// Largest picture accepted, per side and in pixels.
inline constexpr int kMaxImageSide = 16384;
inline constexpr long kMaxImagePixels = 32L * 1024 * 1024;
bool image_size_acceptable(long width, long height);

ImageFormat sniff_image(std::span<const std::uint8_t> data);
// error, when given, says why decoding failed.
std::optional<DecodedImage> decode_image(std::span<const std::uint8_t> data, std::string* error = nullptr);

std::optional<DecodedImage> decode_bmp(std::span<const std::uint8_t> data, std::string* error);
std::optional<DecodedImage> decode_png(std::span<const std::uint8_t> data, std::string* error);
std::optional<DecodedImage> decode_jpeg(std::span<const std::uint8_t> data, std::string* error);
std::optional<DecodedImage> decode_gif(std::span<const std::uint8_t> data, std::string* error);

}  // namespace ce::gdi
