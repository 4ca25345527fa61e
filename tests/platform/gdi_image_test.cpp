// Picture decoding checked against ImageMagick: each fixture is written by
// `convert` at test time and our pixels must match ImageMagick's own
// reading of the same file.
#include "gdi_test_support.h"

#include "platform/gdi/image_api.h"
#include "platform/gdi/image_decoder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

using namespace ce;
using ce::gdi::DecodedImage;

namespace {

namespace fs = std::filesystem;

bool run(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::uint8_t> read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_all(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class Fixtures {
public:
    Fixtures() {
        char tmpl[] = "/tmp/voxtrel-pictures-XXXXXX";
        dir_ = mkdtemp(tmpl);
        // Sources: two colours, three colours, many colours, a smooth photo.
        make({"-size", "9x5", "xc:black", "-fill", "white", "-draw", "point 1,1", "-draw", "point 8,4"}, "mono.png");
        make({"-size", "7x5", "xc:red", "-fill", "blue", "-draw", "point 1,1", "-fill", "lime", "-draw", "point 3,2"},
             "three.png");
        make({"-size", "7x41", "gradient:red-blue", "-fill", "lime", "-draw", "point 3,2"}, "many.png");
        make({"-size", "33x17", "gradient:#204080-#e0c020"}, "smooth.png");
    }
    ~Fixtures() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path path(const std::string& name) const { return dir_ / name; }
    // convert SOURCE OPTIONS... OUTPUT
    fs::path convert(const std::string& source, std::vector<std::string> options, const std::string& out) const {
        std::vector<std::string> args{"convert", path(source).string()};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(out.find(':') != std::string::npos
                           ? out.substr(0, out.find(':') + 1) + path(out.substr(out.find(':') + 1)).string()
                           : path(out).string());
        EXPECT_TRUE(run(args)) << out;
        return path(out.find(':') != std::string::npos ? out.substr(out.find(':') + 1) : out);
    }
    // ImageMagick's reading of a file as 8-bit RGBA rows.
    std::vector<std::uint8_t> reference(const fs::path& file) const {
        fs::path raw = dir_ / (file.filename().string() + ".rgba");
        EXPECT_TRUE(run({"convert", file.string() + "[0]", "-depth", "8", "rgba:" + raw.string()}));
        return read_all(raw);
    }

private:
    void make(std::vector<std::string> recipe, const std::string& name) {
        std::vector<std::string> args{"convert"};
        args.insert(args.end(), recipe.begin(), recipe.end());
        args.push_back(path(name).string());
        ASSERT_TRUE(run(args)) << name;
    }
    fs::path dir_;
};

int bmp_bits(const std::vector<std::uint8_t>& f) {
    return f.size() > 29 ? f[28] | (f[29] << 8) : -1;
}

void expect_matches(const DecodedImage& img, const std::vector<std::uint8_t>& rgba, int tolerance, bool alpha,
                    const std::string& what) {
    ASSERT_EQ(rgba.size(), img.pixels.size() * 4) << what;
    int worst = 0;
    for (std::size_t i = 0; i < img.pixels.size(); ++i) {
        std::uint32_t p = img.pixels[i];
        int diffs[4] = {static_cast<int>((p >> 16) & 0xFF) - rgba[4 * i],
                        static_cast<int>((p >> 8) & 0xFF) - rgba[4 * i + 1],
                        static_cast<int>(p & 0xFF) - rgba[4 * i + 2], static_cast<int>(p >> 24) - rgba[4 * i + 3]};
        // The colour of a fully transparent pixel is nobody's business.
        int first = alpha && rgba[4 * i + 3] == 0 && (p >> 24) == 0 ? 3 : 0;
        for (int c = first; c < (alpha ? 4 : 3); ++c) worst = std::max(worst, std::abs(diffs[c]));
    }
    EXPECT_LE(worst, tolerance) << what;
}

struct DecodeCase {
    const char* name;
    const char* source;
    std::vector<std::string> options;
    const char* output;
    int bmp_bits;  // the depth the fixture must have, 0 for other formats
    int tolerance;
    bool alpha;
};

class PictureDecoding : public ::testing::TestWithParam<DecodeCase> {
protected:
    static void SetUpTestSuite() { fixtures_ = new Fixtures; }
    static void TearDownTestSuite() {
        delete fixtures_;
        fixtures_ = nullptr;
    }
    static Fixtures* fixtures_;
};
Fixtures* PictureDecoding::fixtures_ = nullptr;

TEST_P(PictureDecoding, MatchesImageMagick) {
    const DecodeCase& c = GetParam();
    fs::path file = fixtures_->convert(c.source, c.options, c.output);
    auto bytes = read_all(file);
    ASSERT_FALSE(bytes.empty());
    if (c.bmp_bits) {
        ASSERT_EQ(bmp_bits(bytes), c.bmp_bits) << "fixture is not the depth under test";
    }
    std::string error;
    auto img = ce::gdi::decode_image(bytes, &error);
    ASSERT_TRUE(img) << error;
    expect_matches(*img, fixtures_->reference(file), c.tolerance, c.alpha, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PictureDecoding,
    ::testing::Values(
        DecodeCase{"bmp_1bit", "mono.png", {"-type", "Bilevel"}, "BMP3:b1.bmp", 1, 0, false},
        DecodeCase{"bmp_4bit", "three.png", {"-type", "Palette"}, "BMP3:b4.bmp", 4, 0, false},
        DecodeCase{"bmp_8bit", "many.png", {"-type", "Palette"}, "BMP3:b8.bmp", 8, 0, false},
        DecodeCase{"bmp_8bit_rle", "many.png", {"-type", "Palette", "-compress", "RLE"}, "BMP3:b8r.bmp", 8, 0, false},
        DecodeCase{"bmp_8bit_core_header", "many.png", {"-type", "Palette"}, "BMP2:b8c.bmp", 0, 0, false},
        DecodeCase{"bmp_16bit_565",
                   "many.png",
                   {"-type", "TrueColor", "-define", "bmp:subtype=RGB565"},
                   "BMP:b16.bmp",
                   16,
                   1,
                   false},
        DecodeCase{"bmp_16bit_555",
                   "many.png",
                   {"-type", "TrueColor", "-define", "bmp:subtype=RGB555"},
                   "BMP:b15.bmp",
                   16,
                   1,
                   false},
        DecodeCase{"bmp_24bit", "many.png", {"-type", "TrueColor"}, "BMP3:b24.bmp", 24, 0, false},
        DecodeCase{"bmp_32bit_alpha",
                   "many.png",
                   {"-alpha", "on", "-channel", "A", "-fx", "0.5", "+channel", "-type", "TrueColorAlpha"},
                   "BMP:b32.bmp",
                   32,
                   1,
                   true},
        DecodeCase{"png_rgb", "many.png", {}, "PNG24:p24.png", 0, 0, false},
        DecodeCase{"png_16bit", "smooth.png", {"-depth", "16"}, "PNG48:p48.png", 0, 0, false},
        DecodeCase{"png_interlaced", "many.png", {"-interlace", "PNG"}, "PNG24:pi.png", 0, 0, false},
        DecodeCase{"png_palette", "three.png", {}, "PNG8:p8.png", 0, 0, false},
        DecodeCase{"png_gray", "smooth.png", {"-colorspace", "Gray"}, "PNG:pg.png", 0, 0, false},
        DecodeCase{"png_alpha", "three.png", {"-transparent", "red"}, "PNG32:pa.png", 0, 0, true},
        DecodeCase{"jpeg", "smooth.png", {"-quality", "90"}, "JPEG:j.jpg", 0, 6, false},
        DecodeCase{"jpeg_gray", "smooth.png", {"-colorspace", "Gray", "-quality", "90"}, "JPEG:jg.jpg", 0, 6, false},
        DecodeCase{
            "jpeg_progressive", "smooth.png", {"-interlace", "Plane", "-quality", "90"}, "JPEG:jp.jpg", 0, 6, false},
        DecodeCase{"gif", "three.png", {}, "GIF:g.gif", 0, 0, false},
        DecodeCase{"gif_interlaced", "many.png", {"-interlace", "GIF"}, "GIF:gi.gif", 0, 0, false},
        DecodeCase{"gif_transparent", "three.png", {"-transparent", "blue"}, "GIF:gt.gif", 0, 0, true}),
    [](const auto& row) { return std::string(row.param.name); });

// Hand-made BMPs for layouts ImageMagick does not write.
struct BmpBuilder {
    std::vector<std::uint8_t> bytes;
    void u8(unsigned v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    void u16(unsigned v) {
        u8(v & 0xFF);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // File and 40-byte info header; the pixel offset is patched by finish.
    BmpBuilder(int w, int h, int bits, int compression, int colours) {
        u8('B');
        u8('M');
        u32(0);
        u32(0);
        u32(0);
        u32(40);
        u32(static_cast<std::uint32_t>(w));
        u32(static_cast<std::uint32_t>(h));
        u16(1);
        u16(bits);
        u32(compression);
        u32(0);
        u32(2835);
        u32(2835);
        u32(colours);
        u32(0);
    }
    void pixels_start() {
        std::uint32_t at = static_cast<std::uint32_t>(bytes.size());
        std::memcpy(&bytes[10], &at, 4);
    }
};

class HandMadeBmp : public ::testing::Test {};

TEST_F(HandMadeBmp, Rle4WithDeltaAndAbsoluteRuns) {
    BmpBuilder b(6, 3, 4, 2, 3);
    b.u32(0x000000);
    b.u32(0x0000FF);
    b.u32(0x00FF00);  // black, blue, green
    b.pixels_start();
    // Bottom row: run of 4 alternating 1,2 then end of line.
    b.u8(4);
    b.u8(0x12);
    b.u8(0);
    b.u8(0);
    // Middle row: absolute run 2,1,2 (padded), then end of line.
    b.u8(0);
    b.u8(3);
    b.u8(0x21);
    b.u8(0x20);
    b.u8(0);
    b.u8(0);
    // Top row: delta 5 right, one pixel of colour 1, end of bitmap.
    b.u8(0);
    b.u8(2);
    b.u8(5);
    b.u8(0);
    b.u8(1);
    b.u8(0x10);
    b.u8(0);
    b.u8(1);
    auto img = ce::gdi::decode_bmp(b.bytes, nullptr);
    ASSERT_TRUE(img);
    auto at = [&](int x, int y) { return img->pixels[static_cast<std::size_t>(y) * 6 + x] & 0xFFFFFF; };
    EXPECT_EQ(at(0, 2), 0x0000FFu);
    EXPECT_EQ(at(1, 2), 0x00FF00u);
    EXPECT_EQ(at(3, 2), 0x00FF00u);
    EXPECT_EQ(at(4, 2), 0u);
    EXPECT_EQ(at(0, 1), 0x00FF00u);
    EXPECT_EQ(at(1, 1), 0x0000FFu);
    EXPECT_EQ(at(2, 1), 0x00FF00u);
    EXPECT_EQ(at(5, 0), 0x0000FFu);
    EXPECT_EQ(at(4, 0), 0u);
}

TEST_F(HandMadeBmp, SixteenBitDefaultsTo555AndThirtyTwoIgnoresTheFourthByte) {
    BmpBuilder b16(2, 1, 16, 0, 0);
    b16.pixels_start();
    b16.u16(0x7C00);
    b16.u16(0x03FF);  // red; green + blue
    auto img = ce::gdi::decode_bmp(b16.bytes, nullptr);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixels[0], 0xFFFF0000u);
    EXPECT_EQ(img->pixels[1], 0xFF00FFFFu);

    BmpBuilder b32(1, -2, 32, 0, 0);  // top-down
    b32.pixels_start();
    b32.u32(0x00112233);
    b32.u32(0x7F445566);
    img = ce::gdi::decode_bmp(b32.bytes, nullptr);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixels[0], 0xFF112233u);
    EXPECT_EQ(img->pixels[1], 0xFF445566u);
    EXPECT_FALSE(img->has_alpha);
}

struct BrokenCase {
    const char* name;
    std::vector<std::uint8_t> (*make)(const std::vector<std::uint8_t>& good_bmp,
                                      const std::vector<std::uint8_t>& good_png);
};

std::vector<std::uint8_t> patched(std::vector<std::uint8_t> f, std::size_t at, std::uint32_t v) {
    std::memcpy(&f[at], &v, 4);
    return f;
}

class BrokenPictures : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenPictures, GiveAFailureNotACrash) {
    BmpBuilder b(4, 4, 24, 0, 0);
    b.pixels_start();
    for (int i = 0; i < 4 * 12; ++i) b.u8(i);
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0,    0,    0,
                                           13,   'I', 'H', 'D', 'R',  0,    0,    0,    4,    0,    0,
                                           0,    4,   8,   2,   0,    0,    0,    0x26, 0x93, 0x09, 0x29};
    ASSERT_TRUE(ce::gdi::decode_bmp(b.bytes, nullptr)) << "the unbroken file decodes";
    auto bytes = GetParam().make(b.bytes, png);
    std::string error;
    EXPECT_FALSE(ce::gdi::decode_image(bytes, &error));
    EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenPictures,
    ::testing::Values(
        BrokenCase{"empty", [](const auto&, const auto&) { return std::vector<std::uint8_t>{}; }},
        BrokenCase{"unknown_format", [](const auto&, const auto&) { return std::vector<std::uint8_t>(64, 0x42); }},
        BrokenCase{"bmp_magic_only",
                   [](const auto&, const auto&) {
                       return std::vector<std::uint8_t>{'B', 'M'};
                   }},
        BrokenCase{"bmp_truncated_pixels",
                   [](const auto& b, const auto&) { return std::vector<std::uint8_t>(b.begin(), b.end() - 5); }},
        BrokenCase{"bmp_huge_size",
                   [](const auto& b, const auto&) { return patched(patched(b, 18, 100000), 22, 100000); }},
        BrokenCase{"bmp_zero_width", [](const auto& b, const auto&) { return patched(b, 18, 0); }},
        BrokenCase{"bmp_odd_depth", [](const auto& b, const auto&) { return patched(b, 28, 0x00010007); }},
        BrokenCase{"bmp_pixels_past_end", [](const auto& b, const auto&) { return patched(b, 10, 0x7FFFFFFF); }},
        BrokenCase{"bmp_header_size_bogus", [](const auto& b, const auto&) { return patched(b, 14, 1000); }},
        BrokenCase{"bmp_palette_too_large",
                   [](const auto& b, const auto&) { return patched(patched(b, 28, 0x00010008), 46, 100000); }},
        BrokenCase{"bmp_bit_masks_past_a_short_header",
                   [](const auto& b, const auto&) {
                       auto f = patched(patched(b, 14, 46), 28, 0x00030010);  // 16 bits with bit fields
                       f.resize(60);
                       return f;
                   }},
        BrokenCase{"gif_huge_frame",
                   [](const auto&, const auto&) {
                       // The image descriptor claims a 65535 x 65535 frame.
                       return std::vector<std::uint8_t>{
                           0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x05, 0x00, 0x03, 0x00, 0xf0, 0x00, 0x00, 0xff,
                           0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x01, 0x00, 0x2c,
                           0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x0e, 0x00, 0x00, 0x00, 0x05, 0x00,
                           0x03, 0x00, 0x00, 0x02, 0x04, 0x84, 0x1f, 0xa7, 0x50, 0x00, 0x3b};
                   }},
        BrokenCase{"png_header_only", [](const auto&, const auto& p) { return p; }},
        BrokenCase{"png_bad_crc",
                   [](const auto&, const auto& p) {
                       auto q = p;
                       q[30] ^= 0xFF;
                       return q;
                   }},
        BrokenCase{"jpeg_header_only",
                   [](const auto&, const auto&) {
                       return std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'};
                   }},
        BrokenCase{"gif_truncated",
                   [](const auto&, const auto&) {
                       return std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0x80, 0, 0};
                   }}),
    [](const auto& row) { return std::string(row.param.name); });

// The loaders over the decoders.
class PictureLoaders : public gdi_testing::GdiTest {
protected:
    static void SetUpTestSuite() { fixtures_ = new Fixtures; }
    static void TearDownTestSuite() {
        delete fixtures_;
        fixtures_ = nullptr;
    }
    static Fixtures* fixtures_;
};
Fixtures* PictureLoaders::fixtures_ = nullptr;

struct MemoryStream {
    std::vector<std::uint8_t> data;
    std::size_t pos = 0;
    int calls = 0;
};

DWORD read_stream(char* buffer, DWORD size, LPARAM param) {
    auto* s = reinterpret_cast<MemoryStream*>(param);
    ++s->calls;
    std::size_t n = std::min<std::size_t>(size, s->data.size() - s->pos);
    if (n) std::memcpy(buffer, s->data.data() + s->pos, n);
    s->pos += n;
    return static_cast<DWORD>(n);
}

HBITMAP decompress(MemoryStream& stream, int depth, int scale = 100, int max_w = 10000, int max_h = 10000) {
    std::vector<BYTE> work(100);
    HBITMAP result = reinterpret_cast<HBITMAP>(1);
    DecompressImageInfo info;
    info.dwSize = 60;
    info.pbBuffer = work.data();
    info.dwBufferMax = static_cast<DWORD>(work.size());
    info.phBM = &result;
    info.iBitDepth = depth;
    info.lParam = reinterpret_cast<LPARAM>(&stream);
    info.iScale = scale;
    info.iMaxWidth = max_w;
    info.iMaxHeight = max_h;
    info.pfnGetData = read_stream;
    HRESULT hr = DecompressImageIndirect(&info);
    EXPECT_EQ(hr == S_OK, result != nullptr);
    return result;
}

TEST_F(PictureLoaders, DecompressPullsTheDataThroughTheCallback) {
    MemoryStream stream{read_all(fixtures_->convert("three.png", {"-type", "TrueColor"}, "BMP3:d24.bmp"))};
    HBITMAP bmp = decompress(stream, 0);
    ASSERT_TRUE(bmp);
    EXPECT_GT(stream.calls, 1) << "read in work-buffer sized pieces";
    BITMAP bm;
    GetObjectW(bmp, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(bm.bmHeight, 5);
    EXPECT_EQ(bm.bmBitsPixel, 32) << "the screen's depth";
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 3, 2), RGB(0, 255, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
}

TEST_F(PictureLoaders, DecompressHonoursDepthScaleAndLimits) {
    auto bytes = read_all(fixtures_->convert("many.png", {}, "PNG24:d.png"));
    struct Row {
        int depth, scale, max_w, max_h, width, height, bits;
    };
    const Row rows[] = {
        {16, 100, 10000, 10000, 7, 41, 16},
        {32, 200, 10000, 10000, 14, 82, 32},
        {0, 100, 5, 10000, 5, 29, 32},  // shrunk to the width limit, aspect kept
        {0, 100, 10000, 20, 3, 20, 32},
    };
    for (const Row& r : rows) {
        MemoryStream stream{bytes};
        HBITMAP bmp = decompress(stream, r.depth, r.scale, r.max_w, r.max_h);
        ASSERT_TRUE(bmp);
        BITMAP bm;
        GetObjectW(bmp, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, r.width) << r.scale << " " << r.max_w;
        EXPECT_EQ(bm.bmHeight, r.height) << r.scale << " " << r.max_h;
        EXPECT_EQ(bm.bmBitsPixel, r.bits);
        DeleteObject(bmp);
    }
}

TEST_F(PictureLoaders, DecompressOfABrokenStreamFails) {
    MemoryStream stream{{'B', 'M', 1, 2, 3}};
    EXPECT_EQ(decompress(stream, 0), nullptr);
    MemoryStream empty;
    EXPECT_EQ(decompress(empty, 0), nullptr);
    EXPECT_EQ(DecompressImageIndirect(nullptr), E_INVALIDARG);
}

TEST_F(PictureLoaders, ShellLoaderFindsDevicePathsWithoutRegardToCase) {
    fs::create_directories(device_.host("Program Files/Voxtrel"));
    fs::copy_file(fixtures_->convert("three.png", {"-type", "Palette"}, "BMP3:s.bmp"),
                  device_.host("Program Files/Voxtrel/Splash.BMP"));
    HBITMAP bmp = SHLoadDIBitmap(u"\\program files\\VOXTREL\\splash.bmp");
    ASSERT_TRUE(bmp);
    BITMAP bm;
    GetObjectW(bmp, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(bm.bmHeight, 5);
    EXPECT_TRUE(bm.bmBits) << "a DIB section";
    DeleteObject(bmp);

    write_all(device_.host("Program Files/Voxtrel/broken.bmp"), {'B', 'M', 0, 0});
    EXPECT_EQ(SHLoadDIBitmap(u"\\Program Files\\Voxtrel\\broken.bmp"), nullptr);
    EXPECT_EQ(SHLoadDIBitmap(u"\\Program Files\\Voxtrel\\missing.bmp"), nullptr);
    EXPECT_EQ(SHLoadDIBitmap(u"\\..\\..\\etc\\passwd"), nullptr);
}

// The shell loader takes the device's one path mapping: a picture reached
// through a link that leaves the device, or in its state folder, is refused.
TEST_F(PictureLoaders, ShellLoaderRefusesWhatTheDeviceHides) {
    const fs::path picture = fixtures_->convert("three.png", {"-type", "Palette"}, "BMP3:s.bmp");
    char outside[] = "/tmp/voxtrel-outside-XXXXXX";
    ASSERT_NE(::mkdtemp(outside), nullptr);
    fs::copy_file(picture, fs::path(outside) / "out.bmp");
    fs::create_directory_symlink(outside, device_.host("outside"));
    fs::copy_file(picture, device_.host(".device/shot.bmp"));
    fs::create_directory_symlink(device_.root(), device_.host("rootlink"));
    fs::copy_file(picture, device_.host("inside.bmp"));
    const struct {
        const char16_t* path;
        bool loads;
    } rows[] = {
        {u"\\INSIDE.BMP", true},         {u"\\rootlink\\inside.bmp", true},         {u"\\outside\\out.bmp", false},
        {u"\\.device\\shot.bmp", false}, {u"\\rootlink\\.Device\\shot.bmp", false},
    };
    for (const auto& row : rows) {
        HBITMAP bmp = SHLoadDIBitmap(row.path);
        EXPECT_EQ(bmp != nullptr, row.loads)
            << std::string(row.path, row.path + std::char_traits<char16_t>::length(row.path));
        if (bmp) DeleteObject(bmp);
    }
    fs::remove_all(outside);
}

}  // namespace
