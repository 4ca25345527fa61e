// Hardware buttons on both platforms: Pocket PC registry keys and Smartphone
// shortcut files, with what assign and reset leave behind.
#include "foundation/hardware_key.h"
#include "foundation/path.h"
#include "foundation/platform_detection.h"
#include "foundation/registry.h"
#include "foundation/text.h"
#include "platform/device/module_path.h"
#include "platform/device/special_folders.h"
#include "platform/fs/files.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The program's folder is where this test program runs from.
std::u16string app() {
    return get_expanded_path(u"%app_path%");
}
std::u16string launcher_record() {
    return u"\"" + app() + u"\\VoxtrelCommands.exe\" record";
}

ce::DeviceProfile profile_for(const char* platform) {
    auto p = ce::default_device_profile();
    p.set("platform", platform);
    return p;
}

class KeysTest : public ::testing::Test {
protected:
    explicit KeysTest(const char* platform) : device_(profile_for(platform)) {
        ce::create_device_folders();
        forget_platform_detection_for_testing();
    }
    ~KeysTest() override { forget_platform_detection_for_testing(); }
    testing_support::TempDevice device_;
};

class PocketPcKeys : public KeysTest {
protected:
    PocketPcKeys() : KeysTest("PocketPC") {}
    static void make_key(const std::u16string& sub, const std::u16string& name, const std::u16string& command) {
        const std::u16string path = hardware_keys_root + u"\\" + sub;
        ASSERT_TRUE(write_registry_string(path, u"Name", name));
        ASSERT_TRUE(write_registry_string(path, u"", command));
    }
    static std::u16string value(const std::u16string& sub, const std::u16string& name) {
        std::u16string out = u"<missing>";
        read_registry_string(hardware_keys_root + u"\\" + sub, name, out);
        return out;
    }
};

TEST_F(PocketPcKeys, ListedByNameWithTheirAssignedFlag) {
    struct Row {
        const char16_t* sub;
        const char16_t* name;
        std::u16string command;
        bool assigned;
    };
    const Row rows[] = {
        {u"40C1", u"button 1", launcher_record(), true},
        {u"40C2", u"Button 2", u"\"" + to_upper(app()) + u"\\Voxtrel.exe\"", true},
        {u"40C3", u"Button 3", app() + u"2\\Other.exe", false},  // only a longer folder
        {u"40C4", u"alpha", u"\\Storage Card\\calendar.exe", false},
    };
    for (const auto& r : rows) make_key(r.sub, r.name, r.command);
    EXPECT_EQ(count_hardware_keys(), 4);
    const auto keys = list_hardware_keys();
    ASSERT_EQ(keys.size(), 4u);
    const char16_t* order[] = {u"alpha", u"button 1", u"Button 2", u"Button 3"};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].name(), order[i]);
        for (const auto& r : rows)
            if (keys[i].name() == r.name) {
                EXPECT_EQ(keys[i].command(), r.command);
                EXPECT_EQ(keys[i].is_assigned(), r.assigned) << i;
            }
    }
}

TEST_F(PocketPcKeys, AssignThenResetGivesTheFirstCommandBack) {
    make_key(u"40C1", u"Button 1", u"\\Apps\\calendar.exe");
    auto key = list_hardware_keys().at(0);
    ASSERT_TRUE(key.assign(launcher_record()));
    EXPECT_TRUE(key.is_assigned());
    EXPECT_EQ(value(u"40C1", u""), launcher_record());
    EXPECT_EQ(value(u"40C1", u"ResetCmd"), u"\\Apps\\calendar.exe");
    ASSERT_TRUE(key.reset());
    EXPECT_EQ(value(u"40C1", u""), u"\\Apps\\calendar.exe");
    EXPECT_EQ(value(u"40C1", u"ResetCmd"), launcher_record());
    EXPECT_FALSE(key.is_assigned());
}

TEST_F(PocketPcKeys, AssigningOverAProgramCommandKeepsTheRememberedOne) {
    struct Case {
        std::u16string before;  // the program's command already there
    };
    const Case cases[] = {
        {launcher_record()},                                               // a second assignment
        {u"\"\\Storage Card\\Old Voxtrel\\VoxtrelCommands.exe\" record"},  // an older installation
    };
    for (const auto& c : cases) {
        make_key(u"40C1", u"Button 1", c.before);
        ASSERT_TRUE(write_registry_string(hardware_keys_root + u"\\40C1", u"ResetCmd", u"\\Windows\\camera.exe"));
        auto key = list_hardware_keys().at(0);
        ASSERT_TRUE(key.assign(launcher_record()));
        EXPECT_EQ(value(u"40C1", u"ResetCmd"), u"\\Windows\\camera.exe");
        ASSERT_TRUE(key.reset());
        EXPECT_EQ(value(u"40C1", u""), u"\\Windows\\camera.exe");
    }
}

TEST_F(PocketPcKeys, AFailedWriteIsReportedAndChangesNothing) {
    HardwareKey key(u"HKEY_CURRENT_CONFIG\\Keys\\40C1");  // a root the registry has not
    EXPECT_FALSE(key.assign(launcher_record()));
    EXPECT_EQ(key.command(), u"");
    EXPECT_FALSE(key.is_assigned());
    EXPECT_FALSE(key.reset());
}

TEST_F(PocketPcKeys, IconComesFromTheIconSource) {
    std::filesystem::create_directories(device_.host("Windows"));
    std::ofstream(device_.host("Windows/camera.exe")) << "x";
    std::ofstream(device_.host("Windows/notes.txt")) << "x";
    struct Case {
        const char16_t* icon;
        bool has_icon;
    };
    const Case cases[] = {
        {u"\\Windows\\camera.exe,2", true},
        {u"\\Windows\\camera.exe", true},
        {u"\\Windows\\missing.exe,0", false},
        {u"", false},
    };
    for (const auto& c : cases) {
        make_key(u"40C1", u"Button 1", u"x");
        ASSERT_TRUE(write_registry_string(hardware_keys_root + u"\\40C1", u"Icon", c.icon));
        EXPECT_EQ(list_hardware_keys().at(0).icon() != nullptr, c.has_icon)
            << std::string(c.icon, c.icon + std::char_traits<char16_t>::length(c.icon));
    }
}

class SmartphoneKeys : public KeysTest {
protected:
    SmartphoneKeys() : KeysTest("Smartphone") {}
    void write_shortcut(const char* file, const std::string& text) {
        std::ofstream(device_.host(std::string("Windows/") + file + ".lnk"), std::ios::binary) << text;
    }
    std::string shortcut(const char* file) {
        std::ifstream in(device_.host(std::string("Windows/") + file + ".lnk"), std::ios::binary);
        if (!in) return "<missing>";
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
};

TEST_F(SmartphoneKeys, OnlyWritableShortcutsAreCountedAndListed) {
    write_shortcut("Long_HOME", "5#a.exe");
    write_shortcut("Long_CAMERA", "5#b.exe");
    write_shortcut("Long_VolUp", "5#c.exe");
    ASSERT_TRUE(ce::SetFileAttributesW(u"\\Windows\\Long_CAMERA.lnk", ce::FILE_ATTRIBUTE_READONLY));  // in ROM
    EXPECT_EQ(count_hardware_keys(), 2);
    const auto keys = list_hardware_keys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].name(), u"Hold Home");
    EXPECT_EQ(keys[1].name(), u"Hold Volume Up");
    EXPECT_EQ(keys[0].command(), u"");             // listed, not loaded
    EXPECT_EQ(shortcut("Long_POC"), "<missing>");  // counting creates nothing
}

TEST_F(SmartphoneKeys, LoadTakesAsManyCharactersAsTheLengthSays) {
    struct Case {
        std::string text;
        std::u16string command;
    };
    const Case cases[] = {
        {"12#\\Windows\\abcdefghijklm", u"\\Windows\\abc"},
        {"99#short", u"short"},
        {"-4#abc", u""},
        {"no hash here", u"<kept>"},
    };
    for (const auto& c : cases) {
        write_shortcut("Long_HOME", c.text);
        HardwareKey key = list_hardware_keys().at(0);
        key.load();
        EXPECT_EQ(key.command(), c.command == u"<kept>" ? u"" : c.command) << c.text;
    }
}

TEST_F(SmartphoneKeys, ResetGivesThePreviousShortcutBack) {
    write_shortcut("Long_HOME", "19#\\Apps\\voicenote.exe");
    HardwareKey key = list_hardware_keys().at(0);
    key.load();
    ASSERT_TRUE(key.assign(launcher_record()));
    const std::u16string command = launcher_record();
    EXPECT_EQ(shortcut("Long_HOME"),
              std::to_string(command.size()) + "#" + std::string(command.begin(), command.end()));
    EXPECT_TRUE(key.is_assigned());

    // A later run (a fresh key object) still knows what to give back, also
    // after a second assignment.
    HardwareKey again = list_hardware_keys().at(0);
    again.load();
    EXPECT_EQ(again.reset_command(), u"\\Apps\\voicenote.exe");
    ASSERT_TRUE(again.assign(launcher_record()));
    ASSERT_TRUE(again.reset());
    EXPECT_EQ(shortcut("Long_HOME"), "19#\\Apps\\voicenote.exe");
    EXPECT_FALSE(again.is_assigned());
    std::u16string left;
    EXPECT_FALSE(read_registry_string(smartphone_reset_commands_key, u"Long_HOME", left));
}

TEST_F(SmartphoneKeys, ResetWithNothingToGiveBackRemovesTheShortcut) {
    HardwareKey key(u"Hold Home", u"%windows%/Long_HOME.lnk");
    ASSERT_TRUE(key.assign(launcher_record()));
    ASSERT_TRUE(key.reset());
    EXPECT_EQ(shortcut("Long_HOME"), "<missing>");
    EXPECT_TRUE(list_hardware_keys().empty());
}

TEST_F(SmartphoneKeys, AFailedWriteIsReportedAndChangesNothing) {
    std::filesystem::create_directories(device_.host("Windows/Long_POC.lnk"));  // not a file
    HardwareKey key(u"Hold Comm Manager", u"%windows%/Long_POC.lnk");
    EXPECT_FALSE(key.assign(launcher_record()));
    EXPECT_EQ(key.command(), u"");
    EXPECT_FALSE(key.is_assigned());
}

TEST(CommandStartsWithPath, QuotesCaseAndBoundaries) {
    struct Case {
        const char16_t* folder;
        const char16_t* command;
        bool expected;
    };
    const Case cases[] = {
        {u"", u"anything", true},
        {u"\\Program Files\\Voxtrel", u"", false},
        {u"\\Program Files\\Voxtrel", u"\"\\Program Files\\Voxtrel\\VoxtrelCommands.exe\" record", true},
        {u"\"\\Program Files\\Voxtrel", u"'\\program files\\VOXTREL\\x.exe", true},
        {u"\\Program Files\\Voxtrel", u"\\Program Files\\Voxtrel2\\x.exe", false},
    };
    for (const auto& c : cases) EXPECT_EQ(command_starts_with_path(c.folder, c.command), c.expected);
}

}  // namespace
