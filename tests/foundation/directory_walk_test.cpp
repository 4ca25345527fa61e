#include "foundation/directory_walk.h"
#include "foundation/log.h"
#include "foundation/registry.h"
#include "platform/device/special_folders.h"
#include "tests/support/device_log.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

// Records every call as "F path" or "D path"; answers false for one path.
struct Recorder : DirectoryWalkCallback {
    std::vector<std::string> calls;
    std::u16string refuse;
    bool note(char kind, const std::u16string& path) {
        std::string narrow(path.begin(), path.end());
        calls.push_back(std::string(1, kind) + " " + narrow);
        return path != refuse;
    }
    bool on_file(const std::u16string& p) override { return note('F', p); }
    bool on_directory(const std::u16string& p) override { return note('D', p); }
};

class Walk : public ::testing::Test {
protected:
    testing_support::TempDevice device;
    void SetUp() override {
        for (const char* f : {"Rec/b.wav", "Rec/a.mp3", "Rec/sub1/c.mp3", "Rec/sub2/d.mp3", "Rec/sub2/deeper/e.mp3"}) {
            fs::create_directories(device.host(f).parent_path());
            std::ofstream(device.host(f)) << "x";
        }
    }
};

struct WalkCase {
    const char* name;
    const char16_t* folder;
    const char16_t* file_pattern;
    bool recurse;
    const char16_t* refuse;
    std::vector<std::string> calls;
};

class WalkCases : public Walk, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkCases, ReportsInOrder) {
    const auto& c = GetParam();
    Recorder r;
    r.refuse = c.refuse;
    EXPECT_TRUE(walk_directory(r, c.folder, c.file_pattern, u"*", c.recurse));
    EXPECT_EQ(r.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, WalkCases,
    ::testing::Values(
        WalkCase{"files_before_folders_depth_first",
                 u"\\Rec",
                 u"*",
                 true,
                 u"",
                 {"F \\Rec\\a.mp3", "F \\Rec\\b.wav", "D \\Rec\\sub1", "F \\Rec\\sub1\\c.mp3", "D \\Rec\\sub2",
                  "F \\Rec\\sub2\\d.mp3", "D \\Rec\\sub2\\deeper", "F \\Rec\\sub2\\deeper\\e.mp3"}},
        WalkCase{"without_recursion_folders_are_not_entered",
                 u"/Rec/",
                 u"*.mp3",
                 false,
                 u"",
                 {"F /Rec\\a.mp3", "D /Rec\\sub1", "D /Rec\\sub2"}},
        WalkCase{"a_refusal_ends_only_that_folder",
                 u"\\Rec",
                 u"*.mp3",
                 true,
                 u"\\Rec\\sub2\\d.mp3",
                 {"F \\Rec\\a.mp3", "D \\Rec\\sub1", "F \\Rec\\sub1\\c.mp3", "D \\Rec\\sub2", "F \\Rec\\sub2\\d.mp3"}},
        WalkCase{"a_refused_folder_ends_its_parent",
                 u"\\Rec",
                 u"*.wav",
                 true,
                 u"\\Rec\\sub1",
                 {"F \\Rec\\b.wav", "D \\Rec\\sub1"}},
        WalkCase{"missing_folder_reports_nothing", u"\\Nowhere", u"*", true, u"", {}},
        WalkCase{"empty_folder_means_the_pattern_alone", u"", u"\\Rec\\sub1\\*.mp3", false, u"", {"F c.mp3", "D Rec"}}),
    [](const auto& row) { return std::string(row.param.name); });

// Folder links on the host ("loop -> ." inside the tree, a second name for a
// sibling) are neither reported nor entered, whether the walk recurses itself
// or its caller recurses from on_directory; a link to a file is a file.
TEST_F(Walk, NeverFollowsAFolderLink) {
    fs::create_directory_symlink(".", device.host("Rec/sub1/loop"));
    fs::create_directory_symlink("sub2", device.host("Rec/again"));
    fs::create_symlink("a.mp3", device.host("Rec/alias.mp3"));
    Recorder r;
    walk_directory(r, u"\\Rec", u"*.mp3", u"*", true);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"F \\Rec\\a.mp3", "F \\Rec\\alias.mp3", "D \\Rec\\sub1",
                                                 "F \\Rec\\sub1\\c.mp3", "D \\Rec\\sub2", "F \\Rec\\sub2\\d.mp3",
                                                 "D \\Rec\\sub2\\deeper", "F \\Rec\\sub2\\deeper\\e.mp3"}));

    struct SelfRecursing : DirectoryWalkCallback {
        std::vector<std::u16string> files;
        bool on_file(const std::u16string& p) override {
            files.push_back(p);
            return files.size() < 100;
        }
        bool on_directory(const std::u16string& p) override {
            walk_directory(*this, p, u"*", u"*", false);
            return true;
        }
    } caller;
    walk_directory(caller, u"\\Rec", u"*", u"*", false);
    EXPECT_EQ(caller.files.size(), 6u) << "each of the six files once";
}

TEST_F(Walk, PathCollectorKeepsBothLists) {
    PathCollector c;
    walk_directory(c, u"%my_documents%/../Rec", u"*", u"*", false);
    EXPECT_EQ(c.files.size(), 2u);
    EXPECT_EQ(c.directories,
              (std::vector<std::u16string>{u"%my_documents%/../Rec\\sub1", u"%my_documents%/../Rec\\sub2"}));
}

TEST(FindDrives, ReportsLargeCardsThatDoNotHoldMyDocuments) {
    auto profile = ce::default_device_profile();
    profile.set("storage_cards", "Storage Card:64|Tiny:0.9|My Documents:64|Gone:64|SD Card");
    testing_support::TempDevice device(profile);
    ASSERT_TRUE(ce::create_device_folders());
    for (const char* card : {"Storage Card", "Tiny", "SD Card"}) fs::create_directories(device.host(card));
    testing_support::DeviceLog log_on;
    ASSERT_TRUE(log_on.on());

    Recorder r;
    EXPECT_TRUE(find_drives(r));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"D \\Storage Card", "D \\SD Card"}));
    Recorder first;
    first.refuse = u"\\Storage Card";
    find_drives(first);
    EXPECT_EQ(first.calls, (std::vector<std::string>{"D \\Storage Card"})) << "a false answer ends the list";
    get_log().flush();

    const std::string text = testing_support::read_device_log(device.host("Temp/foundation_tests.txt"));
    EXPECT_EQ(text.substr(0, text.find("find_drives", 1)),
              "find_drives: mydoc={\\My Documents}\n"
              "returning result={\\Storage Card}\n"
              "skipping result={\\Tiny}\n"
              "skipping result={\\My Documents}\n"
              "returning result={\\SD Card}\n");
}

}  // namespace
