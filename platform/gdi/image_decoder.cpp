#include "platform/gdi/image_decoder.h"

#include <cstring>

namespace ce::gdi {
namespace {

struct FormatEntry {
    ImageFormat format;
    const char* magic;
    std::size_t length;
    std::optional<DecodedImage> (*decode)(std::span<const std::uint8_t>, std::string*);
};

const FormatEntry kFormats[] = {
    {ImageFormat::bmp, "BM", 2, decode_bmp},
    {ImageFormat::png, "\x89PNG\r\n\x1a\n", 8, decode_png},
    {ImageFormat::jpeg, "\xFF\xD8\xFF", 3, decode_jpeg},
    {ImageFormat::gif, "GIF8", 4, decode_gif},
};

const FormatEntry* find_format(std::span<const std::uint8_t> data) {
    for (const FormatEntry& f : kFormats)
        if (data.size() >= f.length && std::memcmp(data.data(), f.magic, f.length) == 0) return &f;
    return nullptr;
}

}  // namespace

bool image_size_acceptable(long width, long height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

ImageFormat sniff_image(std::span<const std::uint8_t> data) {
    const FormatEntry* f = find_format(data);
    return f ? f->format : ImageFormat::unknown;
}

std::optional<DecodedImage> decode_image(std::span<const std::uint8_t> data, std::string* error) {
    std::string local;
    std::string& why = error ? *error : local;
    const FormatEntry* f = find_format(data);
    if (!f) {
        why = "unknown picture format";
        return std::nullopt;
    }
    return f->decode(data, &why);
}

}  // namespace ce::gdi
