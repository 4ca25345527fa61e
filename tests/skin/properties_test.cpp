#include "skin/properties.h"
#include "tests/skin/drawing_support.h"
#include "tests/skin/skinc_runner.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using skin::Point;
using skin::Properties;
using skin_testing::DrawingDevice;

// Compiles a skin source with skinc into the device folder "\Skin" and
// gives the compiled file's device path.
std::u16string install_skin(const DrawingDevice& device, const std::string& source, const std::string& name = "test") {
    skin_testing::SkincRunner skinc;
    const auto result = skinc.compile(source);
    EXPECT_EQ(result.status, 0) << result.messages;
    std::ofstream(device.picture_file(name + ".skin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(result.bytes.data()), std::streamsize(result.bytes.size()));
    return DrawingDevice::base(name + ".skin");
}

std::string layouts(std::initializer_list<Point> sizes) {
    std::string s = "version \"Voxtrel_1.01\"\n";
    for (Point p : sizes) s += "layout " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    return s;
}

struct ScaleCase {
    const char* name;
    Point screen;
    std::vector<Point> layouts;
    int scale;
    bool fits;
};

const ScaleCase scale_cases[] = {
    {"scale 1 wins a tie with scale 2", {240, 320}, {{240, 320}, {120, 160}}, 1, true},
    {"only a half-size design: scale 2", {240, 320}, {{120, 160}}, 2, true},
    {"scale 2 wastes less", {480, 640}, {{240, 320}, {480, 600}}, 2, true},
    {"the least waste at scale 1", {480, 640}, {{240, 320}, {480, 600}, {480, 640}}, 1, true},
    {"an earlier record wins a tie", {240, 320}, {{240, 300}, {240, 300}}, 1, true},
    {"width weighs by the height", {240, 320}, {{239, 100}, {200, 320}}, 1, true},
    {"too large for the screen", {200, 200}, {{240, 320}}, 1, false},
    {"0 x 0 records never fit", {240, 320}, {}, 1, false},
    {"a 0 x 0 screen fits without looking", {0, 0}, {}, 1, true},
};

class SkinScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(SkinScale, ComesFromTheDesignResolutions) {
    const ScaleCase& c = GetParam();
    DrawingDevice device;
    std::string source = "version \"Voxtrel_1.01\"\n";
    for (Point p : c.layouts) source += "layout " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    Properties properties(install_skin(device, source), c.screen, {240, 268});
    ASSERT_TRUE(properties.has_skin());
    EXPECT_EQ(properties.impl().scale(), c.scale);
    EXPECT_EQ(properties.check_version(u"Voxtrel_1.01", c.screen), c.fits);
    EXPECT_EQ(properties.impl().scale(), c.scale) << "checking never changes the loaded scale";
}

INSTANTIATE_TEST_SUITE_P(Cases, SkinScale, ::testing::ValuesIn(scale_cases));

struct VersionCase {
    const char* platform;
    const char* letters;
    const char16_t* tag;
    bool admitted;
};

const VersionCase version_cases[] = {
    {"PocketPC", "", u"Voxtrel_1.01", true},     {"Smartphone", "", u"Voxtrel_1.01", true},
    {"PocketPC", "P", u"Voxtrel_1.01", true},    {"Smartphone", "P", u"Voxtrel_1.01", false},
    {"Smartphone", "S", u"Voxtrel_1.01", true},  {"PocketPC", "S", u"Voxtrel_1.01", false},
    {"Smartphone", "SP", u"Voxtrel_1.01", true}, {"PocketPC", "SP", u"", true},
    {"PocketPC", "", u"Voxtrel_1.0", false},     {"PocketPC", "", u"voxtrel_1.01", false},
};

TEST(SkinCheckVersion, LettersAndTagAdmitTheSkin) {
    for (const VersionCase& c : version_cases) {
        SCOPED_TRACE(std::string(c.platform) + " [" + c.letters + "]");
        DrawingDevice device(skin_testing::drawing_profile(c.platform));
        const std::string source = layouts({{240, 320}}) + "platforms \"" + c.letters + "\"\n";
        Properties properties(install_skin(device, source), {240, 320}, {240, 268});
        ASSERT_TRUE(properties.has_skin()) << "letters that refuse the device still load";
        EXPECT_EQ(properties.check_version(c.tag, {240, 320}), c.admitted);
    }
}

TEST(SkinCheckVersion, NoSkinIsNeverAdmitted) {
    DrawingDevice device;
    Properties missing(u"\\Skin\\none.skin", {240, 320}, {240, 268});
    EXPECT_FALSE(missing.has_skin());
    EXPECT_FALSE(missing.check_version(u"", {0, 0}));
    std::ofstream(device.picture_file("short.skin"), std::ios::binary) << std::string(539, '\0');
    Properties short_file(u"\\Skin\\short.skin", {240, 320}, {240, 268});
    EXPECT_FALSE(short_file.has_skin());
    Properties empty;
    EXPECT_FALSE(empty.has_skin());
    EXPECT_EQ(empty.impl().scale(), 1);
}

// Variants of FormMain with an Id each; the choice is read back through it.
const char* const variant_skin = R"(
version "Voxtrel_1.01"
layout 240 320
form FormMainTall {
    point Size = 240 320
    int Id = 1
}
form FormMainWide {
    point Size = 320 240
    int Id = 2
}
form FormMainSmall {
    point Size = 200 200
    int Id = 3
}
form FormMainPhone {
    point Size = 240 260
    string Devices = S
    int Id = 4
}
form FormMainFull {
    point Size = 240 300
    int Fullscreen = 1
    int Id = 5
}
form FormOther {
    int Id = 6
}
form FormSame1 {
    point Size = 100 100
    int Id = 7
}
form FormSame2 {
    point Size = 100 100
    int Id = 8
}
)";

struct VariantCase {
    const char* name;
    const char* platform;
    Point screen, work_area;
    const char16_t* form;
    int id;
};

const VariantCase variant_cases[] = {
    {"the widest that fits the work area", "PocketPC", {320, 320}, {320, 320}, u"FormMain", 2},
    {"tallest among the widest", "PocketPC", {240, 320}, {240, 320}, u"FormMainT", 1},
    {"a full-screen variant is measured against the screen", "PocketPC", {240, 320}, {240, 294}, u"FormMain", 5},
    {"without it the work area decides", "PocketPC", {240, 294}, {240, 294}, u"FormMain", 3},
    {"a variant for another device is skipped", "PocketPC", {240, 270}, {240, 270}, u"FormMain", 3},
    {"the device's own variant", "Smartphone", {240, 270}, {240, 270}, u"FormMain", 4},
    {"no Size is 0 x 0 and fits any room", "PocketPC", {10, 10}, {10, 10}, u"FormOther", 6},
    {"the whole name is a variant of itself", "PocketPC", {240, 320}, {240, 320}, u"FormMainSmall", 3},
};

TEST(FormVariants, TheWidestThenTallestFittingVariantWins) {
    for (const VariantCase& c : variant_cases) {
        SCOPED_TRACE(c.name);
        DrawingDevice device(skin_testing::drawing_profile(c.platform));
        Properties properties(install_skin(device, variant_skin), c.screen, c.work_area);
        EXPECT_EQ(properties.get_form_int(c.form, u"Id", 0), c.id)
            << std::string(properties.impl().form_choice_log().begin(), properties.impl().form_choice_log().end());
    }
}

TEST(FormVariants, AmongEqualSizesTheLastVisitedWins) {
    DrawingDevice device;
    Properties properties(install_skin(device, variant_skin), {240, 320}, {240, 268});
    const int id = properties.get_form_int(u"FormSame", u"Id", 0);
    const std::u16string& log = properties.impl().form_choice_log();
    const bool one_last = log.find(u"+FormSame1") > log.find(u"+FormSame2");
    EXPECT_EQ(id, one_last ? 7 : 8);
}

TEST(FormVariants, AtScale2SizesAreScaledBeforeTheyFit) {
    DrawingDevice device(skin_testing::drawing_profile("PocketPC", 480, 640, 192));
    Properties properties(install_skin(device, R"(
        layout 240 320
        form FormA {
            point Size = 240 268
        }
        form FormAB {
            point Size = 241 100
        }
    )"),
                          {480, 640}, {0, 0});
    ASSERT_EQ(properties.impl().scale(), 2);
    EXPECT_EQ(properties.impl().work_area(), (Point{480, 536})) << "measured when given as 0 x 0";
    EXPECT_EQ(properties.get_form_point(u"FormA", u"Size", {}), (Point{480, 536}));
    EXPECT_NE(properties.impl().form_choice_log().find(u"+FormAB Size=482 200 Devices= good_for_device\n"),
              std::u16string::npos);
}

TEST(FormVariants, DifferentControlsOfOneFormWalkTheTreeOnce) {
    DrawingDevice device;
    Properties properties(install_skin(device, R"(
        layout 240 320
        form FormA {
            control One {
                int V = 1
            }
            control Two {
                int V = 2
            }
        }
        form FormB {
            control One {
                int V = 3
            }
        }
    )"),
                          {240, 320}, {240, 268});
    EXPECT_EQ(properties.get_int(u"FormA", u"One", u"V", 0), 1);
    EXPECT_EQ(properties.get_int(u"FormA", u"Two", u"V", 0), 2);
    EXPECT_EQ(properties.get_int(u"FormA", u"One", u"V", 0), 1);
    EXPECT_EQ(properties.impl().form_walks(), 1);
    EXPECT_EQ(properties.get_int(u"FormB", u"One", u"V", 0), 3) << "another form, same control name";
    EXPECT_EQ(properties.impl().form_walks(), 2);
}

const char* const property_skin = R"(
version "Voxtrel_1.01"
layout 120 160
picture frame = "frame"
font big = "12 1 0 0 Arial Narrow"
form FormP {
    point Size = 100 100
    int Mode = 4
    picture Background = frame 1 2 9 8 3 3 6 5 stretch
    control Label {
        int Count = 7
        point Offset = -3 5
        string Text = Hello
        string Other = NotAKey
        color Ink = 1 2 3 4
        string Cursor = HAND
        string BadCursor = Hand
        picture Face = frame 0 0 10 10 2 2 8 8
        font Normal = big
    }
    control Icon : Auto.Picture {
    }
}
kind Auto.Frame {
    color Disabled = 128 128 128 255
    int Count = 9
}
)";

class TypedLookup : public ::testing::Test {
protected:
    void SetUp() override {
        device.make_bmp("frame.bmp", "-size 10x10 xc:'#336699'");
        std::ofstream(device.device().host("lang.lng")) << "Hello=Bonjour\nDefault=Translated\n";
        properties =
            std::make_unique<Properties>(install_skin(device, property_skin), Point{240, 320}, Point{240, 268});
        ASSERT_TRUE(properties->has_skin());
        ASSERT_EQ(properties->impl().scale(), 2);
    }
    DrawingDevice device;
    std::unique_ptr<Properties> properties;
};

TEST_F(TypedLookup, ScaledValuesComeFromTheSkinAndDefaultsStayAsGiven) {
    Properties& p = *properties;
    EXPECT_EQ(p.get_int(u"FormP", u"Label", u"Count", 0), 7);
    EXPECT_EQ(p.get_scaled_int(u"FormP", u"Label", u"Count", 0), 14);
    EXPECT_EQ(p.get_scaled_int(u"FormP", u"Label", u"Missing", 7), 7);
    EXPECT_EQ(p.get_point(u"FormP", u"Label", u"Offset", {}), (Point{-6, 10}));
    EXPECT_EQ(p.get_point(u"FormP", u"Label", u"Missing", {-3, 5}), (Point{-3, 5}));
    EXPECT_EQ(p.get_point(u"FormP", u"Label", u"Count", {1, 1}), (Point{1, 1})) << "another table";
    EXPECT_EQ(p.get_color(u"FormP", u"Label", u"Ink", {}), (skin::Color{1, 2, 3, 4}));
    EXPECT_EQ(p.get_color(u"FormP", u"Label", u"ink", {9, 9, 9, 9}), (skin::Color{9, 9, 9, 9})) << "case matters";
    EXPECT_EQ(p.get_form_int(u"FormP", u"Mode", 0), 4);
    EXPECT_EQ(p.get_form_point(u"FormP", u"Size", {}), (Point{200, 200}));
    EXPECT_EQ(p.get_int(u"", u"Auto.Frame", u"Count", 0), 9) << "an empty form name reads kinds";
    EXPECT_EQ(p.get_int(u"", u"", u"Count", 5), 5) << "no kind, no report";
}

TEST_F(TypedLookup, StringsPassThroughTheLanguage) {
    Properties& p = *properties;
    EXPECT_EQ(p.get_string(u"FormP", u"Label", u"Text", u""), u"Hello");
    EXPECT_FALSE(p.load_language(u"\\missing.lng"));
    EXPECT_TRUE(p.language_file().empty());
    ASSERT_TRUE(p.load_language(u"\\lang.lng"));
    EXPECT_EQ(p.language_file(), u"\\lang.lng");
    EXPECT_EQ(p.get_string(u"FormP", u"Label", u"Text", u""), u"Bonjour");
    EXPECT_EQ(p.get_string(u"FormP", u"Label", u"Other", u""), u"NotAKey");
    EXPECT_EQ(p.get_string(u"FormP", u"Label", u"Missing", u"Default"), u"Default") << "defaults are not translated";
    EXPECT_EQ(p.translate(u"Default"), u"Translated");
    EXPECT_EQ(p.translate(u"Absent"), u"Absent");
    EXPECT_EQ(p.translate_with_default(u"Absent", u"fallback"), u"fallback");
    EXPECT_FALSE(p.load_language(u"\\missing.lng"));
    EXPECT_EQ(p.translate(u"Hello"), u"Bonjour") << "a failed load keeps the language";
}

TEST_F(TypedLookup, CursorsPicturesAndFonts) {
    Properties& p = *properties;
    EXPECT_EQ(p.get_cursor(u"FormP", u"Label", u"Cursor", {}).handle(), ce::LoadCursorW(nullptr, ce::IDC_HAND));
    skin::CursorRep wait;
    wait.parse(u"WAIT");
    EXPECT_EQ(p.get_cursor(u"FormP", u"Label", u"BadCursor", wait), wait) << "an unknown name gives the default";

    const skin::PictureRef face = p.get_picture(u"FormP", u"Label", u"Face", {});
    ASSERT_NE(face.picture(), nullptr);
    EXPECT_EQ(face.picture(), p.impl().pictures()[0].picture());
    EXPECT_EQ(face.outer_min(), (Point{0, 0}));
    EXPECT_EQ(face.inner_min(), (Point{4, 4}));
    EXPECT_EQ(face.inner_max(), (Point{16, 16}));
    EXPECT_EQ(face.outer_max(), (Point{20, 20}));
    EXPECT_FALSE(face.stretch());
    const skin::PictureRef background = p.get_form_picture(u"FormP", u"Background", {});
    EXPECT_EQ(background.outer_min(), (Point{2, 4}));
    EXPECT_EQ(background.inner_max(), (Point{12, 10}));
    EXPECT_TRUE(background.stretch());
    EXPECT_EQ(p.get_picture(u"FormP", u"Label", u"Missing", {}).picture(), nullptr);

    const skin::FontRef big = p.get_font(u"FormP", u"Label", u"Normal", {});
    ASSERT_NE(big.rep(), nullptr);
    EXPECT_EQ(big.rep()->logfont().lfHeight, -32);
    EXPECT_EQ(big.rep()->logfont().lfWeight, ce::FW_BOLD);
    EXPECT_EQ(std::u16string(big.rep()->logfont().lfFaceName), u"Arial Narrow");
    EXPECT_EQ(p.get_font(u"FormP", u"Label", u"Missing", {}).rep(), nullptr);
}

TEST_F(TypedLookup, TheControlListInCreationOrder) {
    Properties& p = *properties;
    ASSERT_EQ(p.get_control_count(u"FormP"), 2);
    EXPECT_EQ(p.get_control_entry(u"FormP", 0), (skin::ControlEntry{u"Label", u""}));
    EXPECT_EQ(p.get_control_entry(u"FormP", 1), (skin::ControlEntry{u"Icon", u"Auto.Picture"}));
}

TEST_F(TypedLookup, NewSkinsAndLanguagesReloadTheForms) {
    int reloads = 0;
    skin::set_form_reloader([&](Properties& reloaded) {
        EXPECT_EQ(&reloaded, properties.get());
        ++reloads;
    });
    properties->load_language(u"\\lang.lng");
    EXPECT_EQ(reloads, 1);
    properties->load_language(u"\\missing.lng");
    EXPECT_EQ(reloads, 1);
    properties->load(DrawingDevice::base("test.skin"), {480, 640}, {480, 536});
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(properties->impl().scale(), 2);
    EXPECT_EQ(properties->translate(u"Hello"), u"Bonjour") << "the language stays with a new skin";
    skin::set_form_reloader(nullptr);
}

TEST_F(TypedLookup, PicturesOfAReplacedSkinLiveWhileReferenced) {
    const skin::PictureRef held = properties->get_picture(u"FormP", u"Label", u"Face", {});
    const skin::FontRef font = properties->get_font(u"FormP", u"Label", u"Normal", {});
    properties->load(u"\\Skin\\none.skin", {240, 320}, {240, 268});
    EXPECT_FALSE(properties->has_skin());
    ASSERT_NE(held.picture(), nullptr);
    EXPECT_TRUE(held.picture()->is_loaded());
    skin_testing::Offscreen screen(20, 20, 0);
    EXPECT_TRUE(held.draw(screen.canvas(), {0, 0}, {20, 20}));
    EXPECT_EQ(screen.pixel(10, 10), ce::RGB(0x33, 0x66, 0x99));
    EXPECT_NE(font.rep(), nullptr);
}

TEST(SkinPictures, APictureThatDoesNotLoadLeavesNoSkin) {
    for (const char* how : {"missing", "undecodable"}) {
        SCOPED_TRACE(how);
        DrawingDevice device;
        device.make_bmp("good.bmp", "-size 2x2 xc:red");
        if (std::string(how) == "undecodable")
            std::ofstream(device.picture_file("bad.bmp"), std::ios::binary) << "BM\x10\x00 not a bitmap";
        device.log_on();
        Properties p(install_skin(device, layouts({{240, 320}}) + R"(
            picture good = "good"
            picture bad = "bad"
            picture later = "good"
            font f = "10 0 0 0 Tahoma"
        )"),
                     {240, 320}, {240, 268});
        device.log_off();
        EXPECT_FALSE(p.has_skin());
        EXPECT_FALSE(p.check_version(u"", {240, 320}));
        EXPECT_EQ(p.impl().pictures().size(), 2u) << "later pictures are not loaded";
        EXPECT_TRUE(p.impl().fonts().empty());
        EXPECT_NE(device.log_text().find("PropertiesImpl::PropertiesImpl picture failed to load {bad}\n"),
                  std::string::npos)
            << device.log_text();
    }
}

TEST(SkinLog, LoadingLogsTheRecordSizes) {
    DrawingDevice device;
    device.log_on();
    { Properties p; }
    device.log_off();
    EXPECT_NE(device.log_text().find("sizeof(IntegerNode)=8\nIntegerNode::Size=8\nsizeof(PointNode)=6\n"
                                     "PointNode::Size=6\nsizeof(ColorNode)=6\nColorNode::Size=6\n"
                                     "sizeof(StringNode)=4\nStringNode::Size=4\nsizeof(PictureNode)=20\n"
                                     "PictureNode::Size=20\n"),
              std::string::npos)
        << device.log_text();
}

// The fatal reports, each checked by the line it leaves in the log.
class SkinFaults : public ::testing::Test {
protected:
    void SetUp() override {
        path = install_skin(device, std::string(variant_skin) + R"(
            form FormWithControl {
                control There {
                }
            }
            form FormNegativeWidth {
                point Size = -1 100
            }
            form FormNegativeHeight {
                point Size = 0 -1
            }
            kind Auto.Frame {
            }
        )");
        device.log_on();
    }
    void TearDown() override { device.log_off(); }
    bool logged(const std::string& line) const { return device.log_text().find(line) != std::string::npos; }

    DrawingDevice device;
    std::u16string path;
};

using SkinFaultsDeathTest = SkinFaults;

TEST_F(SkinFaultsDeathTest, LookupsWithoutSkin) {
    Properties none(u"\\Skin\\none.skin", {240, 320}, {240, 268});
    EXPECT_EXIT(none.get_int(u"FormA", u"B", u"C", 0), ::testing::ExitedWithCode(fatal_exit_status), "");
    EXPECT_TRUE(
        logged("Gluck: Skin file {\\Skin\\none.skin} was invalid, but no check_version performed @ "
               "report_no_skin\n"))
        << device.log_text();
}

TEST_F(SkinFaultsDeathTest, AMissingControlOrKind) {
    Properties p(path, {240, 320}, {240, 268});
    EXPECT_EQ(p.get_int(u"FormWithControl", u"There", u"X", 3), 3);
    EXPECT_EXIT(p.get_int(u"FormWithControl", u"Gone", u"X", 0), ::testing::ExitedWithCode(fatal_exit_status), "");
    EXPECT_TRUE(
        logged("Gluck: Skin file {\\Skin\\test.skin} form {FormWithControl} has no control {Gone} @ "
               "report_no_control\n"))
        << device.log_text();
    EXPECT_EXIT(p.get_int(u"", u"Auto.Gone", u"X", 0), ::testing::ExitedWithCode(fatal_exit_status), "");
    EXPECT_TRUE(logged("Gluck: Skin file {\\Skin\\test.skin} has no kind {Auto.Gone} @ report_no_kind\n"))
        << device.log_text();
    EXPECT_EXIT(p.get_int(u"FormNowhere", u"There", u"X", 0), ::testing::ExitedWithCode(fatal_exit_status), "");
    EXPECT_TRUE(logged("form {FormNowhere} has no control {There} @ report_no_control\n")) << device.log_text();
}

TEST_F(SkinFaultsDeathTest, NoVariantFitsTheWorkArea) {
    Properties p(path, {240, 320}, {240, 294});
    EXPECT_EXIT(p.get_form_int(u"FormMainT", u"Id", 0), ::testing::ExitedWithCode(fatal_exit_status), "");
    const std::string text = device.log_text();
    const auto start = text.find(
        "Gluck: Skin file {\\Skin\\test.skin} has no form {FormMainT} for "
        "workarea_size=240 294. list of all forms:\n");
    ASSERT_NE(start, std::string::npos) << text;
    const std::string list = text.substr(start);
    for (const char* line : {"+FormMainTall Size=240 320 Devices= good_for_device\n", "-FormMainWide\n", "-FormOther\n",
                             "-FormMainFull\n", "-FormWithControl\n", " @ report_no_form\n"})
        EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;
}

// The best size starts at 0 x 0: a variant whose Size has a negative
// coordinate fits every room but is never chosen, even alone.
TEST_F(SkinFaultsDeathTest, NoVariantWithANegativeSizeIsChosen) {
    for (const char16_t* form : {u"FormNegativeWidth", u"FormNegativeHeight"}) {
        Properties p(path, {240, 320}, {240, 294});
        EXPECT_EXIT(p.get_form_int(form, u"Id", 0), ::testing::ExitedWithCode(fatal_exit_status), "");
        const std::string name(form, form + std::char_traits<char16_t>::length(form));
        EXPECT_TRUE(logged("has no form {" + name + "} for workarea_size=240 294")) << device.log_text();
    }
}

TEST_F(SkinFaultsDeathTest, TwoVariantsThatDoNotFitAreBothListed) {
    Properties p(path, {240, 320}, {240, 294});
    EXPECT_EXIT(p.get_form_int(u"FormMainW", u"Id", 0), ::testing::ExitedWithCode(fatal_exit_status), "");
    EXPECT_TRUE(logged("+FormMainWide Size=320 240 Devices= good_for_device\n")) << device.log_text();
}

}  // namespace
