#include "gdi_test_support.h"

#include "platform/gdi/gdi_surface.h"

#include <cstring>

using namespace ce;
using gdi_testing::Canvas;

namespace {

class GdiRaster : public gdi_testing::GdiTest {};

struct RopCase {
    const char* name;
    DWORD rop;
    COLORREF dst, src, expected;
};

class GdiRop : public gdi_testing::GdiTest, public ::testing::WithParamInterface<RopCase> {};

TEST_P(GdiRop, CombinesSourceAndTargetPerChannel) {
    const RopCase& c = GetParam();
    Canvas src(3, 2, c.src), dst(3, 2, c.dst);
    ASSERT_TRUE(BitBlt(dst.dc(), 1, 0, 2, 1, src.dc(), 0, 0, c.rop));
    EXPECT_EQ(dst.at(1, 0), c.expected);
    EXPECT_EQ(dst.at(2, 0), c.expected);
    EXPECT_EQ(dst.at(0, 0), c.dst) << "outside the target rectangle";
    EXPECT_EQ(dst.at(1, 1), c.dst) << "outside the target rectangle";
}

INSTANTIATE_TEST_SUITE_P(Rops, GdiRop,
                         ::testing::Values(RopCase{"copy", SRCCOPY, 0x123456, 0xABCDEF, 0xABCDEF},
                                           RopCase{"or_mask_white_hides", SRCPAINT, 0x123456, 0xFFFFFF, 0xFFFFFF},
                                           RopCase{"or_mask_black_keeps", SRCPAINT, 0x123456, 0x000000, 0x123456},
                                           RopCase{"or_bits", SRCPAINT, 0x0F00F0, 0x30000C, 0x3F00FC},
                                           RopCase{"and_image_over_white", SRCAND, 0xFFFFFF, 0x336699, 0x336699},
                                           RopCase{"and_white_keeps", SRCAND, 0x123456, 0xFFFFFF, 0x123456},
                                           RopCase{"and_bits", SRCAND, 0x0F0FF0, 0x3300FC, 0x0300F0},
                                           RopCase{"xor", SRCINVERT, 0xFF00FF, 0x0F0F0F, 0xF00FF0},
                                           RopCase{"blackness", BLACKNESS, 0x123456, 0xABCDEF, 0x000000},
                                           RopCase{"whiteness", WHITENESS, 0x123456, 0xABCDEF, 0xFFFFFF}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(GdiRaster, MaskedBlitShowsImageWhereMaskIsWhite) {
    // The masked drawing of skins: OR the mask, then AND the image, which is
    // white where the mask is black.
    Canvas target(4, 1, RGB(10, 20, 30)), mask(4, 1, 0), image(4, 1, 0xFFFFFF);
    mask.set(1, 0, 0xFFFFFF);
    mask.set(2, 0, 0xFFFFFF);
    image.set(1, 0, RGB(200, 0, 0));
    image.set(2, 0, RGB(0, 200, 0));
    BitBlt(target.dc(), 0, 0, 4, 1, mask.dc(), 0, 0, SRCPAINT);
    BitBlt(target.dc(), 0, 0, 4, 1, image.dc(), 0, 0, SRCAND);
    EXPECT_EQ(target.at(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(target.at(1, 0), RGB(200, 0, 0));
    EXPECT_EQ(target.at(2, 0), RGB(0, 200, 0));
    EXPECT_EQ(target.at(3, 0), RGB(10, 20, 30));
}

TEST_F(GdiRaster, BlitReadsOutsideTheSourceAsBlackAndClipsToTheTarget) {
    Canvas src(2, 2, 0xFFFFFF), dst(4, 4, 0x0000FF);
    ASSERT_TRUE(BitBlt(dst.dc(), -1, 2, 4, 4, src.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(dst.row(1, 0x0000FF), "####");
    EXPECT_EQ(dst.row(2, 0xFFFFFF), "#...");
    EXPECT_EQ(dst.row(3, 0xFFFFFF), "#...");
    EXPECT_EQ(dst.at(1, 2), 0u);
}

TEST_F(GdiRaster, OverlappingBlitWithinOneBitmapCopiesTheOriginal) {
    Canvas c(4, 1, 0);
    for (int x = 0; x < 4; ++x) c.set(x, 0, RGB(x * 10 + 10, 0, 0));
    BitBlt(c.dc(), 1, 0, 3, 1, c.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(c.at(1, 0), RGB(10, 0, 0));
    EXPECT_EQ(c.at(2, 0), RGB(20, 0, 0));
    EXPECT_EQ(c.at(3, 0), RGB(30, 0, 0));
}

TEST_F(GdiRaster, OverlappingVerticalBlitsScrollWithoutSmearing) {
    for (int shift : {1, -1}) {
        Canvas c(1, 5, 0);
        for (int y = 0; y < 5; ++y) c.set(0, y, RGB(0, 0, y * 10 + 10));
        // Moves rows 1..3 by one row down (shift 1) or up (shift -1).
        BitBlt(c.dc(), 0, 1 + shift, 1, 3, c.dc(), 0, 1, SRCCOPY);
        for (int y = 0; y < 3; ++y) EXPECT_EQ(c.at(0, 1 + shift + y), RGB(0, 0, (y + 1) * 10 + 10)) << shift;
    }
}

TEST_F(GdiRaster, StretchIsNearestNeighbour) {
    Canvas src(2, 1, 0);
    src.set(0, 0, 0x0000FF);
    src.set(1, 0, 0x00FF00);
    Canvas up(5, 2, 0x777777);
    ASSERT_TRUE(StretchBlt(up.dc(), 0, 0, 5, 2, src.dc(), 0, 0, 2, 1, SRCCOPY));
    // Target pixel centres 0.5..4.5 map to source 0.2, 0.6, 1.0, 1.4, 1.8.
    EXPECT_EQ(up.row(0, 0x0000FF, 'r', 'g'), "rrggg");
    EXPECT_EQ(up.row(1, 0x0000FF, 'r', 'g'), "rrggg");

    Canvas wide(6, 1, 0);
    for (int x = 0; x < 6; ++x) wide.set(x, 0, RGB(x, 0, 0));
    Canvas down(3, 1, 0x777777);
    StretchBlt(down.dc(), 0, 0, 3, 1, wide.dc(), 0, 0, 6, 1, SRCCOPY);
    EXPECT_EQ(down.at(0, 0), RGB(1, 0, 0));
    EXPECT_EQ(down.at(1, 0), RGB(3, 0, 0));
    EXPECT_EQ(down.at(2, 0), RGB(5, 0, 0));

    Canvas mirrored(6, 1, 0);
    StretchBlt(mirrored.dc(), 5, 0, -6, 1, wide.dc(), 0, 0, 6, 1, SRCCOPY);
    EXPECT_EQ(mirrored.at(0, 0), RGB(5, 0, 0));
    EXPECT_EQ(mirrored.at(5, 0), RGB(0, 0, 0));
}

TEST_F(GdiRaster, StretchAppliesOrAndAnd) {
    Canvas mask(1, 1, 0xFFFFFF), dst(2, 2, 0x112233);
    StretchBlt(dst.dc(), 0, 0, 2, 1, mask.dc(), 0, 0, 1, 1, SRCPAINT);
    Canvas image(1, 1, 0x00FF00);
    StretchBlt(dst.dc(), 0, 0, 2, 1, image.dc(), 0, 0, 1, 1, SRCAND);
    EXPECT_EQ(dst.row(0, 0x00FF00), "##");
    EXPECT_EQ(dst.row(1, 0x112233), "##");
}

TEST_F(GdiRaster, ClipRectangleLimitsEveryDrawingCall) {
    Canvas src(6, 6, 0xFFFFFF), c(6, 6, 0);
    EXPECT_EQ(IntersectClipRect(c.dc(), 1, 1, 5, 5), SIMPLEREGION);
    EXPECT_EQ(IntersectClipRect(c.dc(), 2, 0, 9, 3), SIMPLEREGION);
    RECT box;
    ASSERT_EQ(GetClipBox(c.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.right, 5);
    EXPECT_EQ(box.bottom, 3);

    BitBlt(c.dc(), 0, 0, 6, 6, src.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(c.row(0, 0xFFFFFF), "......");
    EXPECT_EQ(c.row(1, 0xFFFFFF), "..###.");
    EXPECT_EQ(c.row(2, 0xFFFFFF), "..###.");
    EXPECT_EQ(c.row(3, 0xFFFFFF), "......");
    EXPECT_EQ(c.at(0, 0), CLR_INVALID) << "GetPixel outside the clip";
    EXPECT_EQ(SetPixel(c.dc(), 0, 0, 0xFFFFFF), CLR_INVALID);

    // Resetting gives the whole bitmap again, and drawing then reaches it.
    EXPECT_EQ(SelectClipRgn(c.dc(), nullptr), SIMPLEREGION);
    ASSERT_EQ(GetClipBox(c.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 6);
    EXPECT_EQ(box.bottom, 6);
    HBRUSH red = CreateSolidBrush(0x0000FF);
    RECT all{0, 0, 6, 6};
    FillRect(c.dc(), &all, red);
    DeleteObject(red);
    EXPECT_EQ(c.row(0, 0x0000FF), "######");
}

TEST_F(GdiRaster, DisjointClipIsEmptyAndDrawsNothing) {
    Canvas c(4, 4, 0);
    IntersectClipRect(c.dc(), 0, 0, 2, 2);
    EXPECT_EQ(IntersectClipRect(c.dc(), 3, 3, 4, 4), NULLREGION);
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc(), &box), NULLREGION);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RECT all{0, 0, 4, 4};
    FillRect(c.dc(), &all, white);
    SelectClipRgn(c.dc(), nullptr);
    EXPECT_EQ(c.ink_box(0).right, 0) << "nothing was drawn";
}

TEST_F(GdiRaster, FillRectExcludesRightAndBottomAndIgnoresInvertedRects) {
    Canvas c(5, 3, 0);
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    RECT r{1, 0, 4, 2};
    EXPECT_EQ(FillRect(c.dc(), &r, b), 1);
    RECT inverted{4, 2, 1, 0};
    FillRect(c.dc(), &inverted, CreateSolidBrush(0xFFFFFF));
    EXPECT_EQ(c.row(0, RGB(1, 2, 3)), ".###.");
    EXPECT_EQ(c.row(1, RGB(1, 2, 3)), ".###.");
    EXPECT_EQ(c.row(2, RGB(1, 2, 3)), ".....");
    EXPECT_EQ(FillRect(c.dc(), &r, nullptr), 0);
    DeleteObject(b);
}

TEST_F(GdiRaster, PenLinesLeaveOutTheirEndPoint) {
    Canvas c(5, 5, 0);
    HPEN pen = CreatePen(PS_SOLID, 1, 0x00FF00);
    HGDIOBJ old = SelectObject(c.dc(), pen);
    MoveToEx(c.dc(), 1, 0, nullptr);
    LineTo(c.dc(), 1, 4);  // the vertical edge line of skins
    MoveToEx(c.dc(), 0, 4, nullptr);
    LineTo(c.dc(), 4, 0);
    POINT last;
    MoveToEx(c.dc(), 0, 0, &last);
    EXPECT_EQ(last.x, 4);
    EXPECT_EQ(last.y, 0);
    EXPECT_EQ(c.row(0, 0x00FF00), ".#...");
    EXPECT_EQ(c.row(1, 0x00FF00), ".#.#.");
    EXPECT_EQ(c.row(2, 0x00FF00), ".##..");
    EXPECT_EQ(c.row(3, 0x00FF00), ".#...");
    EXPECT_EQ(c.row(4, 0x00FF00), "#....");
    SelectObject(c.dc(), old);
    DeleteObject(pen);
}

TEST_F(GdiRaster, StraightLinesClipAndRunInBothDirections) {
    Canvas c(4, 4, 0);
    HPEN pen = CreatePen(PS_SOLID, 1, 0xFFFFFF);
    HGDIOBJ old = SelectObject(c.dc(), pen);
    IntersectClipRect(c.dc(), 0, 1, 4, 4);
    MoveToEx(c.dc(), 0, -2000000000, nullptr);  // far outside, only the clipped part costs
    LineTo(c.dc(), 0, 2000000000);
    MoveToEx(c.dc(), 3, 3, nullptr);  // upwards: (3, 3) is drawn, (3, 1) is not
    LineTo(c.dc(), 3, 1);
    MoveToEx(c.dc(), 2, 2, nullptr);  // leftwards
    LineTo(c.dc(), 0, 2);
    SelectClipRgn(c.dc(), nullptr);
    EXPECT_EQ(c.row(0, 0xFFFFFF), "....");
    EXPECT_EQ(c.row(1, 0xFFFFFF), "#...");
    EXPECT_EQ(c.row(2, 0xFFFFFF), "####");
    EXPECT_EQ(c.row(3, 0xFFFFFF), "#..#");
    SelectObject(c.dc(), old);
    DeleteObject(pen);
}

TEST_F(GdiRaster, RectangleDrawsPenOutlineAndBrushInside) {
    Canvas c(5, 4, 0);
    HPEN pen = CreatePen(PS_SOLID, 1, 0x0000FF);
    HBRUSH brush = CreateSolidBrush(0x00FF00);
    HGDIOBJ old_pen = SelectObject(c.dc(), pen);
    HGDIOBJ old_brush = SelectObject(c.dc(), brush);
    Rectangle(c.dc(), 0, 0, 5, 4);
    EXPECT_EQ(c.row(0, 0x0000FF), "#####");
    EXPECT_EQ(c.row(1, 0x0000FF, '#', 'g'), "#ggg#");
    EXPECT_EQ(c.at(2, 1), 0x00FF00u);
    EXPECT_EQ(c.row(3, 0x0000FF), "#####");
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    Rectangle(c.dc(), 0, 0, 3, 3);  // no pen: the fill stops one pixel short
    EXPECT_EQ(c.row(0, 0x00FF00), "##...");
    EXPECT_EQ(c.row(1, 0x00FF00), "####.");
    EXPECT_EQ(c.at(0, 2), 0x0000FFu) << "the fill stops one pixel short of the bottom";
    SelectObject(c.dc(), old_pen);
    SelectObject(c.dc(), old_brush);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(GdiRaster, DibSectionExposesTopDownBgrxWords) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = -2;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(dib);
    ASSERT_TRUE(bits);
    auto* words = static_cast<std::uint32_t*>(bits);
    EXPECT_EQ(words[0], 0u) << "zero-filled";
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    ASSERT_TRUE(old);
    SetPixel(dc, 2, 1, RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(words[1 * 3 + 2] & 0xFFFFFF, 0x112233u) << "row 1, column 2: bytes blue, green, red";
    auto* bytes = static_cast<std::uint8_t*>(bits) + (1 * 3 + 2) * 4;
    EXPECT_EQ(bytes[0], 0x33);
    EXPECT_EQ(bytes[2], 0x11);
    words[1] = 0x80ABCDEF;  // written straight into memory, seen by GDI
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0xAB, 0xCD, 0xEF));
    BITMAP bm;
    ASSERT_EQ(GetObjectW(dib, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmBits, bits);

    // A blit into the section copies whole words; the alpha byte stays the
    // caller's business.
    Canvas src(1, 1, RGB(1, 2, 3));
    BitBlt(dc, 0, 0, 1, 1, src.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(words[0] & 0xFFFFFF, 0x010203u);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
}

TEST_F(GdiRaster, BottomUpDibSectionStoresTheLastRowFirst) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(dib);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    SetPixel(dc, 0, 0, RGB(9, 9, 9));
    EXPECT_EQ(static_cast<std::uint32_t*>(bits)[2] & 0xFFFFFF, 0x090909u);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
}

TEST_F(GdiRaster, UnsupportedDibLayoutsAreRefused) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = -4;
    void* bits = reinterpret_cast<void*>(1);
    for (WORD depth : {1, 8, 16, 24}) {
        info.bmiHeader.biBitCount = depth;
        EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << depth;
        EXPECT_EQ(bits, nullptr);
    }
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biWidth = 0;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST_F(GdiRaster, ObjectLifetimeRulesAndStaleHandles) {
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(a, 2, 2);
    HGDIOBJ old = SelectObject(a, bmp);
    ASSERT_TRUE(old);
    EXPECT_EQ(SelectObject(b, bmp), nullptr) << "a bitmap is selected into one DC at a time";
    EXPECT_FALSE(DeleteObject(bmp)) << "still selected";
    EXPECT_EQ(SelectObject(a, old), bmp);
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_FALSE(DeleteObject(bmp)) << "already gone";
    EXPECT_EQ(SelectObject(a, bmp), nullptr);
    EXPECT_FALSE(BitBlt(a, 0, 0, 1, 1, reinterpret_cast<HDC>(bmp), 0, 0, SRCCOPY));
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_FALSE(DeleteDC(a));
    EXPECT_EQ(GetPixel(a, 0, 0), CLR_INVALID);
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))) << "stock objects ignore deletion";
    EXPECT_TRUE(GetStockObject(WHITE_BRUSH));
    EXPECT_FALSE(BitBlt(b, 0, 0, 1, 1, b, 0, 0, 0x12345678)) << "unknown raster operation";
    DeleteDC(b);
}

TEST_F(GdiRaster, ScreenCapabilitiesComeFromTheProfile) {
    ce::DeviceProfile p = gdi_testing::profile_with(16, 480, 640, 192);
    p.save(ce::device_profile_path());
    ce::shutdown_display();
    HDC screen = GetDC(nullptr);
    ASSERT_TRUE(screen);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 480);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 640);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 192);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 192);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
    EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 2, 1);
    BITMAP bm;
    GetObjectW(bmp, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 16);
    EXPECT_EQ(bm.bmWidthBytes, 4);
    EXPECT_EQ(bm.bmBits, nullptr);
    DeleteObject(bmp);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 0) << "released";
}

TEST_F(GdiRaster, SixteenBitBitmapsHoldRgb565) {
    ce::DeviceProfile p = gdi_testing::profile_with(16);
    p.save(ce::device_profile_path());
    ce::shutdown_display();
    Canvas c(2, 1, 0);
    EXPECT_EQ(SetPixel(c.dc(), 0, 0, RGB(0x12, 0x34, 0x56)), RGB(0x10, 0x34, 0x52));
    EXPECT_EQ(c.at(0, 0), RGB(0x10, 0x34, 0x52));
    c.set(1, 0, 0xFFFFFF);
    EXPECT_EQ(c.at(1, 0), 0xFFFFFFu) << "white stays exact for masks";
}

TEST_F(GdiRaster, ScreenDcDrawsIntoTheFramebuffer) {
    HDC screen = GetDC(nullptr);
    RECT r{10, 20, 12, 21};
    HBRUSH b = CreateSolidBrush(RGB(0xFF, 0x80, 0x00));
    FillRect(screen, &r, b);
    DeleteObject(b);
    ReleaseDC(nullptr, screen);
    const auto& fb = *ce::display().screen();
    EXPECT_EQ(fb.pixel(10, 20) & 0xFFFFFF, 0xFF8000u);
    EXPECT_EQ(fb.pixel(11, 20) & 0xFFFFFF, 0xFF8000u);
    EXPECT_EQ(fb.pixel(12, 20) & 0xFFFFFF, 0u);
}

TEST_F(GdiRaster, SurfaceDcIsOffsetAndConfinedToItsBounds) {
    // As the window system will hand out for a window at (5, 5) size 4 x 3.
    auto fb = ce::display().screen();
    HDC dc = ce::gdi::create_surface_dc(fb, POINT{5, 5}, RECT{5, 5, 9, 8});
    RECT everything{-100, -100, 100, 100};
    HBRUSH b = CreateSolidBrush(0xFFFFFF);
    SelectClipRgn(dc, nullptr);
    FillRect(dc, &everything, b);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 4);
    EXPECT_EQ(box.bottom, 3);
    EXPECT_EQ(GetPixel(dc, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(fb->pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(fb->pixel(8, 7) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(fb->pixel(9, 7) & 0xFFFFFF, 0u);
    EXPECT_EQ(fb->pixel(4, 5) & 0xFFFFFF, 0u);
    DeleteObject(b);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
}

TEST_F(GdiRaster, WindowDcsComeFromTheWindowSystem) {
    auto* window = reinterpret_cast<HWND>(0x1234);
    EXPECT_EQ(GetDC(window), nullptr) << "no window system yet";
    HWND asked = nullptr;
    ce::gdi::set_window_dc_source([&](HWND w) {
        asked = w;
        return ce::gdi::create_surface_dc(ce::display().screen(), POINT{0, 26}, RECT{0, 26, 240, 294}, w);
    });
    HDC dc = GetDC(window);
    ASSERT_TRUE(dc);
    EXPECT_EQ(asked, window);
    SetPixel(dc, 0, 0, 0xFFFFFF);
    EXPECT_EQ(ce::display().screen()->pixel(0, 26) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    ce::gdi::set_window_dc_source(nullptr);
    EXPECT_EQ(GetDC(window), nullptr);
}

}  // namespace
