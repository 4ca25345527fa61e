// The skin compiler: its error messages for bad sources, the layout limits,
// and the sample skin compiled by the build.
#include "skin/skin_file.h"
#include "tests/skin/skinc_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct BadSource {
    const char* name;
    std::string source;
    int line;
    const char* message;  // part of the error text
};

class SkincRejects : public testing::TestWithParam<BadSource> {};

TEST_P(SkincRejects, NamesFileLineAndTheFault) {
    skin_testing::SkincRunner skinc;
    const auto result = skinc.compile(GetParam().source, "bad.skinsrc");
    EXPECT_EQ(result.status, 1);
    const std::string where =
        (skinc.dir() / "bad.skinsrc").string() + ":" + std::to_string(GetParam().line) + ": error: ";
    EXPECT_NE(result.messages.find(where), std::string::npos) << result.messages;
    EXPECT_NE(result.messages.find(GetParam().message), std::string::npos) << result.messages;
    EXPECT_FALSE(std::filesystem::exists(skinc.dir() / "test.skin"));
}

std::string many_pictures(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "picture p" + std::to_string(i) + " = \"p" + std::to_string(i) + "\"\n";
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkincRejects,
    testing::Values(
        BadSource{"UnknownKeyword", "version \"v\"\nbogus 1\n", 2, "unknown keyword \"bogus\""},
        BadSource{"UnknownPropertyType", "form F {\n  float X = 1\n}\n", 2, "unknown keyword \"float\""},
        BadSource{"BlockNotClosed", "\nform F {\n  int X = 1\n", 2, "block not closed"},
        BadSource{"StrayBrace", "}\n", 1, "} without an open block"},
        BadSource{"TextNotClosed", "version \"abc\n", 1, "text not closed"},
        BadSource{"UnknownEscape", "version \"a\\qb\"\n", 1, "unknown escape"},
        BadSource{"VersionTooLong", "version \"" + std::string(32, 'v') + "\"\n", 1, "longer than 31 units"},
        BadSource{"VersionTwice", "version a\nversion b\n", 2, "given twice"},
        BadSource{"UnknownPlatformLetter", "platforms \"PX\"\n", 1, "platform letters may only be S"},
        BadSource{"TooManyLayouts",
                  [] {
                      std::string s;
                      for (int i = 0; i < 33; ++i) s += "layout 1 1\n";
                      return s;
                  }(),
                  33, "at most 32 layouts"},
        BadSource{"NegativeLayout", "layout -1 5\n", 1, "outside 0"},
        BadSource{"IntegerNotANumber", "form F {\n  int X = 12a\n}\n", 2, "expected integer, found \"12a\""},
        BadSource{"IntegerTooBig", "kind K {\n  int X = 2147483648\n}\n", 2, "outside"},
        BadSource{"PointOutOfRange", "kind K {\n  point X = 0 32768\n}\n", 2, "y 32768 is outside -32768 to 32767"},
        BadSource{"ColourComponentTooBig", "kind K {\n  color X = 1 2 256\n}\n", 2, "outside 0 to 255"},
        BadSource{"ColourTooShort", "kind K {\n  color X = 1 2\n}\n", 2, "RED GREEN BLUE"},
        BadSource{"PropertyTwiceInOneTable", "kind K {\n  int X = 1\n  point X = 1 2\n  int X = 2\n}\n", 4,
                  "int property X already set on line 2"},
        BadSource{"FormTwice", "form F {\n}\nform F {\n}\n", 3, "form F already defined on line 1"},
        BadSource{"ControlTwice", "form F {\n control C {\n }\n control C {\n }\n}\n", 4,
                  "control C already defined on line 2"},
        BadSource{"ControlInKind", "kind K {\n  control C {\n  }\n}\n", 2, "controls belong directly in a form"},
        BadSource{"ControlInControl", "form F {\n control C {\n  control D {\n  }\n }\n}\n", 3, "controls belong"},
        BadSource{"UndeclaredPicture", "form F {\n\n  picture Back = nothing 0 0 1 1\n}\n", 3,
                  "no picture named nothing"},
        BadSource{"UndeclaredFont", "kind K {\n  font Normal = big\n}\n", 2, "no font named big"},
        BadSource{"PictureGeometryIncomplete", "picture p = \"p\"\nkind K {\n  picture X = p 0 0 1\n}\n", 3,
                  "a picture is ID"},
        BadSource{"PictureCentreOutside", "picture p = \"p\"\nkind K {\n  picture X = p 0 0 8 8 1 1 9 7\n}\n", 3,
                  "centre part must lie inside"},
        BadSource{"PictureRectangleReversed", "picture p = \"p\"\nkind K {\n  picture X = p 8 0 0 8\n}\n", 3,
                  "ends before it begins"},
        BadSource{"PictureBeyondIndex255", many_pictures(257) + "kind K {\n  picture X = p256 0 0 1 1\n}\n", 259,
                  "only the first 256 can be named"},
        BadSource{"PictureDeclaredTwice", "picture p = \"a\"\npicture p = \"b\"\n", 2,
                  "picture p already declared on line 1"},
        BadSource{"FontWithCommas", "font f = \"12,1,0,0,Arial\"\n", 1, "SIZE BOLD ITALIC UNDERLINE FACE"},
        BadSource{"FontWithoutFace", "font f = \"12 1 0 0\"\n", 1, "face is missing"},
        BadSource{"FontFlagNotZeroOrOne", "font f = \"12 2 0 0 Arial\"\n", 1, "0 or 1"},
        BadSource{"FontSizeZero", "font f = \"0 0 0 0 Arial\"\n", 1, "font size"},
        BadSource{"FontFaceTooLong", "font f = \"9 0 0 0 " + std::string(32, 'F') + "\"\n", 1, "longer than 31"},
        BadSource{"MalformedUtf8", "kind \"\xC3\x28\" {\n}\n", 1, "malformed UTF-8"},
        BadSource{"OverlongUtf8", "kind \"\xC0\xAF\" {\n}\n", 1, "malformed UTF-8"},
        BadSource{"EncodedSurrogate", "kind \"\xED\xA0\x80\" {\n}\n", 1, "malformed UTF-8"},
        BadSource{"BeyondU10FFFF", "kind \"\xF4\x90\x80\x80\" {\n}\n", 1, "malformed UTF-8"},
        BadSource{"Utf8CutShort", "kind \"a\xE2\x82\" {\n}\n", 1, "malformed UTF-8"},
        BadSource{"ControlCharacter",
                  "kind K {\n  string S = \"a\x01"
                  "0041\"\n}\n",
                  2, "control character"},
        BadSource{"EmptyName", "form \"\" {\n}\n", 1, "must not be empty"},
        BadSource{"TrailingWords", "kind K {\n  int X = 1 2\n}\n", 2, "unexpected \"2\""},
        // Each property adds 10 bytes of name ("S000") and 112 of value from
        // offset 540 on, in name order: property 533 (line 535) is the first
        // whose text would begin past 65535.
        BadSource{"ShortTextsBeyond64KiB",
                  [] {
                      std::string s = "form F {\n";
                      for (int i = 0; i < 700; ++i) {
                          char name[8];
                          std::snprintf(name, sizeof name, "S%03d", i);
                          s += std::string("  string ") + name + " = \"" + std::string(51, 'x') + name + "\"\n";
                      }
                      return s + "}\n";
                  }(),
                  535, "only 64996 fit in the first 64 KiB"}),
    [](const testing::TestParamInfo<BadSource>& row) { return std::string(row.param.name); });

// Every length of UTF-8 sequence, and U+FFFD written out, which is text like
// any other and not a sign of a bad byte.
TEST(Skinc, WellFormedUtf8BecomesTheSameTextInUtf16) {
    skin_testing::SkincRunner skinc;
    const auto result =
        skinc.compile("form F {\n  string S = \"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5\xEF\xBF\xBD\"\n}\n");
    ASSERT_EQ(result.status, 0) << result.messages;
    const skin::SkinFile file(result.bytes);
    ASSERT_TRUE(file.has_skin());
    EXPECT_EQ(file.form_root().find_string(u"S"), u"a\u00E9\u20AC\U0001F3B5\uFFFD");
}

TEST(Skinc, BadBlockOpenerGivesOneErrorAndTheBodyIsStillChecked) {
    skin_testing::SkincRunner skinc;
    const auto result =
        skinc.compile("form F G {\n  int X = 1\n  control C : {\n    int Y = 2\n  }\n  int Z = q\n}\nkind K {\n}\n");
    EXPECT_EQ(result.status, 1);
    const std::string& m = result.messages;
    EXPECT_NE(m.find("test.skinsrc:1: error: expected {"), std::string::npos) << m;
    EXPECT_NE(m.find("test.skinsrc:3: error: expected kind name"), std::string::npos) << m;
    EXPECT_NE(m.find("test.skinsrc:6: error: expected integer"), std::string::npos) << m;
    EXPECT_EQ(std::count(m.begin(), m.end(), '\n'), 3) << m;
}

TEST(Skinc, MissingPictureFileIsAnErrorUnlessUnchecked) {
    skin_testing::SkincRunner skinc;
    const auto src = skinc.dir() / "s.skinsrc";
    std::ofstream(src) << "picture back = \"sub\\\\back\"\n";
    const auto out = skinc.dir() / "s.skin";
    auto result = skinc.run({src.string(), "-o", out.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.messages.find("s.skinsrc:1: error: picture file"), std::string::npos) << result.messages;
    std::filesystem::create_directory(skinc.dir() / "sub");
    std::ofstream(skinc.dir() / "sub" / "back.bmp") << "BM";
    result = skinc.run({src.string(), "-o", out.string()});
    EXPECT_EQ(result.status, 0) << result.messages;
    const std::vector<uint8_t> bytes = skin_testing::read_bytes(out);
    const skin::SkinFile file(bytes);
    ASSERT_TRUE(file.has_skin());
    EXPECT_EQ(file.picture_name(0), u"sub\\back");
}

// A BMP of the given header height (negative: stored top-down), pixels
// left out: skinc reads only the header.
void write_bmp_header(const std::filesystem::path& path, int32_t width, int32_t height) {
    uint8_t h[54] = {'B', 'M'};
    auto put = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) h[at + i] = uint8_t(v >> (8 * i));
    };
    put(2, sizeof h);
    put(10, sizeof h);
    put(14, 40);
    put(18, uint32_t(width));
    put(22, uint32_t(height));
    h[26] = 1;
    h[28] = 24;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(h), sizeof h);
}

struct GeometryCase {
    const char* name;
    int32_t bmp_height;
    const char* geometry;  // after the picture id
    const char* error;     // nullptr: compiles
};

// back.bmp is 24 pixels wide; its height is the case's.
TEST(Skinc, PictureGeometryMustLieInsideThePicture) {
    const GeometryCase cases[] = {
        {"the whole picture", 16, "0 0 24 16", nullptr},
        {"a top-down picture counts its height", -16, "4 4 24 16 8 8 12 12", nullptr},
        {"one column too wide", 16, "0 0 25 16",
         "s.skinsrc:3: error: picture Back: the rectangle ends at 25 16, "
         "outside picture back (24 x 16)"},
        {"one row too tall", 16, "8 0 24 17 9 1 10 2", "outside picture back (24 x 16)"},
        {"beyond a top-down picture", -16, "0 0 24 17", "outside picture back (24 x 16)"},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        skin_testing::SkincRunner skinc;
        write_bmp_header(skinc.dir() / "back.bmp", 24, c.bmp_height);
        const auto src = skinc.dir() / "s.skinsrc";
        std::ofstream(src) << "picture back = back\nkind K {\n  picture Back = back " << c.geometry << "\n}\n";
        const auto out = skinc.dir() / "s.skin";
        const auto result = skinc.run({src.string(), "-o", out.string()});
        if (!c.error) {
            EXPECT_EQ(result.status, 0) << result.messages;
        } else {
            EXPECT_EQ(result.status, 1);
            EXPECT_NE(result.messages.find(c.error), std::string::npos) << result.messages;
            EXPECT_FALSE(std::filesystem::exists(out));
        }
    }
}

TEST(Skinc, APictureInUseNeedsABmpHeader) {
    skin_testing::SkincRunner skinc;
    std::ofstream(skinc.dir() / "back.bmp") << "BM";
    const auto src = skinc.dir() / "s.skinsrc";
    std::ofstream(src) << "picture back = back\nkind K {\n  picture Back = back 0 0 1 1\n}\n";
    const auto result = skinc.run({src.string(), "-o", (skinc.dir() / "s.skin").string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.messages.find("s.skinsrc:3: error: picture back is not a BMP file"), std::string::npos)
        << result.messages;
}

// Editors may put a byte-order mark in front of UTF-8; the skin is the same.
TEST(Skinc, AByteOrderMarkIsAccepted) {
    skin_testing::SkincRunner skinc;
    const std::string source = "version \"Voxtrel_1.01\"\nform F {\n  int X = 1\n}\n";
    const auto plain = skinc.compile(source);
    const auto marked = skinc.compile("\xEF\xBB\xBF" + source);
    ASSERT_EQ(plain.status, 0) << plain.messages;
    ASSERT_EQ(marked.status, 0) << marked.messages;
    EXPECT_EQ(marked.bytes, plain.bytes);
    EXPECT_EQ(marked.messages, "");
}

// A form whose name begins with another form's name is a variant of it;
// one that goes on with '_' (FormMain_wide) is meant as one and says so.
TEST(Skinc, WarnsWhenAFormNameBeginsWithAnother) {
    skin_testing::SkincRunner skinc;
    const auto result = skinc.compile(
        "form Form {\n}\nform FormMain {\n}\nform FormMainWide {\n}\nform Other {\n}\nform FormMain_L {\n}\n");
    ASSERT_EQ(result.status, 0) << result.messages;
    const std::string& m = result.messages;
    for (const char* line :
         {"test.skinsrc:3: warning: form FormMain begins with the name of form Form (line 1)",
          "test.skinsrc:5: warning: form FormMainWide begins with the name of form Form (line 1)",
          "test.skinsrc:5: warning: form FormMainWide begins with the name of form FormMain (line 3)",
          "test.skinsrc:9: warning: form FormMain_L begins with the name of form Form (line 1)"})
        EXPECT_NE(m.find(line), std::string::npos) << line << "\n" << m;
    EXPECT_EQ(std::count(m.begin(), m.end(), '\n'), 4) << m;
}

// What the forms read of their controls, written so that they would not
// see it or would reject it.
TEST(Skinc, WarnsOfControlAndPlacementPropertiesTheFormsCannotUse) {
    const struct {
        const char* body;     // inside "form F {" (line 2 on)
        const char* warning;  // "" for none
    } cases[] = {
        {"control C {\nstring AnchorX = BOTH_SIDE\nstring AnchorY = CENTER\n}", ""},
        {"control C {\nstring AnchorX = both_side\n}",
         "test.skinsrc:4: warning: AnchorX \"both_side\" is no anchor (MIN_SIDE, BOTH_SIDE, MAX_SIDE, RATIO, CENTER; "
         "case counts): the control keeps MIN_SIDE"},
        {"control C {\nint AnchorY = 1\n}",
         "test.skinsrc:4: warning: AnchorY of C is read as a string; written as another kind it is not seen"},
        {"control C {\nstring TabOrder = 2\n}",
         "test.skinsrc:4: warning: TabOrder of C is read as an integer; written as another kind it is not seen"},
        {"control C {\nint Size = 2\n}",
         "test.skinsrc:4: warning: Size of C is read as a point; written as another kind it is not seen"},
        {"control C {\nint WantFocus = 0\n}",
         "test.skinsrc:4: warning: WantFocus is the program's to set: it shows an \"Unsupported\" box for it and "
         "ignores it"},
        {"control C {\nint Visible = 199901\n}", ""},
        {"int StartPosition = 7",
         "test.skinsrc:3: warning: StartPosition 7 is no placement (0 to 6): the window "
         "keeps its place and grows to fit"},
        {"int StartPositionY = 6", ""},
    };
    skin_testing::SkincRunner skinc;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto result = skinc.compile(std::string("version \"Voxtrel_1.01\"\nform F {\n") + c.body + "\n}\n");
        ASSERT_EQ(result.status, 0) << result.messages;
        EXPECT_EQ(result.messages, *c.warning ? skinc.dir().string() + "/" + c.warning + "\n" : "");
    }
    // Kinds are read the same way by their template instances.
    const auto kind = skinc.compile("version \"Voxtrel_1.01\"\nkind Auto.X {\nstring AnchorX = LEFT\n}\n");
    EXPECT_NE(kind.messages.find("test.skinsrc:3: warning: AnchorX \"LEFT\" is no anchor"), std::string::npos)
        << kind.messages;
}

TEST(Skinc, UsageErrors) {
    skin_testing::SkincRunner skinc;
    for (const char* args : {"", "only-source", "-o out", "--bogus a -o b"})
        EXPECT_EQ(skinc.run(testing_support::words(args)).status, 2) << args;
    EXPECT_EQ(skinc.run({(skinc.dir() / "none.skinsrc").string(), "-o", "x"}).status, 1);
    EXPECT_EQ(skinc.run({"--dump", (skinc.dir() / "none.skin").string()}).status, 1);
}

// The sample skin as the build compiled it, read back value by value.
TEST(SampleSkin, CompiledByTheBuildAndReadBack) {
    const auto path = std::filesystem::path(VOXTREL_BIN_DIR) / "skins" / "sample" / "sample.skin";
    const std::vector<uint8_t> bytes = skin_testing::read_bytes(path);
    const skin::SkinFile file(bytes);
    ASSERT_TRUE(file.has_skin()) << path;
    EXPECT_EQ(file.version_tag(), u"Voxtrel_1.01");
    EXPECT_EQ(file.platform_letters(), u"");
    EXPECT_EQ(file.layout(0), (skin::LayoutSize{240, 320}));
    EXPECT_EQ(file.layout(1), (skin::LayoutSize{0, 0})) << "a 480 x 640 screen shows it at scale 2";
    ASSERT_EQ(file.picture_count(), 3u);
    EXPECT_EQ(file.picture_name(0), u"frame");
    EXPECT_EQ(file.picture_name(1), u"icon");
    EXPECT_EQ(file.picture_name(2), u"glow");
    ASSERT_EQ(file.font_count(), 1u);
    EXPECT_EQ(file.font_description(0), u"10 1 0 0 Tahoma");
    for (const char* picture : {"frame.bmp", "icon.bmp", "icon_1.bmp", "glow.bmp", "glow_8.bmp"})
        EXPECT_TRUE(std::filesystem::exists(path.parent_path() / picture)) << picture;

    const skin::SkinNode form = file.form_root();
    ASSERT_TRUE(form);
    EXPECT_EQ(form.name(), u"FormSample");
    EXPECT_EQ(form.find_point(u"Size"), (skin::SkinPoint{240, 268}));
    EXPECT_EQ(form.find_picture(u"Background"), (skin::SkinPicture{{0, 0}, {8, 8}, {16, 16}, {24, 24}, 0, true}));
    ASSERT_EQ(form.control_count(), 3u);
    EXPECT_EQ(form.control_entry(0), (skin::ControlEntry{u"Icon", u"Auto.Picture"}));
    EXPECT_EQ(form.control_entry(1), (skin::ControlEntry{u"Glow", u"Auto.Picture"}));
    EXPECT_EQ(form.control_entry(2), (skin::ControlEntry{u"Title", u"Auto.Frame"}));
    EXPECT_EQ(form.find_control(u"Icon").find_picture(u"Picture")->picture_index, 1);
    EXPECT_EQ(form.find_control(u"Glow").find_picture(u"Picture")->picture_index, 2);
    const skin::SkinNode title = form.find_control(u"Title");
    EXPECT_EQ(title.find_string(u"Text"), u"Sample skin");
    EXPECT_EQ(title.find_font(u"Normal"), 0);
    EXPECT_EQ(title.find_color(u"Normal"), (skin::SkinColor{0, 0, 64, 255}));
    EXPECT_EQ(title.find_point(u"Position"), (skin::SkinPoint{16, 48}));
    EXPECT_EQ(file.find_kind(u"Auto.Frame").find_color(u"Disabled"), (skin::SkinColor{128, 128, 128, 255}));
}

// Printing a compiled skin as source and compiling that again gives the
// same bytes: nothing the format holds is lost or reordered.
TEST(SampleSkin, DumpCompilesBackToTheSameBytes) {
    skin_testing::SkincRunner skinc;
    const auto path = std::filesystem::path(VOXTREL_BIN_DIR) / "skins" / "sample" / "sample.skin";
    testing_support::ToolOptions stdout_only;
    stdout_only.merge_stderr = false;
    const auto dumped =
        testing_support::run_tool({std::string(VOXTREL_BIN_DIR) + "/skinc", "--dump", path.string()}, stdout_only);
    ASSERT_EQ(dumped.status, 0);
    auto result = skinc.compile(dumped.out);
    ASSERT_EQ(result.status, 0) << result.messages;
    EXPECT_EQ(result.bytes, skin_testing::read_bytes(path));
}

}  // namespace
