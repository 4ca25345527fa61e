// Shell shortcut files and file information, as the hardware keys and the
// setup hooks use them.
#include "platform/shell/shortcut.h"
#include "platform/system/last_error.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace ce;

std::string contents(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Shortcut, HoldsTheLengthAHashAndTheTarget) {
    testing_support::TempDevice device;
    std::filesystem::create_directories(device.host("Windows"));
    const std::u16string target = u"\"\\Program Files\\Voxtrel\\VoxtrelCommands.exe\" record";
    ASSERT_TRUE(SHCreateShortcut(u"\\windows\\Long_HOME.lnk", target.c_str()));
    EXPECT_EQ(contents(device.host("Windows/Long_HOME.lnk")),
              "51#\"\\Program Files\\Voxtrel\\VoxtrelCommands.exe\" record");
    EXPECT_EQ(shell::read_shortcut_target(u"\\Windows\\LONG_HOME.LNK"), target);
    SetLastError(0);
    EXPECT_FALSE(SHCreateShortcut(u"\\Windows\\Long_HOME.lnk", u"other")) << "an existing file stays";
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(SHCreateShortcut(u"\\No Such Folder\\x.lnk", u"x"));
    EXPECT_FALSE(SHCreateShortcut(u"\\Windows\\wide.lnk", u"\u4e2d"));
}

struct ReadCase {
    const char* name;
    const char* file;
    std::optional<std::u16string> target;
};

class ShortcutRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ShortcutRead, TakesAsManyCharactersAsTheLengthSays) {
    testing_support::TempDevice device;
    std::filesystem::create_directories(device.host("Windows"));
    std::ofstream(device.host("Windows/k.lnk"), std::ios::binary) << GetParam().file;
    EXPECT_EQ(shell::read_shortcut_target(u"\\Windows\\k.lnk"), GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortcutRead,
    ::testing::Values(ReadCase{"shorter_length", "12#\\Windows\\abcdefghij.exe", u"\\Windows\\abc"},
                      ReadCase{"longer_length", "99#abc", u"abc"}, ReadCase{"no_hash", "abc", std::nullopt},
                      ReadCase{"no_number", "#abc", std::nullopt}, ReadCase{"not_a_number", "1x#abc", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace

#include "platform/shell/file_info.h"

namespace {

TEST(FileInfo, ProgramsKeepTheirIconAndOtherFilesGetTheGenericOne) {
    using namespace ce;
    testing_support::TempDevice device;
    std::filesystem::create_directories(device.host("Program Files/Voxtrel"));
    std::ofstream(device.host("Program Files/Voxtrel/Voxtrel.exe")) << "";
    std::ofstream(device.host("Program Files/Voxtrel/VoxtrelCommands.exe")) << "";
    std::ofstream(device.host("Program Files/Voxtrel/readme.txt")) << "";
    constexpr UINT flags = SHGFI_SYSICONINDEX | SHGFI_ICON | SHGFI_SMALLICON;
    auto index = [&](const char16_t* path) {
        SHFILEINFO info{};
        return SHGetFileInfo(path, 0, &info, sizeof info, flags) ? info.iIcon : -1;
    };
    const int main_icon = index(u"\\Program Files\\Voxtrel\\Voxtrel.exe");
    EXPECT_GT(main_icon, shell_document_icon_index);
    EXPECT_EQ(index(u"\\PROGRAM FILES\\voxtrel\\voxtrel.EXE"), main_icon);
    EXPECT_EQ(index(u"\\Program Files\\Voxtrel\\readme.txt"), shell_document_icon_index);
    EXPECT_EQ(index(u"\\Program Files\\Voxtrel"), shell_folder_icon_index);
    EXPECT_EQ(index(u"\\Program Files\\Voxtrel\\Voxtrel.exe,0"), -1) << "an icon source is not a file";
    SHFILEINFO info{};
    ASSERT_NE(SHGetFileInfo(u"\\Program Files\\Voxtrel\\VoxtrelCommands.exe", 0, &info, sizeof info, flags), 0u);
    EXPECT_EQ(shell::icon_index_of(info.hIcon), info.iIcon);
}

}  // namespace
