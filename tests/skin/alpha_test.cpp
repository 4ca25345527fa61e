#include "skin/alpha_bitmap.h"
#include "skin/picture_cache.h"
#include "tests/skin/drawing_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using skin::AlphaBitmap;
using skin::PictureRef;
using skin::Point;
using skin_testing::DrawingDevice;
using skin_testing::Offscreen;

struct BlendCase {
    int source, background, alpha, want;
};

const BlendCase blend_cases[] = {
    {0x56, 0x21, 255, 0x55},                           // full opacity never quite reaches the source
    {0x56, 0x21, 0, 0x21},                             // none keeps the background exactly
    {0x10, 0xF0, 128, 0x80}, {0x00, 0xFF, 255, 0x00},  // downwards the floor rounds away from the background
    {0xFF, 0x00, 255, 0xFE}, {0x00, 0x01, 1, 0x00},   {0x01, 0x00, 255, 0x00},
    {200, 100, 128, 150},    {0x21, 0x21, 77, 0x21},
};

TEST(AlphaBlend, EachByteMovesByTheFloorOfItsShare) {
    for (const BlendCase& c : blend_cases)
        EXPECT_EQ(skin::blend_byte(std::uint8_t(c.source), std::uint8_t(c.background), std::uint8_t(c.alpha)), c.want)
            << c.source << " over " << c.background << " at " << c.alpha;
}

// The rule written out with real numbers, for the pixels of whole draws.
int blended(int s, int d, int a) {
    return (d + int(std::floor((s - d) * a / 256.0)) + 256) % 256;
}

TEST(AlphaBlend, PicturesWithAnAlphaChannelBlendEveryPixel) {
    DrawingDevice device;
    device.make_bmp("g.bmp", "-size 4x1 xc:'#56108f'");
    // The opacity is the blue component of the _8 file.
    device.make_bmp("g_8.bmp",
                    "-size 4x1 xc: -fill '#ffff00' -draw 'point 0,0' -fill '#000080' -draw 'point 1,0' "
                    "-fill '#0000ff' -draw 'point 2,0' -fill '#000001' -draw 'point 3,0'");
    const int alpha[] = {0, 0x80, 0xFF, 0x01};
    PictureRef ref = PictureRef::load(DrawingDevice::base("g"), false, 1);
    ASSERT_TRUE(ref.picture()->has_alpha());
    Offscreen screen(6, 3, ce::RGB(0x21, 0xF0, 0x00));
    ASSERT_TRUE(ref.draw(screen.canvas(), {1, 1}, {4, 1}));
    for (int x = 0; x < 4; ++x) {
        const ce::COLORREF c = screen.pixel(1 + x, 1);
        EXPECT_EQ(ce::GetRValue(c), blended(0x56, 0x21, alpha[x])) << x;
        EXPECT_EQ(ce::GetGValue(c), blended(0x10, 0xF0, alpha[x])) << x;
        EXPECT_EQ(ce::GetBValue(c), blended(0x8F, 0x00, alpha[x])) << x;
    }
    EXPECT_EQ(screen.pixel(0, 1), ce::RGB(0x21, 0xF0, 0x00));
    EXPECT_EQ(screen.pixel(5, 1), ce::RGB(0x21, 0xF0, 0x00));
    EXPECT_EQ(screen.pixel(1, 0), ce::RGB(0x21, 0xF0, 0x00));
}

TEST(AlphaBlend, TheAlphaChannelFollowsTheNinePatchGeometry) {
    DrawingDevice device;
    device.make_bmp("g.bmp", "-size 3x1 xc:'#ff0000'");
    device.make_bmp("g_8.bmp", "-size 3x1 xc:white -fill black -draw 'point 1,0'");
    PictureRef ref = PictureRef::load(DrawingDevice::base("g"), true, 1);
    ref.set_inner_min({1, 0});
    ref.set_inner_max({2, 1});
    Offscreen screen(8, 1, ce::RGB(0, 0, 0xFF));
    ref.draw(screen.canvas(), {0, 0}, {8, 1});
    EXPECT_EQ(screen.pixel(0, 0), ce::RGB(blended(0xFF, 0, 255), 0, blended(0, 0xFF, 255)));
    for (int x = 1; x < 7; ++x) EXPECT_EQ(screen.pixel(x, 0), ce::RGB(0, 0, 0xFF)) << "transparent centre " << x;
    EXPECT_EQ(screen.pixel(7, 0), screen.pixel(0, 0));
}

TEST(AlphaBitmap, FromCanvasCopiesTheAreaOpaque) {
    DrawingDevice device;
    Offscreen screen(4, 4, ce::RGB(1, 2, 3));
    ce::SetPixel(screen.dc(), 2, 1, ce::RGB(0x40, 0x50, 0x60));
    const AlphaBitmap copy = AlphaBitmap::from_canvas(screen.canvas(), {1, 1}, {2, 2});
    ASSERT_NE(copy.pixels(), nullptr);
    EXPECT_EQ(copy.width(), 2);
    EXPECT_EQ(copy.pixel(0, 0), 0xFF010203u);
    EXPECT_EQ(copy.pixel(1, 0), 0xFF405060u);
}

TEST(AlphaBitmap, RoundedPicturesArePaddedWithZeros) {
    DrawingDevice device;
    device.make_bmp("r.bmp", "-size 3x5 xc:'#abcdef'");
    const PictureRef ref = PictureRef::load(DrawingDevice::base("r"), false, 1);
    const AlphaBitmap rounded = AlphaBitmap::from_picture(ref, {3, 5}, true);
    ASSERT_EQ(rounded.width(), 4);
    ASSERT_EQ(rounded.height(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(rounded.pixel(x, y), (x < 3 && y < 5) ? 0xFFABCDEFu : 0u) << x << ", " << y;
    const AlphaBitmap exact = AlphaBitmap::from_picture(ref, {1, 1}, true);
    EXPECT_EQ(exact.width(), 1);
    EXPECT_EQ(exact.height(), 1);
}

TEST(RowTable, NegativePitchPutsRowZeroLast) {
    std::uint8_t block[3 * 8] = {};
    skin::RowTable rows;
    rows.assign(block, 2, 3, 8);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(rows.row(0)), block);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(rows.row(2)), block + 16);
    rows.assign(block, 2, 3, -8);  // base is still the first byte in memory
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(rows.row(0)), block + 16);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(rows.row(2)), block);
    rows.assign(block, 2, 1, 8);
    EXPECT_EQ(rows.capacity(), 3u) << "never shrinks";
}

}  // namespace
