#include "platform/gdi/icon.h"

#include "platform/shell/file_info.h"
#include "platform/system/last_error.h"

#include <algorithm>

namespace ce {
namespace {

constexpr int grid = 16;

// '.' is outside the shape.
constexpr const char* folder_design[grid] = {
    "................", "................", "..KKKKK.........", ".KDDDDDK........",
    "KDDDDDDDKKKKKKK.", "KDDDDDDDDDDDDDDK", "KYYYYYYYYYYYYYYK", "KYYYYYYYYYYYYYYK",
    "KYYYYYYYYYYYYYYK", "KYYYYYYYYYYYYYYK", "KYYYYYYYYYYYYYYK", "KYYYYYYYYYYYYYYK",
    "KYYYYYYYYYYYYYYK", "KDDDDDDDDDDDDDDK", ".KKKKKKKKKKKKKK.", "................",
};
constexpr const char* document_design[grid] = {
    "..KKKKKKKKK.....", "..KWWWWWWWKK....", "..KWWWWWWWKGK...", "..KWWWWWWWKKKK..",
    "..KWGGGGGWWWWK..", "..KWWWWWWWWWWK..", "..KWGGGGGGGGWK..", "..KWWWWWWWWWWK..",
    "..KWGGGGGGGGWK..", "..KWWWWWWWWWWK..", "..KWGGGGGGGGWK..", "..KWWWWWWWWWWK..",
    "..KWGGGGGGWWWK..", "..KWWWWWWWWWWK..", "..KKKKKKKKKKKK..", "................",
};
constexpr const char* program_design[grid] = {
    "................", "KKKKKKKKKKKKKKKK", "KTTTTTTTTTTTWKWK", "KTTTTTTTTTTTKWKK",
    "KKKKKKKKKKKKKKKK", "KLLLLLLLLLLLLLLK", "KLWWWWWWWWWWWWLK", "KLWWWWWWWWWWWWLK",
    "KLWWWWWWWWWWWWLK", "KLWWWWWWWWWWWWLK", "KLWWWWWWWWWWWWLK", "KLWWWWWWWWWWWWLK",
    "KLLLLLLLLLLLLLLK", "KKKKKKKKKKKKKKKK", "................", "................",
};

// Title colours of program icons, picked by the program's index.
constexpr COLORREF program_colours[] = {
    RGB(0, 64, 160), RGB(0, 128, 64), RGB(160, 32, 32), RGB(112, 48, 160), RGB(0, 128, 140), RGB(176, 96, 0),
};

COLORREF colour_of(char c, int index) {
    switch (c) {
    case 'K':
        return RGB(0, 0, 0);
    case 'D':
        return RGB(208, 160, 32);
    case 'Y':
        return RGB(248, 208, 72);
    case 'W':
        return RGB(255, 255, 255);
    case 'G':
        return RGB(128, 128, 128);
    case 'L':
        return RGB(200, 200, 200);
    case 'T':
        return program_colours[size_t(index) % (sizeof program_colours / sizeof program_colours[0])];
    default:
        return RGB(255, 255, 255);
    }
}

const char* const* design_of(int index) {
    if (index == shell_folder_icon_index) return folder_design;
    if (index == shell_document_icon_index) return document_design;
    return program_design;
}

}  // namespace

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT flags) {
    const int index = shell::icon_index_of(icon);
    if (index < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (GetDeviceCaps(dc, LOGPIXELSX) <= 0) return 0;  // no such DC
    const int own = std::max(1, grid * GetDeviceCaps(dc, LOGPIXELSX) / 96) * ((flags & DI_DEFAULTSIZE) ? 2 : 1);
    if (width <= 0) width = own;
    if (height <= 0) height = own;
    const bool mask = (flags & DI_MASK) != 0, image = (flags & DI_IMAGE) != 0;
    if (!mask && !image) return 1;
    const char* const* design = design_of(index);
    for (int py = 0; py < height; ++py) {
        const char* row = design[py * grid / height];
        for (int px = 0; px < width; ++px) {
            const char c = row[px * grid / width];
            const bool inside = c != '.';
            if (mask && image) {
                if (inside) SetPixel(dc, x + px, y + py, colour_of(c, index));
            } else if (mask) {
                SetPixel(dc, x + px, y + py, inside ? RGB(0, 0, 0) : RGB(255, 255, 255));
            } else {
                SetPixel(dc, x + px, y + py, colour_of(c, index));
            }
        }
    }
    return 1;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

}  // namespace ce
