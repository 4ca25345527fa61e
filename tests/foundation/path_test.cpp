#include "foundation/path.h"

#include "foundation/file_stream.h"
#include "foundation/log.h"
#include "foundation/registry.h"
#include "platform/device/module_path.h"
#include "platform/device/special_folders.h"
#include "platform/kernel/host_text.h"
#include "tests/support/death_test_style.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <functional>

namespace {

struct ExpandCase {
    const char16_t* path;
    const char16_t* expanded;
};

void PrintTo(const ExpandCase& c, std::ostream* os) {
    *os << '"' << ce::to_host_text(c.path) << '"';
}

class ExpandPath : public testing::TestWithParam<ExpandCase> {};

// The test program runs from outside any device, so its module path is
// \Windows\foundation_tests.
TEST_P(ExpandPath, ReplacesOnePlaceholderAtTheStartAndWritesBackslashes) {
    EXPECT_EQ(get_expanded_path(GetParam().path), GetParam().expanded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandPath,
    testing::Values(
        ExpandCase{u"%app_path%/skins/default/default.skin", u"\\Windows\\skins\\default\\default.skin"},
        ExpandCase{u"%app_full_name%", u"\\Windows\\foundation_tests"},
        ExpandCase{u"%app_name%.txt", u"foundation_tests.txt"}, ExpandCase{u"%APP_PATH%/x", u"%APP_PATH%\\x"},
        ExpandCase{u"a/%app_path%", u"a\\%app_path%"}, ExpandCase{u"/Temp/", u"\\Temp\\"},
        ExpandCase{u"%my_documents%/My Voxtrel", u"\\My Documents\\My Voxtrel"}, ExpandCase{u"%windows%", u"\\Windows"},
        ExpandCase{u"%startup%/Voxtrel Auto.lnk", u"\\Windows\\StartUp\\Voxtrel Auto.lnk"},
        ExpandCase{u"%favorites%", u"\\Windows\\Favorites"},
        ExpandCase{u"%programs%", u"\\Windows\\Start Menu\\Programs"},
        ExpandCase{u"%start_menu%", u"\\Windows\\Start Menu"}, ExpandCase{u"%appdata%/x", u"\\Application Data\\x"},
        ExpandCase{u"%program_files%/Voxtrel", u"\\Program Files\\Voxtrel"},
        ExpandCase{u"%my_documents%%windows%", u"\\My Documents%windows%"}, ExpandCase{u"", u""}));

// The module path is computed once per process, so each of these runs in a
// fresh child process.
class ModulePathDeathTest : public testing::Test {
protected:
    testing_support::ScopedDeathTestStyle style_{"threadsafe"};
};

TEST_F(ModulePathDeathTest, PlaceholdersFollowTheRunningProgram) {
    auto child = [] {
        ce::set_module_path_for_testing(u"\\Program Files\\Voxtrel\\VoxtrelCommands.exe");
        bool ok = get_expanded_path(u"%app_name%.txt") == u"VoxtrelCommands.exe.txt" &&
                  get_expanded_path(u"%app_path%/Voxtrel.exe") == u"\\Program Files\\Voxtrel\\Voxtrel.exe";
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

TEST(ModulePathFatalDeathTest, ModulePathFillingTheBufferIsFatalAndLogged) {
    // Forked without a new start, so the child writes the log of this device.
    testing_support::ScopedDeathTestStyle style("fast");
    testing_support::TempDevice device;
    ce::create_device_folders();
    get_expanded_path(u"");  // fixes this process's module parts (and the log's name) before the fork
    ASSERT_TRUE(write_registry_dword(u"HKEY_CURRENT_USER\\Software\\QUARN", u"Log", 1));
    auto child = [](std::size_t length) {
        std::u16string path = u"\\Program Files\\";
        path.append(length - path.size() - 12, u'd');
        path += u"\\Voxtrel.exe";
        ce::set_module_path_for_testing(path);
        bool ok = get_app_path() == path;
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(child(1023), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(child(1024), testing::ExitedWithCode(fatal_exit_status), "");

    FileStream log(log_file_path(), FileStream::mode_read);
    EXPECT_EQ(read_text(log), u"Gluck: path is more then MAX_PATH long @ get_app_path()\n");
    write_registry_dword(u"HKEY_CURRENT_USER\\Software\\QUARN", u"Log", 0);
}

struct PartCase {
    const char* routine;
    std::function<std::u16string(const std::u16string&)> apply;
    const char16_t* path;
    const char16_t* result;
};

TEST(PathParts, SeparatorsAreBothSlashes) {
    const PartCase rows[] = {
        {"extension_part", extension_part, u"\\a\\b.mp3", u"mp3"},
        {"extension_part", extension_part, u"\\a.b\\c", u""},
        {"extension_part", extension_part, u"/a.b/c.d.wav", u"wav"},
        {"extension_part", extension_part, u"x.", u""},
        {"remove_extension", remove_extension, u"\\a.b\\c", u"\\a.b\\c"},
        {"remove_extension", remove_extension, u"\\a\\b.mp3", u"\\a\\b"},
        {"directory_part", directory_part, u"x.mp3", u""},
        {"directory_part", directory_part, u"\\a/b\\c.mp3", u"\\a/b\\"},
        {"file_name_part", file_name_part, u"x.mp3", u"x.mp3"},
        {"file_name_part", file_name_part, u"\\a/c.mp3", u"c.mp3"},
        {"file_name_part", file_name_part, u"\\a\\", u""},
        {"file_title", file_title, u"\\a\\c.d.mp3", u"c.d"},
        {"strip_trailing_separator", strip_trailing_separator, u"\\a\\\\", u"\\a\\"},
        {"strip_trailing_separator", strip_trailing_separator, u"/", u""},
        {"parent_directory", parent_directory, u"\\a\\b\\", u"\\a\\"},
        {"parent_directory", parent_directory, u"\\a\\b", u"\\a\\"},
        {"parent_directory", parent_directory, u"\\a", u"\\"},
        {"parent_directory", parent_directory, u"\\", u""},
        {"sanitize_file_name", sanitize_file_name, u"a\"<>:/\\|?*b.mp3", u"a         b.mp3"},
    };
    for (const PartCase& row : rows)
        EXPECT_EQ(row.apply(row.path), row.result) << row.routine << " of path #" << (&row - rows);
    EXPECT_EQ(extension_dot_position(u"\\a.b\\c"), -1);
    EXPECT_EQ(extension_dot_position(u"a.b"), 1);
    EXPECT_EQ(change_extension(u"\\r\\x.wav", u"mp3"), u"\\r\\x.mp3");
    EXPECT_EQ(change_extension(u"\\r.d\\x", u"mp3"), u"\\r.d\\x.mp3");
}

TEST(PathParts, JoinAndStripPrefix) {
    EXPECT_EQ(join_path(u"\\folder\\", u"x.mp3"), u"\\folder\\x.mp3");
    EXPECT_EQ(join_path(u"\\folder", u"x.mp3"), u"\\folder\\x.mp3");
    EXPECT_EQ(join_path(u"", u"x.mp3"), u"x.mp3");
    std::u16string rest = u"untouched";
    EXPECT_TRUE(strip_prefix(u"Language#english", u"Language#", &rest));
    EXPECT_EQ(rest, u"english");
    EXPECT_FALSE(strip_prefix(u"language#english", u"Language#", &rest));
    EXPECT_FALSE(strip_prefix(u"Lang", u"Language#", &rest));
    EXPECT_EQ(rest, u"english");
}

TEST(PathCompare, NormalizedEquality) {
    EXPECT_TRUE(paths_equal(u"\\My Documents\\", u"%my_documents%"));
    EXPECT_TRUE(paths_equal(u"/my documents/A.MP3", u"\\My Documents\\a.mp3"));
    EXPECT_FALSE(paths_equal(u"\\My Documents\\a", u"\\My Documents\\b"));
    EXPECT_EQ(normalize_path(u"%program_files%/Voxtrel/"), u"\\program files\\voxtrel");
}

TEST(PathCompare, PrefixEndsAtASeparator) {
    const struct {
        const char16_t* prefix;
        const char16_t* path;
        bool inside;
    } rows[] = {
        {u"\\Program Files\\Voxtrel", u"\\Program Files\\Voxtrel\\VoxtrelCommands.exe", true},
        {u"\\Program Files\\Voxtrel", u"\\Program Files\\VoxtrelOld\\VoxtrelCommands.exe", false},
        {u"\\Storage Card", u"\\Storage Card2\\x", false},
        {u"\\Storage Card", u"\\storage card\\x", true},
        {u"\\Storage Card", u"\\Storage Card", true},
        {u"\\Storage Card\\", u"\\Storage Card\\x", true},
        {u"\\Storage Card", u"/Storage Card/", true},
        {u"\\Storage Card\\x", u"\\Storage Card", false},
        {u"\\", u"\\My Documents", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(path_starts_with(row.prefix, row.path), row.inside) << "row #" << (&row - rows);
}

TEST(Language, TableByPrimaryIdentifier) {
    const struct {
        int id;
        const char16_t* name;
        const char16_t* code;
    } rows[] = {
        {0x0409, u"ENGLISH", u"EN"}, {0x0809, u"ENGLISH", u"EN"}, {0x0407, u"GERMAN", u"DE"},
        {0x0426, u"LATVIAN", u""},   {0x0445, u"BENGALI", u""},   {0x0417, u"", u""},
        {0x0462, u"", u""},          {0x0000, u"", u""},          {0x0461, u"NEPALI", u"NE"},
        {0x0419, u"RUSSIAN", u"RU"}, {0x0459, u"SINDHI", u"SD"},  {0x0460, u"KASHMIRI", u"KS"},
    };
    for (const auto& row : rows) {
        std::u16string code = u"old";
        EXPECT_EQ(language_of_identifier(row.id, &code), row.name) << std::hex << row.id;
        EXPECT_EQ(code, row.code) << std::hex << row.id;
    }
}

TEST(Language, ReadsTheDeviceLanguage) {
    ce::DeviceProfile profile = ce::default_device_profile();
    profile.set("language_id", "0x0407");
    testing_support::TempDevice device(profile);
    std::u16string code;
    EXPECT_EQ(get_user_language(&code), u"GERMAN");
    EXPECT_EQ(code, u"DE");
}

}  // namespace
