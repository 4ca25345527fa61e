#include "platform/gdi/image_decoder.h"

#include <jpeglib.h>
#include <csetjmp>
#include <cstdio>

namespace ce::gdi {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void on_error(j_common_ptr info) {
    auto* e = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, e->message);
    std::longjmp(e->jump, 1);
}

void on_message(j_common_ptr) {}  // warnings are not shown

}  // namespace

std::optional<DecodedImage> decode_jpeg(std::span<const std::uint8_t> data, std::string* error) {
    // Everything with a destructor lives outside the setjmp scope.
    DecodedImage img;
    std::vector<std::uint8_t> row;
    jpeg_decompress_struct info{};
    ErrorManager err{};
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = on_error;
    err.base.output_message = on_message;
    if (setjmp(err.jump)) {
        if (error) *error = std::string("JPEG: ") + err.message;
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    if (!image_size_acceptable(info.image_width, info.image_height)) {
        if (error) *error = "JPEG: bad or too large size";
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    img.width = static_cast<int>(info.output_width);
    img.height = static_cast<int>(info.output_height);
    img.pixels.assign(static_cast<std::size_t>(img.width) * img.height, 0);
    while (info.output_scanline < info.output_height) {
        auto* out =
            reinterpret_cast<JSAMPROW>(img.pixels.data() + static_cast<std::size_t>(info.output_scanline) * img.width);
        jpeg_read_scanlines(&info, &out, 1);
    }
    for (auto& p : img.pixels) p |= 0xFF000000u;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return img;
}

}  // namespace ce::gdi
