// As a new user would: devicectl installs and removes the program with the
// hooks of setup.dll, and a phone call started with devicectl starts the
// command registered for the call notification.
#include "foundation/app_notification.h"
#include "foundation/hardware_key.h"
#include "foundation/platform_detection.h"
#include "foundation/registry.h"
#include "platform/device/device.h"
#include "platform/registry/registry.h"
#include "tests/e2e/support.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

namespace fs = std::filesystem;
using e2e::bin;
using e2e::run;

ce::DeviceProfile profile_for(const char* platform) {
    auto p = ce::default_device_profile();
    p.set("platform", platform);
    return p;
}

class FreshDevice : public ::testing::TestWithParam<const char*> {
protected:
    FreshDevice() : device_(profile_for(GetParam())) {}
    void SetUp() override {
        forget_platform_detection_for_testing();  // this process assigns a button
        ASSERT_EQ(run({bin("devicectl"), "init"}), 0);
        ASSERT_EQ(run({bin("devicectl"), "reg", "set", "HKCU\\Software\\QUARN", "Log", "dword", "1"}), 0);
    }
    bool smartphone() const { return std::string(GetParam()) == "Smartphone"; }
    fs::path shortcuts() const {
        return device_.host(smartphone() ? "Windows/Start Menu" : "Windows/Start Menu/Programs");
    }
    std::string installer_log() const { return e2e::read_device_log(device_.host("Temp/devicectl.txt")); }
    testing_support::TempDevice device_;
};

TEST_P(FreshDevice, InstallAndUninstallRunTheHooksAndLeaveNothingOfOursBehind) {
    std::string out;
    ASSERT_EQ(run({bin("devicectl"), "install", VOXTREL_BIN_DIR}, &out), 0) << out;
    EXPECT_TRUE(fs::exists(device_.host("Program Files/Voxtrel/setup.dll")));
    EXPECT_TRUE(fs::exists(shortcuts() / "Voxtrel.lnk"));
    std::u16string dir;
    EXPECT_TRUE(read_registry_string(u"HKEY_LOCAL_MACHINE\\Software\\Apps\\QUARN Voxtrel", u"InstallDir", dir));
    EXPECT_EQ(dir, u"\\Program Files\\Voxtrel");
    EXPECT_NE(installer_log().find("Hello 1\n"), std::string::npos) << installer_log();
    EXPECT_NE(installer_log().find("Hello 2\nchinese.lng not found\nHello 3\n"), std::string::npos) << installer_log();
    if (smartphone()) {
        const std::string target =
            "\"\\Program Files\\Voxtrel\\VoxtrelCommands.exe\" record?\\Program "
            "Files\\Voxtrel\\Voxtrel.exe,0";
        EXPECT_EQ(e2e::read_file(shortcuts() / "Voxtrel Quick Record.lnk"),
                  std::to_string(target.size()) + "#" + target);
    }

    // The user assigns a button to the program meanwhile.
    if (smartphone()) {
        std::ofstream(device_.host("Windows/Long_HOME.lnk")) << "19#\\Apps\\voicenote.exe";
        HardwareKey key(u"Hold Home", u"%windows%/Long_HOME.lnk");
        key.load();
        ASSERT_TRUE(key.assign(u"\"\\Program Files\\Voxtrel\\VoxtrelCommands.exe\" record"));
    } else {
        ASSERT_TRUE(write_registry_string(hardware_keys_root + u"\\40C1", u"Name", u"Button 1"));
        ASSERT_TRUE(write_registry_string(hardware_keys_root + u"\\40C1", u"", u"\\Apps\\calendar.exe"));
        HardwareKey key(hardware_keys_root + u"\\40C1");
        key.load();
        ASSERT_TRUE(key.assign(u"\"\\Program Files\\Voxtrel\\VoxtrelCommands.exe\" record"));
    }

    ASSERT_EQ(run({bin("devicectl"), "uninstall"}, &out), 0) << out;
    const std::string log = installer_log();
    EXPECT_NE(log.find("Bye 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Bye 2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Bye 3\nBye 4\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Bye 5\n"), std::string::npos) << log;

    // No shortcut, no program file, no key of ours; the button works as before.
    for (auto it = fs::recursive_directory_iterator(device_.root()); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path().filename() == ".device") {
            it.disable_recursion_pending();
            continue;
        }
        const std::string name = it->path().filename().string();
        EXPECT_EQ(name.find("Voxtrel"), std::string::npos) << it->path();
        if (it->is_regular_file() && it->path().extension() == ".lnk") {
            EXPECT_EQ(e2e::read_file(it->path()).find("Voxtrel"), std::string::npos) << it->path();
        }
    }
    ce::HKEY key = nullptr;
    EXPECT_NE(ce::RegOpenKeyEx(ce::HKEY_LOCAL_MACHINE, u"Software\\Apps\\QUARN Voxtrel", 0, 0, &key),
              ce::LONG(ce::ERROR_SUCCESS));
    std::string keys;
    ASSERT_EQ(run({bin("devicectl"), "keys"}, &keys), 0);
    // Every button's command is the user's again (a Pocket PC key keeps the
    // program's in "ResetCmd": reset swaps the two).
    std::istringstream rows(keys);
    for (std::string row; std::getline(rows, row);) {
        std::istringstream fields(row);
        std::string key_name, name, command;
        std::getline(fields, key_name, '\t');
        std::getline(fields, name, '\t');
        std::getline(fields, command, '\t');
        EXPECT_EQ(command.find("Voxtrel"), std::string::npos) << row;
    }
    EXPECT_NE(keys.find(smartphone() ? "\\Apps\\voicenote.exe" : "\\Apps\\calendar.exe"), std::string::npos) << keys;
}

INSTANTIATE_TEST_SUITE_P(Platforms, FreshDevice, ::testing::Values("PocketPC", "Smartphone"));

class PhoneCall : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(run({bin("devicectl"), "init"}), 0);
        fs::create_directories(device_.host("Program Files/Test"));
        fs::copy_file(bin("e2e-marker"), device_.host("Program Files/Test/Marker.exe"));
    }
    std::vector<std::string> marks() const { return e2e::lines_of(device_.host("marker.txt")); }
    testing_support::TempDevice device_;
};

TEST_F(PhoneCall, AConnectedCallStartsTheRegisteredCommandOnce) {
    std::string out;
    ASSERT_EQ(run({bin("devicectl"), "notifications", "add", "QuarnVoxtrel.Call",
                   "\"\\Program Files\\Test\\Marker.exe\" call"},
                  &out),
              0)
        << out;
    ASSERT_EQ(run({bin("devicectl"), "phone", "incoming", "--number", "123"}, &out), 0) << out;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(marks().empty());  // ringing is not talking
    ASSERT_EQ(run({bin("devicectl"), "phone", "connect"}, &out), 0) << out;
    ASSERT_TRUE(e2e::eventually([&] { return !marks().empty(); }));
    EXPECT_EQ(marks(), std::vector<std::string>{"started [call]"});
    std::uint32_t count = 0, status = 0;
    EXPECT_TRUE(read_registry_dword(u"HKEY_LOCAL_MACHINE\\System\\State\\Phone", u"Active Call Count", count));
    EXPECT_TRUE(read_registry_dword(u"HKEY_LOCAL_MACHINE\\System\\State\\Phone", u"Status", status));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(status & phone_call_talking_bit, phone_call_talking_bit);
    std::u16string number;
    EXPECT_TRUE(read_registry_string(u"HKEY_LOCAL_MACHINE\\System\\State\\Phone", u"Caller Number", number));
    EXPECT_EQ(number, u"123");

    // Hanging up starts nothing; the next call starts it again.
    ASSERT_EQ(run({bin("devicectl"), "phone", "hangup"}, &out), 0) << out;
    ASSERT_EQ(run({bin("devicectl"), "phone", "outgoing", "--number", "456", "--name", "Anna"}, &out), 0) << out;
    ASSERT_EQ(run({bin("devicectl"), "phone", "connect"}, &out), 0) << out;
    ASSERT_TRUE(e2e::eventually([&] { return marks().size() == 2; }));
    std::u16string name;
    EXPECT_TRUE(read_registry_string(u"HKEY_LOCAL_MACHINE\\System\\State\\Phone", u"Caller Name", name));
    EXPECT_EQ(name, u"Anna");
}

TEST_F(PhoneCall, StepsOutOfOrderAreRefused) {
    struct Case {
        std::vector<std::string> args;
        int rc;
    };
    const Case cases[] = {
        {{"phone", "connect"}, 1},
        {{"phone", "hangup"}, 1},
        {{"phone", "incoming"}, 1},  // no number
        {{"phone", "incoming", "--number", "1"}, 0},
        {{"phone", "outgoing", "--number", "2"}, 1},  // a call is there
        {{"phone", "connect"}, 0},
        {{"phone", "connect"}, 1},
        {{"phone", "hangup"}, 0},
        {{"phone", "dial"}, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{bin("devicectl")};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string out;
        EXPECT_EQ(run(argv, &out), c.rc) << c.args[1] << ": " << out;
    }
}

TEST_F(PhoneCall, AButtonRunsItsAssignedCommand) {
    ASSERT_TRUE(write_registry_string(hardware_keys_root + u"\\40C1", u"Name", u"Button 1"));
    ASSERT_TRUE(
        write_registry_string(hardware_keys_root + u"\\40C1", u"", u"\"\\Program Files\\Test\\Marker.exe\" record"));
    std::string out;
    ASSERT_EQ(run({bin("devicectl"), "button", "Button 1"}, &out), 0) << out;
    ASSERT_EQ(run({bin("devicectl"), "button", "40c1"}, &out), 0) << out;
    ASSERT_TRUE(e2e::eventually([&] { return marks().size() == 2; }));
    EXPECT_EQ(marks(), (std::vector<std::string>{"started [record]", "started [record]"}));
    EXPECT_EQ(run({bin("devicectl"), "button", "Nope"}, &out), 1);
}

}  // namespace

namespace {

TEST(SmartphoneButton, RunsTheShortcutsCommandWithoutItsIconPart) {
    testing_support::TempDevice device(profile_for("Smartphone"));
    ASSERT_EQ(run({bin("devicectl"), "init"}), 0);
    fs::create_directories(device.host("Program Files/Test"));
    fs::copy_file(bin("e2e-marker"), device.host("Program Files/Test/Marker.exe"));
    const std::string target = "\"\\Program Files\\Test\\Marker.exe\" record?\\Program Files\\Test\\Marker.exe,0";
    std::ofstream(device.host("Windows/Long_HOME.lnk")) << std::to_string(target.size()) + "#" + target;
    std::string out;
    ASSERT_EQ(run({bin("devicectl"), "keys"}, &out), 0);
    EXPECT_NE(out.find("Long_HOME\tHold Home\t" + target), std::string::npos) << out;
    ASSERT_EQ(run({bin("devicectl"), "button", "hold home"}, &out), 0) << out;
    ASSERT_TRUE(e2e::eventually([&] { return !e2e::lines_of(device.host("marker.txt")).empty(); }));
    EXPECT_EQ(e2e::lines_of(device.host("marker.txt")), std::vector<std::string>{"started [record]"});
}

}  // namespace

namespace {

std::vector<std::string> files_below(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) out.push_back(fs::relative(entry.path(), dir).string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Install, CopiesTheProgramsAndTheBuiltAssetsAndNothingElse) {
    testing_support::TempDevice device;
    ASSERT_EQ(run({bin("devicectl"), "init"}), 0);
    std::string out;
    ASSERT_EQ(run({bin("devicectl"), "install", VOXTREL_BIN_DIR}, &out), 0) << out;
    std::vector<std::string> expected{"setup.dll"};
    for (const char* program : {"Voxtrel.exe", "VoxtrelCommands.exe"})
        if (fs::exists(bin(program))) expected.push_back(program);
    const auto assets = e2e::lines_of(fs::path(VOXTREL_BIN_DIR) / "assets.txt");
    expected.insert(expected.end(), assets.begin(), assets.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_below(device.host("Program Files/Voxtrel")), expected);
    // The sample skin and its pictures are among them.
    EXPECT_TRUE(fs::is_regular_file(device.host("Program Files/Voxtrel/skins/sample/sample.skin")));
    EXPECT_TRUE(fs::is_regular_file(device.host("Program Files/Voxtrel/skins/sample/frame.bmp")));
    ASSERT_EQ(run({bin("devicectl"), "uninstall"}, &out), 0) << out;
    EXPECT_FALSE(fs::exists(device.host("Program Files/Voxtrel")));
}

// Installing over an installed program (a developer's new build, or the
// same package once more) replaces its files; removal still takes all of
// them and leaves what the user made.
TEST(Install, AgainOverAnInstalledOneReplacesItsFilesAndKeepsTheUsers) {
    testing_support::TempDevice device;
    ASSERT_EQ(run({bin("devicectl"), "init"}), 0);
    std::string out;
    ASSERT_EQ(run({bin("devicectl"), "install", VOXTREL_BIN_DIR}, &out), 0) << out;
    const fs::path folder = device.host("Program Files/Voxtrel");
    std::ofstream(folder / "setup.dll", std::ios::trunc) << "stale";
    std::ofstream(folder / "notes.txt") << "made by the user";
    ASSERT_EQ(run({bin("devicectl"), "install", VOXTREL_BIN_DIR}, &out), 0) << out;
    EXPECT_EQ(testing_support::read_file(folder / "setup.dll"),
              testing_support::read_file(fs::path(VOXTREL_BIN_DIR) / "setup.dll"));
    ASSERT_EQ(run({bin("devicectl"), "uninstall"}, &out), 0) << out;
    EXPECT_EQ(files_below(folder), std::vector<std::string>{"notes.txt"});
}

TEST(Install, RefusesAnAssetListNamingFilesOutsideTheBuild) {
    testing_support::TempDevice device;
    ASSERT_EQ(run({bin("devicectl"), "init"}), 0);
    const fs::path build = device.host("fake-build");
    fs::create_directories(build / "skins");
    fs::copy_file(bin("setup.dll"), build / "setup.dll");
    std::ofstream(build / "skins/a.skin") << "skin";
    struct Row {
        const char* line;
        const char* error;
    } rows[] = {
        {"../profile.ini", "devicectl: assets.txt names '../profile.ini', which is not a file of the build"},
        {"/etc/hostname", "devicectl: assets.txt names '/etc/hostname', which is not a file of the build"},
        {"skins/../../x", "devicectl: assets.txt names 'skins/../../x', which is not a file of the build"},
        {"skins/none.skin", "devicectl: assets.txt names skins/none.skin, which is not built"},
    };
    for (const auto& r : rows) {
        std::ofstream(build / "assets.txt") << "skins/a.skin\n" << r.line << "\n";
        std::string out;
        EXPECT_EQ(run({bin("devicectl"), "install", build.string()}, &out), 1) << r.line;
        EXPECT_EQ(out.rfind(r.error, 0), 0u) << out;
        EXPECT_FALSE(fs::exists(device.host("Program Files/Voxtrel"))) << r.line;
    }
    fs::remove(build / "assets.txt");
    std::string out;
    EXPECT_EQ(run({bin("devicectl"), "install", build.string()}, &out), 1);
    EXPECT_NE(out.find("holds no assets.txt"), std::string::npos) << out;
}

}  // namespace
