// The build's own makers of pictures, tones and language files: what they
// write must read back, through the program's own decoders and TextMap, as
// what the source says.
#include "tools/art/art_files.h"

#include "foundation/text_map.h"
#include "platform/gdi/image_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using art::Transparency;

ce::gdi::DecodedImage decode(const art::Bytes& bmp) {
    auto image = ce::gdi::decode_bmp(bmp, nullptr);
    EXPECT_TRUE(image.has_value());
    return image.value_or(ce::gdi::DecodedImage{});
}

std::uint32_t rgb(std::uint32_t px) {
    return px & 0xFFFFFFu;
}

struct PixelCase {
    const char* name;
    Transparency transparency;
    std::uint32_t source;  // 0xAARRGGBB
    std::uint32_t image;   // expected 0xRRGGBB
    std::uint32_t mask;    // expected 0xRRGGBB, unused when opaque
};

class PictureSplit : public testing::TestWithParam<PixelCase> {};

// The loader draws "_1" pictures by ORing the mask in and ANDing the image,
// so a transparent pixel needs a black mask and a white image; "_8" pictures
// blend by the mask's blue with the image's straight colour.
TEST_P(PictureSplit, GivesTheImageAndMaskPixelsTheLoaderDrawsBy) {
    const PixelCase& c = GetParam();
    // An odd width, so that every row of the BMP is padded.
    art::Rgba picture{3, 2, std::vector<std::uint32_t>(6, 0xFF102030u)};
    picture.pixels[4] = c.source;
    const art::PictureSet set = art::split_picture(picture, c.transparency);
    const auto image = decode(set.image);
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    EXPECT_EQ(rgb(image.pixels[4]), c.image);
    EXPECT_EQ(rgb(image.pixels[0]), 0x102030u) << "neighbours keep their colour";
    if (c.transparency == Transparency::opaque) {
        EXPECT_TRUE(set.mask.empty());
        return;
    }
    const auto mask = decode(set.mask);
    ASSERT_EQ(mask.width, 3);
    EXPECT_EQ(rgb(mask.pixels[4]), c.mask);
    EXPECT_EQ(rgb(mask.pixels[0]), 0xFFFFFFu) << "an opaque neighbour is opaque in the mask";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureSplit,
    testing::Values(PixelCase{"OpaqueKeepsColour", Transparency::opaque, 0xFF336699u, 0x336699u, 0},
                    PixelCase{"OpaqueLaysHalfAlphaOverWhite", Transparency::opaque, 0x80000000u, 0x7F7F7Fu, 0},
                    PixelCase{"OpaqueClearIsWhite", Transparency::opaque, 0x00123456u, 0xFFFFFFu, 0},
                    PixelCase{"MaskOpaquePixel", Transparency::mask, 0xFFC00000u, 0xC00000u, 0xFFFFFFu},
                    PixelCase{"MaskClearPixelIsWhiteImageBlackMask", Transparency::mask, 0x00C00000u, 0xFFFFFFu, 0},
                    PixelCase{"MaskThresholdIsHalf", Transparency::mask, 0x80C00000u, 0xC00000u, 0xFFFFFFu},
                    PixelCase{"MaskBelowHalfIsClear", Transparency::mask, 0x7FC00000u, 0xFFFFFFu, 0},
                    PixelCase{"AlphaKeepsStraightColour", Transparency::alpha, 0x40E5383Bu, 0xE5383Bu, 0x404040u},
                    PixelCase{"AlphaClearIsBlack", Transparency::alpha, 0x00E5383Bu, 0, 0},
                    PixelCase{"AlphaFull", Transparency::alpha, 0xFF2F7CF6u, 0x2F7CF6u, 0xFFFFFFu}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct BmpCase {
    const char* name;
    int width, height;
    std::uint32_t (*colour)(int x, int y);
    int bits;         // what the smallest file uses
    int compression;  // 0 plain, 1 RLE8
};

class PictureBmp : public testing::TestWithParam<BmpCase> {};

// Every file the build writes must read back pixel for pixel, whatever
// encoding is the smallest for it; odd widths pad every row.
TEST_P(PictureBmp, ReadsBackPixelForPixelInTheSmallestEncoding) {
    const BmpCase& c = GetParam();
    for (int width : {c.width, c.width + 1, c.width + 2, c.width + 3}) {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < width; ++x) pixels.push_back(0xFF000000u | c.colour(x, y));
        const art::Bytes file = art::encode_bmp(width, c.height, pixels);
        ASSERT_GE(file.size(), 54u);
        if (width == c.width) {
            EXPECT_EQ(file[28], c.bits);
            EXPECT_EQ(file[30], c.compression);
        }
        EXPECT_LE(file.size(), art::encode_bmp24(width, c.height, pixels).size());
        const auto image = decode(file);
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.height, c.height);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(rgb(image.pixels[i]), rgb(pixels[i])) << "width " << width << " pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureBmp,
    testing::Values(
        BmpCase{"FlatIsRunLength", 300, 40, [](int, int) { return 0xF0F4F8u; }, 8, 1},
        BmpCase{"LongRunsSplitAt255", 600, 3, [](int x, int) { return x < 520 ? 0x222A36u : 0xE5383Bu; }, 8, 1},
        BmpCase{"CheckerIsPlainPalette", 7, 5, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0u; }, 8, 0},
        BmpCase{"GreyRampIsPlainPalette", 256, 16, [](int x, int) { return std::uint32_t(x % 256) * 0x010101u; }, 8, 0},
        BmpCase{"ManyColoursAre24Bit", 40, 20,
                [](int x, int y) { return std::uint32_t(x * 6) << 16 | std::uint32_t(y * 12) << 8 | 0x40u; }, 24, 0},
        BmpCase{"TinyIs24BitSinceAPaletteCostsMore", 1, 1, [](int, int) { return 0x123456u; }, 24, 0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct NoteCase {
    const char* text;
    bool ok;
    double frequency, level;
    int milliseconds;
};

TEST(ToneNotes, ParseFrequencyLengthAndLevel) {
    const NoteCase cases[] = {
        {"880:90", true, 880, 0.5, 90}, {"1318.5:160:0.45", true, 1318.5, 0.45, 160},
        {"0:50:0", true, 0, 0, 50},     {"880", false, 0, 0, 0},
        {"880:", false, 0, 0, 0},       {":90", false, 0, 0, 0},
        {"880:0", false, 0, 0, 0},      {"880:2001", false, 0, 0, 0},
        {"880:90:1.5", false, 0, 0, 0}, {"-5:90", false, 0, 0, 0},
        {"20000:90", false, 0, 0, 0},   {"880:90:0.5:1", false, 0, 0, 0},
        {"88O:90", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        art::Note note;
        ASSERT_EQ(art::parse_note(c.text, note), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_DOUBLE_EQ(note.frequency, c.frequency) << c.text;
        EXPECT_DOUBLE_EQ(note.level, c.level) << c.text;
        EXPECT_EQ(note.milliseconds, c.milliseconds) << c.text;
    }
}

std::uint32_t le32(const art::Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

TEST(Tone, IsAPcmWaveOfTheNotesThatStartsAndEndsSilent) {
    const art::Bytes wav = art::make_tone({{880, 100, 0.5}, {0, 20, 0}, {440, 80, 0.25}}, 22050);
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(wav, 24), 22050u);
    EXPECT_EQ(wav[22], 1) << "mono";
    EXPECT_EQ(wav[34], 16) << "16-bit";
    const std::uint32_t data = le32(wav, 40);
    EXPECT_EQ(data, (2205u + 441u + 1764u) * 2) << "the notes' lengths in samples";
    ASSERT_EQ(wav.size(), 44 + data);
    std::vector<int> s;
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2) s.push_back(std::int16_t(wav[i] | (wav[i + 1] << 8)));
    int peak = 0;
    for (int v : s) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 10000) << "audible";
    EXPECT_LE(peak, int(0.5 * 32767) + 1) << "never above the loudest note's level";
    // No click: every note begins and ends near zero, the rest is silent.
    for (std::size_t edge : {std::size_t(0), std::size_t(2204), std::size_t(2205 + 441), s.size() - 1})
        EXPECT_LT(std::abs(s[edge]), 400) << "sample " << edge;
    for (std::size_t i = 2205; i < 2205 + 441; ++i) ASSERT_EQ(s[i], 0) << "rest sample " << i;
}

std::u16string text_of(const art::Bytes& file) {
    std::u16string text;
    for (std::size_t i = 2; i + 1 < file.size(); i += 2) text.push_back(char16_t(file[i] | (file[i + 1] << 8)));
    return text;
}

TEST(LanguageFile, ReadsBackThroughTextMapAsWritten) {
    std::string error;
    const art::Bytes file = art::make_language_file(
        "\xEF\xBB\xBF# comment\r\n\nMenu=Men\xC3\xBC\nBoost_on1=Boost \xC3\x97"
        "2\n"
        "Bad_name=\\ / : * ? \" < > |\nEmpty= leading blank kept\nSign=\xF0\x9F\x8E\x99\nLast=no line end",
        error);
    ASSERT_FALSE(file.empty()) << error;
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[1], 0xFE);
    TextMap map;
    map.parse_text(text_of(file));
    const std::map<std::u16string, std::u16string> expected{{u"Menu", u"Menü"},
                                                            {u"Boost_on1", u"Boost ×2"},
                                                            {u"Bad_name", u"\\ / : * ? \" < > |"},
                                                            {u"Empty", u" leading blank kept"},
                                                            {u"Sign", u"\U0001F399"},
                                                            {u"Last", u"no line end"}};
    EXPECT_EQ(map.entries(), expected);
}

TEST(LanguageFile, RefusesLinesTheProgramWouldReadOtherwise) {
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"a=1\nkey with blank=x\n", "2: white space in the key 'key with blank'"},
        {"a=1\n\nno_equals\n", "3: no '=' after the key"},
        {"=value\n", "1: an empty key"},
        {"a=1\nb=2\na=3\n", "3: the key a again"},
        {"a=trailing \n", "1: blanks at the end of the value of a"},
        {"a=\xC3\n", "1: broken UTF-8"},
        {"a=\xE2\x82\n", "1: broken UTF-8"},
        {"a=\xC0\xAF\n", "1: broken UTF-8"},
        {"a=\xED\xA0\x80\n", "1: broken UTF-8"},
        {"a=1\rb=2\n", "1: a CR inside the line"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(art::make_language_file(c.source, error).empty()) << c.source;
        EXPECT_EQ(error, c.error) << c.source;
    }
}

}  // namespace
