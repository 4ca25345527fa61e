// The handheld's picture loaders: the image decompression library's
// DecompressImageIndirect (data pulled through a callback) and the shell's
// SHLoadDIBitmap (a file by device path). Both decode BMP of every depth,
// PNG, JPEG and GIF, whatever the file's extension.
#pragma once

#include "platform/gdi/gdi.h"

namespace ce {

// Returns the bytes copied into buffer, 0 at the end of the data.
using GetImageDataCallback = DWORD (*)(char* buffer, DWORD size, LPARAM param);
using ImageProgressCallback = void (*)(void* render, BOOL complete, LPARAM param);

struct DecompressImageInfo {
    DWORD dwSize = 0;          // not checked: callers fill the handheld's own size
    BYTE* pbBuffer = nullptr;  // work buffer for the data callback, or null
    DWORD dwBufferMax = 0;
    DWORD dwBufferCurrent = 0;
    HBITMAP* phBM = nullptr;  // receives the bitmap, null on failure
    void** ppImageRender = nullptr;
    int iBitDepth = 0;  // 0: the screen's depth
    LPARAM lParam = 0;
    HDC hdc = nullptr;
    int iScale = 100;   // percent
    int iMaxWidth = 0;  // larger pictures shrink to fit (0: no limit)
    int iMaxHeight = 0;
    GetImageDataCallback pfnGetData = nullptr;
    ImageProgressCallback pfnImageProgress = nullptr;
    COLORREF crTransparentOverride = CLR_INVALID;
};

// S_OK with *phBM a device-dependent bitmap at the requested depth, or
// E_FAIL (E_INVALIDARG for a bad record) with *phBM null.
HRESULT DecompressImageIndirect(DecompressImageInfo* info);

// A 32-bit DIB section of the picture file at the device path (for
// example "\Program Files\Voxtrel\splash.bmp"), or null when the file is
// missing or cannot be decoded.
HBITMAP SHLoadDIBitmap(LPCWSTR device_path);

}  // namespace ce
