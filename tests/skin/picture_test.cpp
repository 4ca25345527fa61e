#include "skin/picture.h"
#include "skin/picture_cache.h"
#include "tests/skin/drawing_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

using skin::PictureCache;
using skin::PictureRef;
using skin::Point;
using skin_testing::DrawingDevice;

ce::BITMAP info_of(ce::HBITMAP bitmap) {
    ce::BITMAP info;
    ce::GetObjectW(bitmap, sizeof info, &info);
    return info;
}

ce::COLORREF pixel_of(ce::HBITMAP bitmap, int x, int y) {
    skin::HDCSelector selector(nullptr, bitmap);
    return ce::GetPixel(selector.dc(), x, y);
}

// ImageMagick drawings of the files a case puts beside each other.
const std::map<std::string, std::string> drawings = {
    {"red", "-size 4x2 xc:'#c00000'"},
    {"mask", "-size 4x2 xc:white -fill black -draw 'rectangle 2,0 3,1'"},
    {"alpha", "-size 4x2 xc:'#808080'"},
    {"big", "-size 20x10 xc:'#102030' -fill '#f0e0d0' -draw 'rectangle 0,0 9,4'"},
    {"prescaled", "-size 6x4 xc:'#00ff00'"},
    {"bigmask", "-size 20x10 xc:white -fill black -draw 'rectangle 10,0 19,9'"},
};

struct FileSetCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // file name, drawing (or "garbage")
    int scale;
    bool loaded, mask, alpha;
    Point size;                // the picture's width and height
    Point bitmap;              // the image bitmap's
    ce::COLORREF mask_at_3_0;  // CLR_INVALID: no mask to probe
};

const FileSetCase file_set_cases[] = {
    {"image only", {{"p.bmp", "red"}}, 1, true, false, false, {4, 2}, {4, 2}, ce::CLR_INVALID},
    {"transparency mask", {{"p.bmp", "red"}, {"p_1.bmp", "mask"}}, 1, true, true, false, {4, 2}, {4, 2}, 0},
    {"alpha channel", {{"p.bmp", "red"}, {"p_8.bmp", "alpha"}}, 1, true, true, true, {4, 2}, {4, 2}, 0x808080},
    {"the _1 file wins over _8",
     {{"p.bmp", "red"}, {"p_1.bmp", "mask"}, {"p_8.bmp", "alpha"}},
     1,
     true,
     true,
     false,
     {4, 2},
     {4, 2},
     0},
    {"scale 2 stretches the bitmaps, not the size",
     {{"p.bmp", "big"}, {"p_1.bmp", "bigmask"}},
     2,
     true,
     true,
     false,
     {20, 10},
     {40, 20},
     0xFFFFFF},
    {"scale 2 takes the pre-scaled set unstretched",
     {{"p.bmp", "big"}, {"p_x2.bmp", "prescaled"}},
     2,
     true,
     false,
     false,
     {6, 4},
     {6, 4},
     ce::CLR_INVALID},
    {"the pre-scaled set never borrows the unscaled masks",
     {{"p.bmp", "big"}, {"p_1.bmp", "mask"}, {"p_x2.bmp", "prescaled"}},
     2,
     true,
     false,
     false,
     {6, 4},
     {6, 4},
     ce::CLR_INVALID},
    {"scale 1 ignores the pre-scaled set",
     {{"p.bmp", "red"}, {"p_x2.bmp", "prescaled"}},
     1,
     true,
     false,
     false,
     {4, 2},
     {4, 2},
     ce::CLR_INVALID},
    {"no image file", {{"p_1.bmp", "mask"}}, 1, false, false, false, {0, 0}, {0, 0}, ce::CLR_INVALID},
    {"an image that does not decode",
     {{"p.bmp", "garbage"}, {"p_1.bmp", "mask"}},
     1,
     false,
     false,
     false,
     {0, 0},
     {0, 0},
     ce::CLR_INVALID},
    {"an undecodable base under a good pre-scaled set",
     {{"p.bmp", "garbage"}, {"p_x2.bmp", "prescaled"}},
     2,
     true,
     false,
     false,
     {6, 4},
     {6, 4},
     ce::CLR_INVALID},
    {"a mask that does not decode leaves the picture opaque",
     {{"p.bmp", "red"}, {"p_1.bmp", "garbage"}},
     1,
     true,
     false,
     false,
     {4, 2},
     {4, 2},
     ce::CLR_INVALID},
    {"a truncated image file", {{"p.bmp", "truncated"}}, 1, false, false, false, {0, 0}, {0, 0}, ce::CLR_INVALID},
};

class PictureFiles : public ::testing::TestWithParam<FileSetCase> {};

TEST_P(PictureFiles, LoadAsTheFileSetSays) {
    const FileSetCase& c = GetParam();
    SCOPED_TRACE(c.name);
    DrawingDevice device;
    for (const auto& [file, drawing] : c.files) {
        if (drawing == "garbage") {
            std::ofstream(device.picture_file(file), std::ios::binary) << "BM this is not a picture at all";
        } else if (drawing == "truncated") {
            device.make_bmp("whole.bmp", drawings.at("big"));
            auto bytes = skin_testing::read_bytes(device.picture_file("whole.bmp"));
            bytes.resize(bytes.size() / 2);
            std::ofstream(device.picture_file(file), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        } else {
            device.make_bmp(file, drawings.at(drawing));
        }
    }
    skin::Picture picture(DrawingDevice::base("p"), c.scale);
    ASSERT_EQ(picture.is_loaded(), c.loaded);
    EXPECT_EQ(picture.mask() != nullptr, c.mask);
    EXPECT_EQ(picture.has_alpha(), c.alpha);
    EXPECT_EQ(picture.scale(), c.scale);
    if (!c.loaded) return;
    EXPECT_EQ((Point{picture.width(), picture.height()}), c.size);
    const ce::BITMAP image = info_of(picture.image());
    EXPECT_EQ((Point{image.bmWidth, image.bmHeight}), c.bitmap);
    if (c.mask) {
        const ce::BITMAP mask = info_of(picture.mask());
        EXPECT_EQ((Point{mask.bmWidth, mask.bmHeight}), c.bitmap);
        EXPECT_EQ(pixel_of(picture.mask(), 3, 0), c.mask_at_3_0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, PictureFiles, ::testing::ValuesIn(file_set_cases));

TEST(PictureFiles, StretchingDoublesEveryPixelAsImageMagickDoes) {
    DrawingDevice device;
    device.make_bmp("p.bmp",
                    "-size 5x3 xc:'#102030' -fill '#ff0000' -draw 'point 0,0' -fill '#00ff00' "
                    "-draw 'point 4,2' -fill '#0000ff' -draw 'point 2,1'");
    skin::Picture picture(DrawingDevice::base("p"), 2);
    ASSERT_TRUE(picture.is_loaded());
    skin::HDCSelector image(nullptr, picture.image());
    std::vector<std::uint8_t> ours;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            const ce::COLORREF c = ce::GetPixel(image.dc(), x, y);
            ours.insert(ours.end(), {ce::GetRValue(c), ce::GetGValue(c), ce::GetBValue(c)});
        }
    const auto expected = skin_testing::magick_rgb(
        device.device().root(), "'" + device.picture_file("p.bmp").string() + "' -filter point -resize 200%");
    EXPECT_EQ(ours, expected) << skin_testing::differences(ours, expected, 10);
}

// A mask of another size than its image is stretched whole, from its own
// size, rather than cut or padded to the image's.
TEST(PictureFiles, AMaskOfAnotherSizeIsStretchedFromItsOwnSize) {
    DrawingDevice device;
    device.make_bmp("p.bmp", drawings.at("big"));
    device.make_bmp("p_1.bmp", drawings.at("mask"));
    skin::Picture picture(DrawingDevice::base("p"), 2);
    ASSERT_TRUE(picture.is_loaded());
    const ce::BITMAP mask = info_of(picture.mask());
    EXPECT_EQ((Point{mask.bmWidth, mask.bmHeight}), (Point{8, 4}));
    EXPECT_EQ(pixel_of(picture.mask(), 3, 3), 0xFFFFFFu);
    EXPECT_EQ(pixel_of(picture.mask(), 4, 0), 0u);
    EXPECT_EQ(pixel_of(picture.mask(), 7, 3), 0u);
}

TEST(PictureFiles, StretchingLogsTheDecodedBitmaps) {
    DrawingDevice device;
    device.make_bmp("p.bmp", drawings.at("big"));
    device.make_bmp("p_1.bmp", drawings.at("mask"));
    device.log_on();
    { skin::Picture picture(DrawingDevice::base("p"), 2); }
    device.log_off();
    const std::string log = device.log_text();
    EXPECT_NE(log.find("bmp: Width=20 Height=10 bmBitsPixel=32 bmPlanes=1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("bitmap_info_a: bmBitsPixel=32 bmPlanes=1\n"), std::string::npos) << log;
}

TEST(PictureDecoding, TheDepthIsTheCallersOrTheScreens) {
    DrawingDevice device;
    device.make_bmp("p.bmp", drawings.at("red"));
    struct Row {
        int depth, bits;
        ce::COLORREF red;  // 0xC0 as a bitmap of that depth holds it
    };
    for (const Row& r :
         {Row{0, 32, ce::RGB(0xC0, 0, 0)}, Row{16, 16, ce::RGB(0xC6, 0, 0)}, Row{32, 32, ce::RGB(0xC0, 0, 0)}}) {
        FileStream file(DrawingDevice::base("p") + u".bmp", FileStream::mode_read);
        ASSERT_TRUE(file.is_open());
        ce::HBITMAP bitmap = skin::decode_picture(file, r.depth);
        ASSERT_NE(bitmap, nullptr) << r.depth;
        EXPECT_EQ(info_of(bitmap).bmBitsPixel, r.bits) << r.depth;
        EXPECT_EQ(pixel_of(bitmap, 0, 0), r.red) << r.depth;
        ce::DeleteObject(bitmap);
    }
    ce::HBITMAP slot = nullptr;
    skin::load_bitmap_file(u"\\Skin\\absent.bmp", slot);
    EXPECT_EQ(slot, nullptr);
    skin::load_bitmap_file(DrawingDevice::base("p") + u".bmp", slot);
    ASSERT_NE(slot, nullptr);
    ce::HBITMAP kept = slot;
    skin::load_bitmap_file(DrawingDevice::base("p") + u".bmp", slot);
    EXPECT_EQ(slot, kept) << "a filled slot is left alone";
    ce::DeleteObject(slot);
}

TEST(PictureCache, ReferencesShareOnePicturePerScaleAndName) {
    DrawingDevice device;
    device.make_bmp("p.bmp", drawings.at("red"));
    ASSERT_FALSE(PictureCache::exists());
    {
        PictureRef first = PictureRef::load(DrawingDevice::base("p"), false, 1);
        ASSERT_TRUE(PictureCache::exists());
        EXPECT_EQ(first.size(), (Point{4, 2}));
        EXPECT_EQ(first.inner_min(), (Point{0, 0}));
        EXPECT_EQ(first.inner_max(), (Point{4, 2}));
        EXPECT_EQ(first.border_size(), (Point{0, 0}));
        const skin::Picture* shared = first.picture();
        {
            PictureRef second = PictureRef::load(DrawingDevice::base("p"), true, 1);
            EXPECT_EQ(second.picture(), shared);
            EXPECT_TRUE(second.stretch());
            PictureRef doubled = PictureRef::load(DrawingDevice::base("p"), false, 2);
            EXPECT_NE(doubled.picture(), shared);
            EXPECT_EQ(PictureCache::entry_count(), 2u);
        }
        EXPECT_EQ(PictureCache::entry_count(), 1u);
        EXPECT_EQ(first.picture(), shared);
        EXPECT_TRUE(shared->is_loaded());
    }
    EXPECT_FALSE(PictureCache::exists()) << "the last reference takes the cache with it";
}

TEST(PictureCache, APictureThatFailedStaysFailedWhileHeld) {
    DrawingDevice device;
    PictureRef missing = PictureRef::load(DrawingDevice::base("late"), false, 1);
    ASSERT_NE(missing.picture(), nullptr);
    EXPECT_FALSE(missing.picture()->is_loaded());
    device.make_bmp("late.bmp", drawings.at("red"));
    PictureRef again = PictureRef::load(DrawingDevice::base("late"), false, 1);
    EXPECT_FALSE(again.picture()->is_loaded()) << "no new attempt while the entry lives";
    missing.release();
    again.release();
    EXPECT_EQ(missing.picture(), nullptr);
    PictureRef fresh = PictureRef::load(DrawingDevice::base("late"), false, 1);
    EXPECT_TRUE(fresh.picture()->is_loaded()) << "a later request decodes the files again";
}

TEST(PictureCache, CopiesAndAssignmentsCountUses) {
    DrawingDevice device;
    device.make_bmp("a.bmp", drawings.at("red"));
    device.make_bmp("b.bmp", drawings.at("prescaled"));
    PictureRef a = PictureRef::load(DrawingDevice::base("a"), false, 1);
    PictureRef b = PictureRef::load(DrawingDevice::base("b"), false, 1);
    a.set_outer_min({1, 0});
    a.set_inner_min({2, 1});
    a.set_inner_max({3, 1});
    a.set_outer_max({4, 2});
    PictureRef copy(a);
    EXPECT_EQ(copy.picture(), a.picture());
    EXPECT_EQ(copy.size(), (Point{3, 2}));
    EXPECT_EQ(copy.border_size(), (Point{2, 2}));
    copy = copy;  // the same entry: nothing changes
    EXPECT_EQ(copy.picture(), a.picture());
    b = a;  // b's own picture goes: nobody else holds it
    EXPECT_EQ(PictureCache::entry_count(), 1u);
    EXPECT_EQ(b.picture(), a.picture());
    a.release();
    copy.release();
    EXPECT_EQ(PictureCache::entry_count(), 1u);
    b.release();
    EXPECT_EQ(PictureCache::entry_count(), 0u);
}

TEST(PictureRef, WithoutPictureDrawsNothingAndIsTransparent) {
    DrawingDevice device;
    skin_testing::Offscreen screen(4, 4, 0x123456);
    PictureRef none;
    EXPECT_EQ(none.picture(), nullptr);
    EXPECT_EQ(none.size(), (Point{0, 0}));
    EXPECT_FALSE(none.stretch());
    EXPECT_FALSE(none.draw(screen.canvas(), {0, 0}, {4, 4}));
    EXPECT_EQ(screen.pixel(1, 1), 0x123456u);
    EXPECT_TRUE(none.is_transparent_at({1, 1}, {0, 0}, {4, 4}));
}

}  // namespace
