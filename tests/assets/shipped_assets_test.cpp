// What the build ships beside the programs, read back as the program and
// devicectl read it: both language files hold the same keys and every key
// the recorder and its framework ask for; every listed picture exists at
// both scales with its mask; the sounds are short PCM beeps; the help pages
// are there; devicectl install puts all of it into the program folder.
#include "foundation/text_map.h"
#include "platform/gdi/image_decoder.h"
#include "tests/support/devicectl.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const fs::path bin_dir = VOXTREL_BIN_DIR;
const fs::path source_dir = VOXTREL_SOURCE_DIR;

// Every key the recorder, its forms, its setup hooks and the skin framework
// look up.
const char* const required_keys[] = {
    // titles
    "skin_ProgramName",
    "skin_QuickRecordLnk",
    "FormMain_caption",
    "FormButtons_caption",
    "FormProperties_caption",
    "FormAbout_caption",
    "MessageOk_caption",
    "MessageYesNo_caption",
    // soft keys
    "Menu",
    "Record",
    "Pause",
    "Resume",
    "Stop",
    "Ok",
    "Cancel",
    "menuSoftButtonOk",
    "menuSoftButtonMenu",
    // recording
    "Record_prefix",
    "Boost_off",
    "Boost_on1",
    "Boost_on2",
    "Boost_on3",
    "Sorry_no_memory",
    "Sorry_too_slow_device",
    "Card_problem",
    // main menu
    "Menu_RefreshList",
    "Menu_SelectAll",
    "Menu_ScreenOff",
    "Menu_ScreenOff_never",
    "Menu_ScreenOff_10sec",
    "Menu_ScreenOff_30sec",
    "Menu_ScreenOff_1min",
    "Menu_ScreenOff_2min",
    "Menu_Recording",
    "Menu_AutoRecord",
    "Menu_Speaker",
    "Menu_RecordingFormat",
    "Menu_MP3_low",
    "Menu_MP3_middle",
    "Menu_MP3_high",
    "Menu_WAV_low",
    "Menu_WAV_middle",
    "Menu_WAV_high",
    "Menu_Store",
    "Menu_Buttons",
    "Menu_MainMemory",
    "Help",
    "Help_link",
    "About",
    "Exit",
    "Language",
    // context menu and the rename field's menu
    "Menu_Play",
    "Menu_Append",
    "Menu_Rename",
    "Menu_Send",
    "Menu_Properties",
    "Menu_Location",
    "Menu_Delete",
    "menuCut",
    "menuCopy",
    "menuPaste",
    "menuDelete",
    "menuSelectAll",
    // file operations
    "Rename",
    "Empty_name",
    "Too_long_name",
    "Bad_name",
    "Sorry_file_exists",
    "Sorry_cannot_rename",
    "Change_location",
    "Change_locations",
    "Confirm_change_location",
    "Confirm_change_locations",
    "Sorry_cannot_move",
    "Sorry_cannot_move_files",
    "Delete_file",
    "Delete_files",
    "Confirm_deleting",
    "Confirm_deleting_selected",
    "Delete_failed",
    // About
    "LOGO_URL",
    "QUARN_URL",
};

const char* const languages[] = {"English", "German"};

std::set<std::u16string> keys_of(const TextMap& map) {
    std::set<std::u16string> keys;
    for (const auto& [key, value] : map.entries()) keys.insert(key);
    return keys;
}

std::u16string u16(const char* ascii) {
    return std::u16string(ascii, ascii + std::strlen(ascii));
}

std::string narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

TextMap language(const char* name) {
    const fs::path path = bin_dir / (std::string(name) + ".lng");
    EXPECT_TRUE(fs::is_regular_file(path)) << path;
    // Read on the host: TextMap's own files are device paths.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_TRUE(bytes.starts_with("\xFF\xFE")) << path << ": UTF-16LE, so every character reads as written";
    std::u16string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(char16_t(std::uint8_t(bytes[i]) | (std::uint8_t(bytes[i + 1]) << 8)));
    TextMap map;
    map.parse_text(text);
    return map;
}

class ShippedLanguage : public testing::TestWithParam<const char*> {};

TEST_P(ShippedLanguage, HoldsEveryKeyTheProgramAsksForWithAText) {
    const TextMap map = language(GetParam());
    for (const char* key : required_keys) {
        std::u16string value;
        EXPECT_TRUE(map.lookup(u16(key), value)) << key;
        EXPECT_FALSE(value.empty()) << key;
    }
}

TEST_P(ShippedLanguage, NamesAHelpPageOfTheProgramFolderThatShips) {
    const std::u16string link = language(GetParam()).get(u"Help_link", u"");
    ASSERT_FALSE(link.empty());
    EXPECT_EQ(link.find_first_of(u"\\/:"), std::u16string::npos) << "a plain file name";
    EXPECT_EQ(link.find(u".."), std::u16string::npos);
    EXPECT_TRUE(fs::is_regular_file(bin_dir / narrow(link))) << narrow(link);
}

TEST_P(ShippedLanguage, WebLinksAreAddresses) {
    const TextMap map = language(GetParam());
    for (const char16_t* key : {u"LOGO_URL", u"QUARN_URL"})
        EXPECT_EQ(map.get(key, u"").rfind(u"https://", 0), 0u) << narrow(key);
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedLanguage, testing::ValuesIn(languages),
                         [](const auto& param_info) { return std::string(param_info.param); });

TEST(ShippedLanguages, HoldTheSameKeysAndAreTranslated) {
    const TextMap english = language("English");
    const TextMap german = language("German");
    EXPECT_EQ(keys_of(english), keys_of(german));
    // A German file that is a copy of the English one is no translation.
    for (const char16_t* key : {u"Menu_RefreshList", u"Record", u"Confirm_deleting", u"Menu_ScreenOff_never"})
        EXPECT_NE(english.get(key, u""), german.get(key, u"")) << narrow(key);
    EXPECT_EQ(german.get(u"Menu_Delete", u""), u"Löschen") << "umlauts survive";
}

// pictures.txt's lines: name, transparency, places.
struct ListedPicture {
    std::string name, transparency;
    std::vector<std::string> places;
};

std::vector<ListedPicture> listed_pictures() {
    std::ifstream in(source_dir / "assets/pictures/pictures.txt");
    std::vector<ListedPicture> out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        ListedPicture p;
        words >> p.name >> p.transparency;
        for (std::string place; words >> place;) p.places.push_back(place);
        out.push_back(p);
    }
    return out;
}

std::optional<ce::gdi::DecodedImage> read_picture(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> data(std::istreambuf_iterator<char>(in), {});
    return ce::gdi::decode_bmp(data, nullptr);
}

TEST(ShippedPictures, EachHasBothScalesWithItsMaskInEveryPlace) {
    const auto pictures = listed_pictures();
    ASSERT_FALSE(pictures.empty());
    for (const auto& p : pictures) {
        ASSERT_FALSE(p.places.empty()) << p.name;
        for (const auto& place : p.places) {
            const fs::path dir = place == "program" ? bin_dir : bin_dir / "skins" / place;
            const auto one = read_picture(dir / (p.name + ".bmp"));
            ASSERT_TRUE(one) << place << "/" << p.name;
            const char* mask = p.transparency == "alpha" ? "_8.bmp" : p.transparency == "mask" ? "_1.bmp" : nullptr;
            if (place == "program") {
                EXPECT_FALSE(fs::exists(dir / (p.name + "_x2.bmp"))) << "the launcher draws its picture as it is";
                EXPECT_FALSE(mask) << p.name << ": the launcher draws no mask";
                continue;
            }
            const auto two = read_picture(dir / (p.name + "_x2.bmp"));
            ASSERT_TRUE(two) << place << "/" << p.name << "_x2";
            EXPECT_EQ(two->width, 2 * one->width) << p.name;
            EXPECT_EQ(two->height, 2 * one->height) << p.name;
            if (!mask) continue;
            for (const std::string& base : {p.name, p.name + "_x2"}) {
                const auto m = read_picture(dir / (base + mask));
                ASSERT_TRUE(m) << place << "/" << base << mask;
                const auto& image = base == p.name ? *one : *two;
                EXPECT_EQ(m->width, image.width) << base;
                EXPECT_EQ(m->height, image.height) << base;
                bool some_clear = false, some_solid = false;
                for (std::uint32_t px : m->pixels) {
                    some_clear |= (px & 0xFF) < 0xFF;
                    some_solid |= (px & 0xFF) == 0xFF;
                }
                EXPECT_TRUE(some_solid) << base << ": nothing would show";
                EXPECT_TRUE(some_clear) << base << ": a mask that hides nothing belongs to an opaque picture";
            }
        }
    }
}

// A tap hits a button only where its picture shows (the mask). The middle
// half of every state's cell must show, or a finger on the button's middle
// misses it.
TEST(ShippedPictures, ButtonsAreSolidAcrossTheMiddleOfEveryCell) {
    const struct {
        const char* name;
        int cells;  // states side by side
    } buttons[] = {{"spin_left", 4}, {"spin_right", 4},    {"btn_play", 4},        {"btn_pause", 4},
                   {"btn_stop", 4},  {"btn_seek_back", 4}, {"btn_seek_forward", 4}};
    for (const auto& b : buttons) {
        for (const std::string& base : {std::string(b.name), std::string(b.name) + "_x2"}) {
            const auto m = read_picture(bin_dir / "skins/default" / (base + "_8.bmp"));
            ASSERT_TRUE(m) << base;
            const int cell_w = m->width / b.cells, h = m->height;
            for (int cell = 0; cell < b.cells; ++cell) {
                int solid = 0, all = 0;
                for (int y = h / 4; y < h - h / 4; ++y)
                    for (int x = cell * cell_w + cell_w / 4; x < (cell + 1) * cell_w - cell_w / 4; ++x, ++all)
                        solid += (m->pixels[std::size_t(y) * m->width + x] & 0xFF) >= 0x80;
                EXPECT_EQ(solid, all) << base << " cell " << cell;
            }
        }
    }
}

TEST(ShippedPictures, SplashFitsTheSmallestScreen) {
    const auto splash = read_picture(bin_dir / "splash.bmp");
    ASSERT_TRUE(splash);
    EXPECT_LE(splash->width, 176);
    EXPECT_LE(splash->height, 220);
    EXPECT_GE(splash->width, 120);
}

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ShippedSounds, AreShortMonoPcmBeeps) {
    for (const char* name : {"Voicbeep.wav", "RecEnd.wav"}) {
        const auto wav = read_bytes(bin_dir / name);
        ASSERT_GE(wav.size(), 44u) << name;
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF") << name;
        EXPECT_EQ(wav[20], 1) << name << ": PCM";
        EXPECT_EQ(wav[22], 1) << name << ": mono";
        const std::uint32_t rate = wav[24] | (wav[25] << 8) | (wav[26] << 16);
        const double seconds = double(wav.size() - 44) / 2 / rate;
        EXPECT_GT(seconds, 0.1) << name;
        EXPECT_LT(seconds, 0.6) << name << ": a beep, not a tune";
    }
}

TEST(Install, PutsLanguagesSoundsHelpSplashAndPicturesIntoTheProgramFolder) {
    testing_support::TempDevice device;
    ASSERT_EQ(testing_support::devicectl("init").status, 0);
    const auto result = testing_support::devicectl("install " + bin_dir.string());
    ASSERT_EQ(result.status, 0) << result.out;
    const fs::path folder = device.host("Program Files/Voxtrel");
    for (const char* file :
         {"English.lng", "German.lng", "Voicbeep.wav", "RecEnd.wav", "splash.bmp", "Voxtrel_help.htm",
          "Voxtrel_hilfe.htm", "skins/default/rec_big.bmp", "skins/default/rec_big_x2_8.bmp",
          "skins/settings/check_8.bmp", "skins/settings/msg_frame.bmp", "skins/settings/btn_primary_x2.bmp"})
        EXPECT_TRUE(fs::is_regular_file(folder / file)) << file;
    EXPECT_EQ(read_bytes(folder / "German.lng"), read_bytes(bin_dir / "German.lng"));
}

}  // namespace
