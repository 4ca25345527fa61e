#include "platform/gdi/image_api.h"

#include "platform/device/device_path.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/image_decoder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace ce {
using namespace gdi;

namespace {

constexpr std::size_t kMaxPictureBytes = 64u * 1024 * 1024;

HBITMAP bitmap_from_image(const DecodedImage& img, int width, int height, int bits, bool dib) {
    if (!image_size_acceptable(width, height)) return nullptr;
    auto b = std::make_unique<BitmapObject>();
    b->surface = std::make_shared<Surface>(width, height, bits);
    b->dib = dib;
    for (int y = 0; y < height; ++y) {
        int sy = static_cast<int>((2LL * y + 1) * img.height / (2LL * height));
        for (int x = 0; x < width; ++x) {
            int sx = static_cast<int>((2LL * x + 1) * img.width / (2LL * width));
            std::uint32_t p = img.pixels[static_cast<std::size_t>(sy) * img.width + sx];
            b->surface->store(x, y, dib ? p : p & 0xFFFFFF);
        }
    }
    return static_cast<HBITMAP>(add_object(std::move(b)));
}

}  // namespace

HRESULT DecompressImageIndirect(DecompressImageInfo* info) {
    if (!info || !info->phBM || !info->pfnGetData) return E_INVALIDARG;
    *info->phBM = nullptr;
    std::vector<char> local;
    char* buffer = reinterpret_cast<char*>(info->pbBuffer);
    DWORD chunk = info->dwBufferMax;
    if (!buffer || chunk == 0) {
        local.resize(4096);
        buffer = local.data();
        chunk = static_cast<DWORD>(local.size());
    }
    std::vector<std::uint8_t> data;
    for (;;) {
        DWORD n = info->pfnGetData(buffer, chunk, info->lParam);
        if (n == 0) break;
        n = std::min(n, chunk);
        if (data.size() + n > kMaxPictureBytes) return E_FAIL;
        data.insert(data.end(), buffer, buffer + n);
    }
    info->dwBufferCurrent = 0;
    auto img = decode_image(data);
    if (!img) return E_FAIL;

    long width = img->width, height = img->height;
    int percent = info->iScale > 0 ? info->iScale : 100;
    width = std::max(1L, width * percent / 100);
    height = std::max(1L, height * percent / 100);
    if (info->iMaxWidth > 0 && width > info->iMaxWidth) {
        height = std::max(1L, height * info->iMaxWidth / width);
        width = info->iMaxWidth;
    }
    if (info->iMaxHeight > 0 && height > info->iMaxHeight) {
        width = std::max(1L, width * info->iMaxHeight / height);
        height = info->iMaxHeight;
    }
    int bits = info->iBitDepth;
    if (bits <= 0) {
        HDC screen = info->hdc ? nullptr : GetDC(nullptr);
        bits = GetDeviceCaps(info->hdc ? info->hdc : screen, BITSPIXEL);
        if (screen) ReleaseDC(nullptr, screen);
    }
    std::lock_guard lock(gdi_mutex());
    HBITMAP bitmap = bitmap_from_image(*img, static_cast<int>(width), static_cast<int>(height), bits, false);
    if (!bitmap) return E_FAIL;
    *info->phBM = bitmap;
    if (info->pfnImageProgress) info->pfnImageProgress(nullptr, TRUE, info->lParam);
    return S_OK;
}

HBITMAP SHLoadDIBitmap(LPCWSTR device_path) {
    if (!device_path) return nullptr;
    std::u16string_view path(device_path);
    // The one device mapping: case, links that leave the device and its
    // state folder are handled there.
    auto host = resolve_device_path(path);
    if (!host || !host->exists) return nullptr;
    std::ifstream in(host->path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<std::uint8_t> data;
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    if (size <= 0 || static_cast<std::size_t>(size) > kMaxPictureBytes) return nullptr;
    in.seekg(0);
    data.resize(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(data.data()), size)) return nullptr;
    auto img = decode_image(data);
    if (!img) return nullptr;
    std::lock_guard lock(gdi_mutex());
    return bitmap_from_image(*img, img->width, img->height, 32, true);
}

}  // namespace ce
