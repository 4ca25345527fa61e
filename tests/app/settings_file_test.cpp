// The settings file: what is written byte for byte, what any hand-edited
// file reads as, and that a save never leaves a broken file behind.
#include "app/settings_file.h"
#include "tests/app/support/document_fixture.h"

#include "foundation/path.h"

#include <clocale>

namespace {

using namespace app_testing;
namespace fs = std::filesystem;

std::string utf16le(const std::string& ascii) {
    std::string out("\xFF\xFE", 2);
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(device_.host("Windows"));  // the program's folder
        app_ = std::make_unique<Application>(nullptr, u"SettingsTest");
        document_ = std::make_unique<Document>();
    }
    void TearDown() override {
        document_.reset();
        app_.reset();
    }
    fs::path file() const { return host_of(device_, settings_path()); }

    testing_support::TempDevice device_{document_profile()};
    std::unique_ptr<Application> app_;
    std::unique_ptr<Document> document_;
};

TEST_F(Settings, SavedFileIsUtf16LinesInTableOrder) {
    document_->speaker = true;
    document_->screen_off = 2;
    document_->format = 4;
    document_->set_boost(3);
    document_->player.set_volume(0.5);
    document_->level_meter.set_threshold(0.25);
    document_->store_path = u"\\Big Card\\My Documents\\My Voxtrel";
    document_->save_settings();
    EXPECT_EQ(read_all(file()), utf16le("AutoRecord false\nSpeaker true\nScreenOff 2\nFormat 4\nBoost 3\n"
                                        "Volume 0.500000\nVasLevel 0.250000\n"
                                        "StorePath \\Big Card\\My Documents\\My Voxtrel\n"));
    const std::string first = read_all(file());
    document_->save_settings();
    EXPECT_EQ(read_all(file()), first) << "saving twice gives the same file";
    EXPECT_FALSE(fs::exists(host_of(device_, SettingsFile::temporary_path(settings_path()))));
}

TEST_F(Settings, LoadReadsWhatSaveWrote) {
    document_->speaker = true;
    document_->screen_off = 4;
    document_->format = 0;
    document_->set_boost(2);
    document_->player.set_volume(0.75);
    document_->level_meter.set_threshold(0.1);
    document_->store_path = u"\\Elsewhere";
    document_->save_settings();
    document_.reset();
    document_ = std::make_unique<Document>();
    document_->load_settings();
    EXPECT_TRUE(document_->speaker);
    EXPECT_EQ(document_->screen_off, 4u);
    EXPECT_EQ(document_->format, 0u);
    EXPECT_EQ(document_->boost, 2u);
    EXPECT_EQ(document_->boost_filter.factor(), 4);
    EXPECT_DOUBLE_EQ(document_->player.volume(), 0.75);
    EXPECT_DOUBLE_EQ(document_->level_meter.threshold(), 0.1);
    EXPECT_EQ(narrow(document_->store_path), "\\Elsewhere");
}

struct HandEdited {
    const char* name;
    std::string text;  // the file as a person might have left it
    bool speaker;
    unsigned format;
    unsigned boost;
    int boost_factor;
    double volume;
    const char* store_path;
};

class SettingsRead : public Settings, public ::testing::WithParamInterface<HandEdited> {};

TEST_P(SettingsRead, TakesWhatParsesAndDefaultsTheRest) {
    const HandEdited& c = GetParam();
    write_bytes(file(), c.text);
    document_->load_settings();
    EXPECT_EQ(document_->speaker, c.speaker);
    EXPECT_EQ(document_->format, c.format);
    EXPECT_EQ(document_->boost, c.boost);
    EXPECT_EQ(document_->boost_filter.factor(), c.boost_factor);
    EXPECT_DOUBLE_EQ(document_->player.volume(), c.volume);
    EXPECT_EQ(narrow(document_->store_path), c.store_path);
    EXPECT_FALSE(document_->auto_record);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsRead,
    ::testing::Values(
        HandEdited{"FormatAlone", utf16le("Format 3\n"), false, 3, 0, 1, 1.0, "\\My Documents\\My Voxtrel"},
        HandEdited{"EqualsOtherOrderCrLf", utf16le("Boost=1\r\nSpeaker=TRUE\r\nFormat\t5\r\nStorePath=\\S\r\n"), true,
                   5, 1, 2, 1.0, "\\S"},
        HandEdited{"NoBooleanNoNumber", utf16le("Speaker yes\nAutoRecord yes\nFormat x\nVolume loud\n"), false, 1, 0, 1,
                   1.0, "\\My Documents\\My Voxtrel"},
        HandEdited{"OutOfRangeKeptAsRead", utf16le("Format 9\nBoost 7\nVolume 0.5\n"), false, 9, 7, 1, 0.5,
                   "\\My Documents\\My Voxtrel"},
        HandEdited{"Missing", "", false, 1, 0, 1, 1.0, "\\My Documents\\My Voxtrel"},
        HandEdited{"NarrowFile", "Speaker 1\nVolume 0.25\n", true, 1, 0, 1, 0.25, "\\My Documents\\My Voxtrel"}),
    [](const ::testing::TestParamInfo<HandEdited>& param_info) { return param_info.param.name; });

TEST_F(Settings, ASaveThatDoesNotFinishLeavesTheOldFileWhole) {
    document_->format = 3;
    document_->save_settings();
    const std::string before = read_all(file());
    {
        SettingsFile store(settings_path());
        store.write_bool(u"AutoRecord", true);
        store.write_unsigned(u"Format", 5);
        // Until the store has finished, a crash here must find the old file
        // as it was, not an emptied or half-written one.
        EXPECT_EQ(read_all(file()), before);
    }
    EXPECT_EQ(read_all(file()), utf16le("AutoRecord true\nFormat 5\n"));
}

TEST_F(Settings, AStoreThatOnlyReadsNeverTouchesTheFile) {
    write_bytes(file(), utf16le("Format 2\n"));
    {
        SettingsFile store(settings_path());
        EXPECT_EQ(store.read_unsigned(u"Format", 1), 2u);
        EXPECT_EQ(narrow(store.read_string(u"Missing", u"dflt")), "dflt");
    }
    EXPECT_EQ(read_all(file()), utf16le("Format 2\n"));
}

TEST_F(Settings, EmptyValuesAreNotWritten) {
    document_->store_path = u"";
    document_->save_settings();
    EXPECT_EQ(read_all(file()).find(utf16le("StorePath").substr(2)), std::string::npos);
    document_->load_settings();
    EXPECT_EQ(narrow(document_->store_path), "\\My Documents\\My Voxtrel");
}

// Under a locale whose decimal mark is a comma, numbers still use the point
// in both directions.
TEST_F(Settings, NumbersIgnoreTheProcessLocale) {
    const char* comma_locale = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma_locale = name;
            break;
        }
    if (!comma_locale) GTEST_SKIP() << "no locale with a decimal comma is installed";
    document_->player.set_volume(0.5);
    document_->save_settings();
    document_->player.set_volume(1.0);
    document_->load_settings();
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_NE(read_all(file()).find(utf16le("Volume 0.500000").substr(2)), std::string::npos);
    EXPECT_DOUBLE_EQ(document_->player.volume(), 0.5);
}

TEST(SettingsNumbers, SixDecimalsWithAPoint) {
    struct Row {
        double value;
        const char* text;
    } rows[] = {{1.0, "1.000000"}, {0.5, "0.500000"}, {0.0, "0.000000"}, {0.1234567, "0.123457"}, {-2.5, "-2.500000"}};
    for (const Row& r : rows) EXPECT_EQ(narrow(fixed_six_decimals(r.value)), r.text);
}

}  // namespace
