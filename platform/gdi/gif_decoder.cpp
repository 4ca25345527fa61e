// GIF: the first frame on the logical screen, transparent pixels with
// alpha 0 over the background colour.
#include "platform/gdi/image_decoder.h"

#include <gif_lib.h>

#include <cstring>

namespace ce::gdi {
namespace {

struct Reader {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
};

int read_bytes(GifFileType* gif, GifByteType* out, int n) {
    auto* r = static_cast<Reader*>(gif->UserData);
    std::size_t left = r->data.size() - r->pos;
    std::size_t take = n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), left);
    std::memcpy(out, r->data.data() + r->pos, take);
    r->pos += take;
    return static_cast<int>(take);
}

}  // namespace

std::optional<DecodedImage> decode_gif(std::span<const std::uint8_t> data, std::string* error) {
    Reader reader{data};
    int code = 0;
    GifFileType* gif = DGifOpen(&reader, read_bytes, &code);
    auto failed = [&](const char* why) -> std::optional<DecodedImage> {
        if (error) *error = std::string("GIF: ") + (why ? why : "unreadable file");
        if (gif) DGifCloseFile(gif, &code);
        return std::nullopt;
    };
    if (!gif) return failed(GifErrorString(code));
    if (!image_size_acceptable(gif->SWidth, gif->SHeight)) return failed("bad or too large size");
    if (DGifSlurp(gif) != GIF_OK) return failed(GifErrorString(gif->Error));
    if (gif->ImageCount < 1) return failed("no image");
    const SavedImage& frame = gif->SavedImages[0];
    const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    if (!map || !frame.RasterBits) return failed("no colour map");
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, 0, &gcb);
    auto colour = [&](int index) -> std::uint32_t {
        if (index < 0 || index >= map->ColorCount) return 0xFF000000u;
        const GifColorType& c = map->Colors[index];
        std::uint32_t a = index == gcb.TransparentColor ? 0 : 0xFF000000u;
        return a | (static_cast<std::uint32_t>(c.Red) << 16) | (c.Green << 8) | c.Blue;
    };
    DecodedImage img;
    img.width = gif->SWidth;
    img.height = gif->SHeight;
    img.has_alpha = gcb.TransparentColor != NO_TRANSPARENT_COLOR;
    std::uint32_t background = gif->SColorMap ? colour(gif->SBackGroundColor) : 0xFF000000u;
    if (img.has_alpha) background &= 0x00FFFFFFu;
    img.pixels.assign(static_cast<std::size_t>(img.width) * img.height, background);
    const GifImageDesc& d = frame.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
        int oy = d.Top + y;
        if (oy < 0 || oy >= img.height) continue;
        for (int x = 0; x < d.Width; ++x) {
            int ox = d.Left + x;
            if (ox < 0 || ox >= img.width) continue;
            int index = frame.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
            if (index == gcb.TransparentColor) continue;
            img.pixels[static_cast<std::size_t>(oy) * img.width + ox] = colour(index);
        }
    }
    DGifCloseFile(gif, &code);
    return img;
}

}  // namespace ce::gdi
