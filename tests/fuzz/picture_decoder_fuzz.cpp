// Any bytes into the picture decoders: they must fail cleanly or give a
// picture whose size agrees with its pixels.
#include "platform/gdi/image_decoder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto img = ce::gdi::decode_image(std::span<const std::uint8_t>(data, size), &error);
    if (img && img->pixels.size() != static_cast<std::size_t>(img->width) * img->height) std::abort();
    if (!img && error.empty()) std::abort();
    return 0;
}
