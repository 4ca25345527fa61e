#include "skin/picture_drawing.h"
#include "skin/picture_cache.h"
#include "tests/skin/drawing_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using skin::PictureRef;
using skin::Point;
using skin_testing::DrawingDevice;
using skin_testing::Offscreen;

PictureRef with_geometry(PictureRef ref, Point outer_min, Point inner_min, Point inner_max, Point outer_max,
                         bool stretch) {
    ref.set_outer_min(outer_min);
    ref.set_inner_min(inner_min);
    ref.set_inner_max(inner_max);
    ref.set_outer_max(outer_max);
    ref.set_stretch(stretch);
    return ref;
}

struct BorderCase {
    int extent, first, second;
    int want_first, want_second;
};

const BorderCase border_cases[] = {
    {10, 8, 8, 5, 5},    // both shrink by half the excess
    {10, 2, 20, 0, 10},  // the first goes negative and gives its deficit to the second
    {7, 4, 4, 4, 3},     // an odd excess takes the extra pixel from the second
    {10, 3, 4, 3, 4},    // fits: unchanged
    {7, 3, 4, 3, 4},     // exactly fits
    {0, 2, 2, 0, 0},    {10, 20, 2, 10, 0},
};

TEST(NinePatch, BordersThatDoNotFitShrink) {
    for (const BorderCase& c : border_cases) {
        int first = c.first, second = c.second;
        skin::fit_borders(c.extent, first, second);
        EXPECT_EQ(first, c.want_first) << c.extent << " " << c.first << " " << c.second;
        EXPECT_EQ(second, c.want_second) << c.extent << " " << c.first << " " << c.second;
    }
}

// The source picture: every pixel a colour of its own, so that a pixel
// taken from the wrong place shows.
const char* const source_drawing =
    "-size 12x10 xc: -channel R -fx 'i/11' -channel G -fx 'j/9' -channel B -fx '((i*3+j*5)%7)/6' +channel";

struct NinePatchCase {
    const char* name;
    bool stretch;
    Point target_min, target_max;
    int L, R, T, B;  // the borders as drawn, after shrinking
};

// Geometry of every case: outer (0, 0)-(12, 10), centre (3, 2)-(8, 7), so
// borders 3, 4, 2, 3 and a 5 x 5 centre.
const NinePatchCase nine_patch_cases[] = {
    {"tiled, centre 12 wide: tiles of 5, 5 and 2", false, {2, 3}, {21, 18}, 3, 4, 2, 3},
    {"tiled, centre 13 by 10", false, {2, 3}, {22, 18}, 3, 4, 2, 3},
    {"stretched", true, {2, 3}, {22, 18}, 3, 4, 2, 3},
    {"stretched smaller than the source centre", true, {4, 1}, {14, 9}, 3, 4, 2, 3},
    {"narrower than the borders: they shrink, no centre", false, {5, 2}, {10, 20}, 2, 3, 2, 3},
    {"lower than the borders", true, {1, 1}, {25, 4}, 3, 4, 1, 2},
    {"clipped by the canvas edge", false, {20, 15}, {40, 30}, 3, 4, 2, 3},
};

// ImageMagick arguments that put the crop of the source at (x, y), tiled or
// stretched (point filter) to w x h.
std::string part(const std::string& src, int n, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                 bool stretch) {
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return "";
    const std::string crop = "'" + src + "' -crop " + std::to_string(sw) + "x" + std::to_string(sh) + "+" +
                             std::to_string(sx) + "+" + std::to_string(sy) + " +repage";
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const std::string at = " -geometry +" + std::to_string(x) + "+" + std::to_string(y) + " -composite ";
    if (stretch) return "( " + crop + " -filter point -resize " + size + "! )" + at;
    const std::string tile = "mpr:part" + std::to_string(n);
    return "( " + crop + " -write " + tile + " +delete ) ( -size " + size + " tile:" + tile + " )" + at;
}

class NinePatchDrawing : public ::testing::TestWithParam<NinePatchCase> {};

TEST_P(NinePatchDrawing, MatchesThePartsAssembledByImageMagick) {
    const NinePatchCase& c = GetParam();
    SCOPED_TRACE(c.name);
    DrawingDevice device;
    device.make_bmp("p.bmp", source_drawing);
    const std::string src = device.picture_file("p.bmp").string();
    PictureRef ref = with_geometry(PictureRef::load(DrawingDevice::base("p"), c.stretch, 1), {0, 0}, {3, 2}, {8, 7},
                                   {12, 10}, c.stretch);
    Offscreen screen(30, 24, ce::RGB(0xAB, 0xCD, 0xEF));
    ASSERT_TRUE(ref.draw(screen.canvas(), c.target_min, c.target_max - c.target_min));

    const int x0 = c.target_min.x, y0 = c.target_min.y, x1 = c.target_max.x, y1 = c.target_max.y;
    const int L = c.L, R = c.R, T = c.T, B = c.B, CW = x1 - x0 - L - R, CH = y1 - y0 - T - B;
    std::string args = "-size 30x24 xc:'#ABCDEF' ";
    // Corners 1:1 from the outer corners of the source.
    args += part(src, 0, x0, y0, L, T, 0, 0, L, T, false);
    args += part(src, 1, x1 - R, y0, R, T, 12 - R, 0, R, T, false);
    args += part(src, 2, x0, y1 - B, L, B, 0, 10 - B, L, B, false);
    args += part(src, 3, x1 - R, y1 - B, R, B, 12 - R, 10 - B, R, B, false);
    // Edges and centre.
    args += part(src, 4, x0, y0 + T, L, CH, 0, T, L, 5, c.stretch);
    args += part(src, 5, x1 - R, y0 + T, R, CH, 12 - R, T, R, 5, c.stretch);
    args += part(src, 6, x0 + L, y0, CW, T, L, 0, 5, T, c.stretch);
    args += part(src, 7, x0 + L, y1 - B, CW, B, L, 10 - B, 5, B, c.stretch);
    args += part(src, 8, x0 + L, y0 + T, CW, CH, 3, 2, 5, 5, c.stretch);
    const auto expected = skin_testing::magick_rgb(device.device().root(), args);
    const auto ours = screen.rgb();
    EXPECT_EQ(ours, expected) << skin_testing::differences(ours, expected, 30);
}

INSTANTIATE_TEST_SUITE_P(Cases, NinePatchDrawing, ::testing::ValuesIn(nine_patch_cases));

TEST(NinePatch, AnEmptyTargetDrawsNothing) {
    DrawingDevice device;
    device.make_bmp("p.bmp", source_drawing);
    PictureRef ref = PictureRef::load(DrawingDevice::base("p"), false, 1);
    Offscreen screen(12, 10, 0x0000FF);
    const auto before = screen.rgb();
    ref.draw(screen.canvas(), {0, 0}, {0, 10});
    ref.draw(screen.canvas(), {0, 0}, {12, 0});
    ref.draw(screen.canvas(), {5, 5}, {-3, 4});
    EXPECT_EQ(screen.rgb(), before);
}

// A masked picture: the mask is OR-ed in, then the image AND-ed, so where
// the mask is black the target survives (under an image that is white
// there; under any other colour the two combine).
TEST(NinePatch, MaskedPicturesKeepTheTargetWhereTheMaskIsBlack) {
    DrawingDevice device;
    device.make_bmp("m.bmp",
                    "-size 4x1 xc: -fill '#ffffff' -draw 'point 0,0' -fill '#ff0000' -draw 'point 1,0' "
                    "-fill '#336699' -draw 'point 2,0' -fill '#0f0f0f' -draw 'point 3,0'");
    device.make_bmp("m_1.bmp", "-size 4x1 xc:black -fill white -draw 'point 1,0' -draw 'point 3,0'");
    PictureRef ref = PictureRef::load(DrawingDevice::base("m"), false, 1);
    Offscreen screen(4, 1, ce::RGB(0x80, 0x40, 0xC0));
    ref.draw(screen.canvas(), {0, 0}, {4, 1});
    EXPECT_EQ(screen.pixel(0, 0), ce::RGB(0x80, 0x40, 0xC0)) << "white image under black mask: the target";
    EXPECT_EQ(screen.pixel(1, 0), ce::RGB(0xFF, 0, 0)) << "white mask: the image";
    EXPECT_EQ(screen.pixel(2, 0), ce::RGB(0x80 & 0x33, 0x40 & 0x66, 0xC0 & 0x99)) << "target AND image";
    EXPECT_EQ(screen.pixel(3, 0), ce::RGB(0x0F, 0x0F, 0x0F));
}

// At scale 2 a part whose source is one picture pixel (2 x 2 pixels) is
// drawn in the colour of its first source pixel, even where the second
// differs; masks still decide per part.
TEST(NinePatch, SinglePixelPartsAtScale2AreFilledWithTheirFirstPixel) {
    DrawingDevice device;
    // 6 x 6, borders and centre 2 pixels each; the second row and column of
    // each part differ from the first.
    device.make_bmp("s_x2.bmp",
                    "-size 6x6 xc:'#000000' "
                    "-fill '#101010' -draw 'point 0,2' -fill '#111111' -draw 'point 1,2' -draw 'point 0,3' "
                    "-fill '#202020' -draw 'point 4,2' -fill '#212121' -draw 'point 5,3' "
                    "-fill '#303030' -draw 'point 2,0' -fill '#313131' -draw 'point 3,1' "
                    "-fill '#404040' -draw 'point 2,4' -fill '#414141' -draw 'point 3,5' "
                    "-fill '#505050' -draw 'point 2,2' -fill '#515151' -draw 'point 3,3' -draw 'point 3,2'");
    device.make_bmp("s.bmp", "-size 3x3 xc:black");
    PictureRef ref =
        with_geometry(PictureRef::load(DrawingDevice::base("s"), false, 2), {0, 0}, {2, 2}, {4, 4}, {6, 6}, false);
    ASSERT_EQ(ref.picture()->scale(), 2);
    Offscreen screen(12, 12, 0xFFFFFF);
    ref.draw(screen.canvas(), {1, 1}, {10, 10});  // target (1, 1)-(11, 11)
    for (int y = 3; y < 9; ++y) {
        for (int x : {1, 2}) EXPECT_EQ(screen.pixel(x, y), 0x101010u) << x << ", " << y;
        for (int x : {9, 10}) EXPECT_EQ(screen.pixel(x, y), 0x202020u) << x << ", " << y;
    }
    for (int x = 3; x < 9; ++x) {
        for (int y : {1, 2}) EXPECT_EQ(screen.pixel(x, y), 0x303030u) << x << ", " << y;
        for (int y : {9, 10}) EXPECT_EQ(screen.pixel(x, y), 0x404040u) << x << ", " << y;
        for (int y = 3; y < 9; ++y) EXPECT_EQ(screen.pixel(x, y), 0x505050u) << x << ", " << y;
    }
    EXPECT_EQ(screen.pixel(0, 0), 0xFFFFFFu) << "nothing outside the target";
    EXPECT_EQ(screen.pixel(11, 11), 0xFFFFFFu);
    EXPECT_EQ(screen.pixel(1, 1), 0u) << "corners are copied";
}

TEST(NinePatch, SinglePixelPartsFollowTheirMask) {
    DrawingDevice device;
    device.make_bmp("s.bmp", "-size 3x3 xc:'#224466'");
    // The left edge's pixel is grey (not exactly white): no line. The centre
    // is not black: filled. The top edge is black: nothing.
    device.make_bmp("s_1.bmp", "-size 3x3 xc:white -fill '#fefefe' -draw 'point 0,1' -fill black -draw 'point 1,0'");
    PictureRef ref =
        with_geometry(PictureRef::load(DrawingDevice::base("s"), false, 1), {0, 0}, {1, 1}, {2, 2}, {3, 3}, false);
    Offscreen screen(5, 5, 0xFFFFFF);
    ref.draw(screen.canvas(), {0, 0}, {5, 5});
    EXPECT_EQ(screen.pixel(0, 2), 0xFFFFFFu) << "left edge skipped";
    EXPECT_EQ(screen.pixel(4, 2), ce::RGB(0x22, 0x44, 0x66)) << "right edge drawn";
    EXPECT_EQ(screen.pixel(2, 0), 0xFFFFFFu) << "top edge skipped";
    EXPECT_EQ(screen.pixel(2, 2), ce::RGB(0x22, 0x44, 0x66)) << "centre filled";
}

struct MapCase {
    const char* name;
    int p;
    bool stretch;
    Point inner;  // inner min and max x; outer is 0..12
    int want;
};

// Target x from 10 to 30 (20 wide); source outer 0 to 12.
const MapCase map_cases[] = {
    {"left of the target", 9, false, {3, 8}, -1},
    {"right end excluded", 30, false, {3, 8}, -1},
    {"left border 1:1", 10, false, {3, 8}, 0},
    {"last column of the left border span", 13, false, {3, 8}, 3},
    {"tiled centre", 14, false, {3, 8}, 4},
    {"tiled centre wraps", 25, false, {3, 8}, 5},
    {"stretched centre", 14, true, {3, 8}, 3},
    {"stretched centre far", 25, true, {3, 8}, 7},
    {"right border starts", 26, false, {3, 8}, 8},
    {"right border ends", 29, true, {3, 8}, 11},
    {"tiled empty centre maps to 0", 15, false, {3, 3}, 0},
    {"stretched empty centre maps to its start", 15, true, {3, 3}, 3},
};

TEST(NinePatchHitTest, MapsTargetPointsToPicturePixels) {
    for (const MapCase& c : map_cases) {
        PictureRef ref = with_geometry(PictureRef(), {0, 0}, {c.inner.x, 0}, {c.inner.y, 4}, {12, 4}, c.stretch);
        const Point mapped = skin::map_nine_patch_point({c.p, 1}, {10, 0}, {30, 4}, ref);
        EXPECT_EQ(mapped.x, c.want) << c.name;
        EXPECT_EQ(mapped.y, 1) << c.name;
    }
    PictureRef ref = with_geometry(PictureRef(), {0, 0}, {3, 0}, {8, 4}, {12, 4}, false);
    EXPECT_EQ(skin::map_nine_patch_point({12, 4}, {10, 0}, {30, 4}, ref).y, -1);
    EXPECT_EQ(skin::map_nine_patch_point({12, -1}, {10, 0}, {30, 4}, ref).y, -1);
}

TEST(NinePatchHitTest, OnlyBlackMaskPixelsAreTransparent) {
    DrawingDevice device;
    device.make_bmp("h.bmp", "-size 4x4 xc:'#ff0000'");
    device.make_bmp("h_1.bmp", "-size 4x4 xc:white -fill black -draw 'point 0,0' -fill '#010101' -draw 'point 3,3'");
    device.make_bmp("plain.bmp", "-size 4x4 xc:'#ff0000'");
    const PictureRef masked = PictureRef::load(DrawingDevice::base("h"), false, 1);
    const PictureRef plain = PictureRef::load(DrawingDevice::base("plain"), false, 1);
    struct Row {
        Point point;
        bool masked, plain;
    };
    // Drawn at (10, 20), 4 x 4.
    const Row rows[] = {
        {{10, 20}, true, false},   // black mask pixel
        {{11, 20}, false, false},  // white
        {{13, 23}, false, false},  // nearly black is opaque
        {{9, 20}, true, true},     // outside counts as transparent
        {{14, 23}, true, true},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(masked.is_transparent_at(r.point, {10, 20}, {4, 4}), r.masked) << r.point.x << ", " << r.point.y;
        EXPECT_EQ(plain.is_transparent_at(r.point, {10, 20}, {4, 4}), r.plain) << r.point.x << ", " << r.point.y;
    }
}

TEST(NinePatchHitTest, AnAlphaChannelIsTransparentOnlyAtZero) {
    DrawingDevice device;
    device.make_bmp("g.bmp", "-size 3x1 xc:'#00ff00'");
    device.make_bmp("g_8.bmp",
                    "-size 3x1 xc: -fill black -draw 'point 0,0' -fill '#010101' -draw 'point 1,0' "
                    "-fill white -draw 'point 2,0'");
    const PictureRef ref = PictureRef::load(DrawingDevice::base("g"), false, 1);
    EXPECT_TRUE(ref.is_transparent_at({0, 0}, {0, 0}, {3, 1}));
    EXPECT_FALSE(ref.is_transparent_at({1, 0}, {0, 0}, {3, 1}));
    EXPECT_FALSE(ref.is_transparent_at({2, 0}, {0, 0}, {3, 1}));
}

}  // namespace
