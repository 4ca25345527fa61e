#include "skin/picture.h"

#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/gdi/image_api.h"
#include "skin/hdc_selector.h"
#include "skin/screen_metrics.h"

namespace skin {

namespace {

void progress_ignored(void*, ce::BOOL, ce::LPARAM) {}

ce::BITMAP bitmap_info(ce::HBITMAP bitmap) {
    ce::BITMAP info;
    ce::GetObjectW(bitmap, sizeof info, &info);
    return info;
}

void delete_bitmap(ce::HBITMAP& bitmap) {
    if (bitmap) ce::DeleteObject(bitmap);
    bitmap = nullptr;
}

// A bitmap compatible with the screen holding source stretched by scale.
// The source's own size is the source rectangle, so a mask whose size
// differs from its image's is still stretched whole.
ce::HBITMAP stretched_copy(ce::HDC screen, ce::HBITMAP source, int scale) {
    const ce::BITMAP info = bitmap_info(source);
    ce::HBITMAP target = ce::CreateCompatibleBitmap(screen, info.bmWidth * scale, info.bmHeight * scale);
    if (!target) return nullptr;
    HDCSelector from(screen, source);
    HDCSelector to(screen, target);
    if (scale == 1)
        ce::BitBlt(to.dc(), 0, 0, info.bmWidth, info.bmHeight, from.dc(), 0, 0, ce::SRCCOPY);
    else
        ce::StretchBlt(to.dc(), 0, 0, info.bmWidth * scale, info.bmHeight * scale, from.dc(), 0, 0, info.bmWidth,
                       info.bmHeight, ce::SRCCOPY);
    return target;
}

}  // namespace

Picture::Picture(const std::u16string& base, int scale) : scale_(scale) {
    if (scale != 1) {
        std::u16string prescaled = base + u"_x";
        append_int(prescaled, scale);
        if (load_files(prescaled)) return;
    }
    if (load_files(base) && scale != 1) scale_bitmaps(get_screen_dc(), scale);
}

Picture::~Picture() {
    delete_bitmap(image_);
    delete_bitmap(mask_);
}

bool Picture::load_files(const std::u16string& base) {
    load_bitmap_file(base + u".bmp", image_);
    if (!image_) {
        delete_bitmap(mask_);
        alpha_ = false;
        return false;
    }
    load_bitmap_file(base + u"_1.bmp", mask_);
    if (!mask_) {
        load_bitmap_file(base + u"_8.bmp", mask_);
        alpha_ = mask_ != nullptr;
    }
    const ce::BITMAP info = bitmap_info(image_);
    width_ = info.bmWidth;
    height_ = info.bmHeight;
    return true;
}

void Picture::scale_bitmaps(ce::HDC screen, int scale) {
    const ce::BITMAP info = bitmap_info(image_);
    get_log() << "bmp: Width=" << int(info.bmWidth) << " Height=" << int(info.bmHeight)
              << " bmBitsPixel=" << int(info.bmBitsPixel) << " bmPlanes=" << int(info.bmPlanes) << "\n";
    if (mask_) {
        const ce::BITMAP mask_info = bitmap_info(mask_);
        get_log() << "bitmap_info_a: bmBitsPixel=" << int(mask_info.bmBitsPixel)
                  << " bmPlanes=" << int(mask_info.bmPlanes) << "\n";
    }
    ce::HBITMAP image = stretched_copy(screen, image_, scale);
    ce::HBITMAP mask = mask_ ? stretched_copy(screen, mask_, scale) : nullptr;
    const bool complete = image && (!mask_ || mask);
    delete_bitmap(image_);
    delete_bitmap(mask_);
    if (complete) {
        image_ = image;
        mask_ = mask;
    } else {
        delete_bitmap(image);
        delete_bitmap(mask);
        alpha_ = false;
    }
}

void load_bitmap_file(const std::u16string& path, ce::HBITMAP& slot) {
    if (slot) return;
    FileStream file(path, FileStream::mode_read);
    if (!file.is_open()) return;
    slot = decode_picture(file, 0);
}

ce::HBITMAP decode_picture(ReadStream& stream, int bit_depth) {
    ce::BYTE buffer[4096];
    ce::HBITMAP bitmap = nullptr;
    ce::DecompressImageInfo info;
    info.dwSize = 60;
    info.pbBuffer = buffer;
    info.dwBufferMax = sizeof buffer;
    info.dwBufferCurrent = 0;
    info.phBM = &bitmap;
    info.ppImageRender = nullptr;
    info.iBitDepth = bit_depth ? bit_depth : ce::GetDeviceCaps(get_screen_dc(), ce::BITSPIXEL);
    info.lParam = reinterpret_cast<ce::LPARAM>(&stream);
    info.hdc = get_screen_dc();
    info.iScale = 100;
    info.iMaxWidth = 10000;
    info.iMaxHeight = 10000;
    info.pfnGetData = read_image_data;
    info.pfnImageProgress = progress_ignored;
    info.crTransparentOverride = ce::CLR_INVALID;
    // Only the bitmap counts: a decoder that fails leaves none.
    ce::DecompressImageIndirect(&info);
    return bitmap;
}

ce::DWORD read_image_data(char* buffer, ce::DWORD size, ce::LPARAM param) {
    auto* stream = reinterpret_cast<ReadStream*>(param);
    const int n = stream->read(buffer, int(size > 0x7FFFFFFFu ? 0x7FFFFFFFu : size));
    return n > 0 ? ce::DWORD(n) : 0;
}

}  // namespace skin
