// devicectl's registry and card verbs, run as a user runs them.
#include "platform/device/storage_cards.h"
#include "platform/kernel/host_text.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct Result {
    int status;
    std::string out;
};

using Args = std::vector<std::string>;

Result devicectl(const Args& args) {
    Args argv{std::string(VOXTREL_BIN_DIR) + "/devicectl"};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto got = testing_support::run_tool(argv);
    return {got.status, got.out};
}

TEST(DevicectlRegistry, SetGetDelete) {
    testing_support::TempDevice device;
    struct Row {
        Args args;
        int status;
        const char* out;  // prefix of the output
    } rows[] = {
        {{"reg", "set", "HKCU\\Software\\QUARN", "Log", "dword", "1"}, 0, ""},
        {{"reg", "get", "HKCU\\Software\\QUARN", "log"}, 0, "dword 1\n"},
        {{"reg", "set", "HKLM\\System\\State\\Phone", "Status", "dword", "0x20000000"}, 0, ""},
        {{"reg", "get", "HKEY_LOCAL_MACHINE\\System\\State\\Phone", "Status"}, 0, "dword 536870912\n"},
        {{"reg", "set", "HKCU\\x", "Name", "sz", "Caf\xC3\xA9 au lait"}, 0, ""},
        {{"reg", "set", "HKCU\\x", "Bytes", "binary", "de ad be ef"}, 0, ""},
        {{"reg", "get", "HKCU\\x"}, 0, "Bytes = binary deadbeef\nName = sz Caf\xC3\xA9 au lait\n"},
        {{"reg", "get", "HKCU"}, 0, "Software\\\nx\\\n"},
        {{"reg", "set", "HKCU\\x", "N", "dword", "4294967296"}, 1, "devicectl: not a 32-bit number"},
        {{"reg", "set", "HKCU\\x", "N", "binary", "abc"}, 1, "devicectl: not hex bytes"},
        {{"reg", "set", "HKCU\\x", "N", "qword", "1"}, 1, "devicectl: unknown type"},
        {{"reg", "set", "HKCU\\x", "N", "binary", "-1"}, 1, "devicectl: not hex bytes"},
        {{"reg", "set", "HKCU\\x", "N", "binary", "ff+f"}, 1, "devicectl: not hex bytes"},
        {{"reg", "set", "HKCU\\x", "@", "sz", "Default"}, 0, ""},
        {{"reg", "get", "HKCU\\x", "@"}, 0, "sz Default\n"},
        {{"reg", "del", "HKCU\\x", "@"}, 0, ""},
        {{"reg", "get", "HKCU\\x", "@"}, 1, "devicectl: no value @"},
        {{"reg", "set", "HKEY_CURRENT_CONFIG\\x", "N", "dword", "1"},
         1,
         "devicectl: 'HKEY_CURRENT_CONFIG\\x' does not start"},
        {{"reg", "del", "HKCU\\x", "Name"}, 0, ""},
        {{"reg", "get", "HKCU\\x", "Name"}, 1, "devicectl: no value Name"},
        {{"reg", "del", "HKCU\\x"}, 0, ""},
        {{"reg", "get", "HKCU\\x"}, 1, "devicectl: no key HKCU\\x"},
        {{"reg", "del", "HKCU"}, 1, "devicectl: a root cannot be deleted"},
    };
    for (const auto& r : rows) {
        auto got = devicectl(r.args);
        EXPECT_EQ(got.status, r.status) << r.args[0] << " " << r.args.back() << "\n" << got.out;
        EXPECT_EQ(got.out.substr(0, std::string(r.out).size()), r.out) << r.args[0] << " " << r.args.back();
    }
}

TEST(DevicectlArguments, WrongOrMissingOnesFailWithUsage) {
    testing_support::TempDevice device;
    const std::string elsewhere = device.host("other").string();
    struct Row {
        Args args;
        int status;
        const char* out;  // prefix of the output
    } rows[] = {
        {{"status", "extra"}, 1, "devicectl: status takes no arguments"},
        {{"init", elsewhere, "extra"}, 1, "devicectl: usage: devicectl init [DIR]"},
        {{"init", ""}, 1, "devicectl: init needs a folder name"},
        {{"audio", "file", "extra"}, 1, "devicectl: usage: devicectl audio"},
        {{"audio", "nonesuch"}, 1, "devicectl: unknown audio backend 'nonesuch'"},
        {{"mic", "tone", "--loop", "extra"}, 1, "devicectl: usage: devicectl mic"},
        {{"mic", "tone", "--forever"}, 1, "devicectl: unknown option '--forever'"},
        {{"speaker", "--clear", "extra"}, 1, "devicectl: usage: devicectl speaker"},
        {{"card", "list", "extra"}, 1, "devicectl: usage: card list"},
        {{"card"}, 1, "devicectl: usage: card insert|remove|list"},
        {{"card", "insert"}, 1, "devicectl: usage: card insert NAME"},
        {{"reg"}, 1, "devicectl: usage: reg get|set|del"},
        {{"reg", "get"}, 1, "devicectl: usage: reg get KEY"},
        {{"windows", "extra"}, 1, "devicectl: windows takes no arguments"},
        {{"tap", "1"}, 1, "devicectl: usage: devicectl tap X Y"},
        {{"nonesuch"}, 2, "devicectl: unknown verb 'nonesuch'"},
    };
    for (const auto& r : rows) {
        auto got = devicectl(r.args);
        EXPECT_EQ(got.status, r.status) << r.args[0] << " " << r.args.back() << "\n" << got.out;
        EXPECT_EQ(got.out.substr(0, std::string(r.out).size()), r.out) << r.args[0] << " " << r.args.back();
    }
    EXPECT_FALSE(fs::exists(device.host("other")));
    EXPECT_EQ(devicectl({"mic"}).out, "tone\n");  // the refused "mic tone --loop extra" changed nothing
}

TEST(DevicectlCards, RemoveMovesAsideAndInsertBringsBack) {
    testing_support::TempDevice device;
    ASSERT_EQ(devicectl({"card", "insert", "Storage Card", "--size", "64"}).status, 0);
    EXPECT_TRUE(fs::is_directory(device.host("Storage Card")));
    ASSERT_EQ(ce::listed_storage_cards().size(), 1u);
    EXPECT_EQ(ce::listed_storage_cards()[0].size_bytes, 64u * 1048576);
    std::ofstream(device.host("Storage Card/rec.mp3")) << "frames";

    ASSERT_EQ(devicectl({"card", "remove", "storage card"}).status, 0);
    EXPECT_FALSE(fs::exists(device.host("Storage Card")));
    EXPECT_TRUE(ce::listed_storage_cards().empty());
    ce::WIN32_FIND_DATAW data;
    EXPECT_EQ(ce::FindFirstFlashCard(&data), ce::INVALID_HANDLE_VALUE);
    EXPECT_TRUE(fs::exists(device.root() / ".device/removed-cards/Storage Card/rec.mp3")) << "never deleted";

    ASSERT_EQ(devicectl({"card", "insert", "Storage Card"}).status, 0);
    std::ifstream in(device.host("Storage Card/rec.mp3"));
    std::string back((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(back, "frames");

    for (const Args& bad :
         {Args{"card", "insert", "a:b"}, Args{"card", "insert", ".device"}, Args{"card", "insert", "x", "--size", "-3"},
          Args{"card", "remove", "Nothing"}, Args{"card", "eject", "x"}})
        EXPECT_EQ(devicectl(bad).status, 1) << bad[1] << " " << bad[2];
}

// Sets an environment variable for the test's child processes and puts
// the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class ScopedCwd {
public:
    explicit ScopedCwd(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~ScopedCwd() { fs::current_path(old_); }

private:
    fs::path old_;
};

TEST(DevicectlArguments, VerbsRefuseAMissingDeviceAndCreateNothing) {
    testing_support::TempDevice device;
    const fs::path missing = device.host("nowhere/device");
    ScopedEnv env("VOXTREL_DEVICE", missing.string());
    for (const Args& args :
         {Args{"reg", "get", "HKCU"}, Args{"reg", "set", "HKCU\\x", "N", "dword", "1"}, Args{"card", "list"},
          Args{"audio", "null"}, Args{"keys"}, Args{"status"}, Args{"phone", "hangup"}}) {
        const auto got = devicectl(args);
        EXPECT_EQ(got.status, 1) << args[0] << "\n" << got.out;
        EXPECT_EQ(got.out.rfind("devicectl: no device at " + missing.string(), 0), 0u) << args[0] << "\n" << got.out;
        EXPECT_FALSE(fs::exists(device.host("nowhere"))) << args[0] << " made the device folder";
    }
}

TEST(DevicectlArguments, EveryVerbAnswersHelpWithItsUsageAndDoesNothing) {
    testing_support::TempDevice device;
    ScopedCwd cwd(device.root());
    const auto help = devicectl({"help"});
    ASSERT_EQ(help.status, 0);
    std::vector<std::string> names;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  ", 0) != 0 || line.size() < 3 || line[2] == ' ') continue;
        const std::string name = line.substr(2, line.find(' ', 2) - 2);
        if (name != "help" && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    ASSERT_GT(names.size(), 10u) << help.out;
    std::vector<Args> asked;
    for (const auto& name : names) asked.push_back({name, "--help"});
    // Where --help stands for a name the verb would act on.
    for (const Args& more : {Args{"card", "insert", "--help"}, Args{"reg", "set", "HKCU\\x", "--help", "dword", "1"},
                             Args{"screenshot", "shot.png", "--help"}, Args{"init", "--help"}})
        asked.push_back(more);
    for (const auto& args : asked) {
        const auto got = devicectl(args);
        EXPECT_EQ(got.status, 0) << args[0] << "\n" << got.out;
        EXPECT_EQ(got.out.rfind("usage: devicectl " + args[0], 0), 0u) << args[0] << "\n" << got.out;
    }
    EXPECT_FALSE(fs::exists(device.root() / "--help"));
    EXPECT_FALSE(fs::exists(device.root() / "shot.png"));
    EXPECT_TRUE(ce::listed_storage_cards().empty());
    EXPECT_EQ(devicectl({"reg", "get", "HKCU\\x"}).status, 1) << "no key was made";
}

TEST(DevicectlInit, TheDeviceAndItsStateAreTheOwnersAlone) {
    testing_support::TempDevice scratch;
    const fs::path root = scratch.host("fresh");
    ASSERT_EQ(devicectl({"init", root.string()}).status, 0);
    ScopedEnv env("VOXTREL_DEVICE", root.string());
    ASSERT_EQ(devicectl({"reg", "set", "HKCU\\Software\\QUARN", "Log", "dword", "1"}).status, 0);
    ASSERT_EQ(devicectl({"phone", "incoming", "--number", "5550100"}).status, 0);
    ASSERT_EQ(devicectl({"card", "insert", "Storage Card"}).status, 0);
    devicectl({"button", "40C1"});  // its program is missing; the request is logged
    auto mode = [](const fs::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    EXPECT_EQ(mode(root), 0700);
    EXPECT_EQ(mode(root / ".device"), 0700);
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root / ".device")) {
        if (!entry.is_regular_file()) continue;
        ++files;
        EXPECT_EQ(mode(entry.path()) & 077, 0) << entry.path();
    }
    EXPECT_GE(files, 4) << "profile, registry, phone state and shell log at least";
    EXPECT_TRUE(fs::exists(root / ".device/shell.log"));
}

struct ButtonCase {
    const char* name;
    const char* platform;
    std::vector<std::string> keys;  // what devicectl keys lists below its heading
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class DevicectlButtons : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(DevicectlButtons, AFreshDeviceHasTheUsualOnes) {
    auto profile = ce::default_device_profile();
    profile.set("platform", GetParam().platform);
    testing_support::TempDevice device(profile);
    ASSERT_EQ(devicectl({"init"}).status, 0);
    const auto got = devicectl({"keys"});
    ASSERT_EQ(got.status, 0) << got.out;
    std::string expected = "key\tname\tcommand\treset command\n";
    for (const auto& line : GetParam().keys) expected += line + "\n";
    EXPECT_EQ(got.out, expected);
    // A second init keeps what the user changed.
    ASSERT_EQ(devicectl({"init"}).status, 0);
    EXPECT_EQ(devicectl({"keys"}).out, expected);
}

INSTANTIATE_TEST_SUITE_P(Platforms, DevicectlButtons,
                         ::testing::Values(ButtonCase{"PocketPC",
                                                      "PocketPC",
                                                      {"40C1\tButton 1\t\"\\Windows\\calendar.exe\"\t",
                                                       "40C2\tButton 2\t\"\\Windows\\poutlook.exe\" contacts\t",
                                                       "40C3\tButton 3\t\"\\Windows\\Tmail.exe\"\t",
                                                       "40C4\tButton 4\t\"\\Windows\\iexplore.exe\"\t"}},
                                           ButtonCase{"Smartphone",
                                                      "Smartphone",
                                                      {"Long_HOME\tHold Home\t\"\\Windows\\quickmenu.exe\"\t",
                                                       "Long_CAMERA\tHold Camera\t\"\\Windows\\camera.exe\"\t",
                                                       "Long_POC\tHold Comm Manager\t\"\\Windows\\commmanager.exe\"\t",
                                                       "Long_VolUp\tHold Volume Up\t\"\\Windows\\voicenotes.exe\"\t"}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(DevicectlCards, ParallelInsertsAreAllKept) {
    testing_support::TempDevice device;
    constexpr int count = 20;
    std::vector<std::unique_ptr<testing_support::ToolProcess>> running;
    for (int i = 0; i < count; ++i)
        running.push_back(std::make_unique<testing_support::ToolProcess>(
            Args{std::string(VOXTREL_BIN_DIR) + "/devicectl", "card", "insert", "Card#" + std::to_string(i)}));
    for (auto& p : running) {
        p->read_all(30000);
        EXPECT_EQ(p->wait(), 0) << p->output();
    }
    std::vector<std::string> names;
    for (const auto& card : ce::listed_storage_cards()) names.push_back(ce::to_host_text(card.name));
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) expected.push_back("Card#" + std::to_string(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    for (const auto& entry : fs::directory_iterator(device.root() / ".device"))
        EXPECT_TRUE(entry.path().filename().string().rfind("profile.ini.", 0) != 0 ||
                    entry.path().filename() == "profile.ini.lock")
            << "left behind: " << entry.path();
}

}  // namespace
