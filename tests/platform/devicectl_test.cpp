// devicectl's registry and card verbs, run as a user runs them.
#include "platform/device/storage_cards.h"
#include "platform/kernel/host_text.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct Result {
    int status;
    std::string out;
};

Result devicectl(const std::string& args) {
    std::string command = std::string(VOXTREL_BIN_DIR) + "/devicectl " + args + " 2>&1";
    Result r{-1, {}};
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) r.out += buffer;
    int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(DevicectlRegistry, SetGetDelete) {
    testing_support::TempDevice device;
    struct Row {
        const char* args;
        int status;
        const char* out;  // prefix of the output
    } rows[] = {
        {"reg set 'HKCU\\Software\\QUARN' Log dword 1", 0, ""},
        {"reg get 'HKCU\\Software\\QUARN' log", 0, "dword 1\n"},
        {"reg set 'HKLM\\System\\State\\Phone' Status dword 0x20000000", 0, ""},
        {"reg get 'HKEY_LOCAL_MACHINE\\System\\State\\Phone' Status", 0, "dword 536870912\n"},
        {"reg set 'HKCU\\x' Name sz 'Caf\xC3\xA9 au lait'", 0, ""},
        {"reg set 'HKCU\\x' Bytes binary 'de ad be ef'", 0, ""},
        {"reg get 'HKCU\\x'", 0, "Bytes = binary deadbeef\nName = sz Caf\xC3\xA9 au lait\n"},
        {"reg get HKCU", 0, "Software\\\nx\\\n"},
        {"reg set 'HKCU\\x' N dword 4294967296", 1, "devicectl: not a 32-bit number"},
        {"reg set 'HKCU\\x' N binary abc", 1, "devicectl: not hex bytes"},
        {"reg set 'HKCU\\x' N qword 1", 1, "devicectl: unknown type"},
        {"reg set 'HKCU\\x' N binary '-1'", 1, "devicectl: not hex bytes"},
        {"reg set 'HKCU\\x' N binary 'ff+f'", 1, "devicectl: not hex bytes"},
        {"reg set 'HKCU\\x' @ sz Default", 0, ""},
        {"reg get 'HKCU\\x' @", 0, "sz Default\n"},
        {"reg del 'HKCU\\x' @", 0, ""},
        {"reg get 'HKCU\\x' @", 1, "devicectl: no value @"},
        {"reg set 'HKEY_CURRENT_CONFIG\\x' N dword 1", 1, "devicectl: 'HKEY_CURRENT_CONFIG\\x' does not start"},
        {"reg del 'HKCU\\x' Name", 0, ""},
        {"reg get 'HKCU\\x' Name", 1, "devicectl: no value Name"},
        {"reg del 'HKCU\\x'", 0, ""},
        {"reg get 'HKCU\\x'", 1, "devicectl: no key HKCU\\x"},
        {"reg del HKCU", 1, "devicectl: a root cannot be deleted"},
    };
    for (const auto& r : rows) {
        auto got = devicectl(r.args);
        EXPECT_EQ(got.status, r.status) << r.args << "\n" << got.out;
        EXPECT_EQ(got.out.substr(0, std::string(r.out).size()), r.out) << r.args;
    }
}

TEST(DevicectlArguments, WrongOrMissingOnesFailWithUsage) {
    testing_support::TempDevice device;
    const std::string elsewhere = "'" + device.host("other").string() + "'";
    struct Row {
        std::string args;
        int status;
        const char* out;  // prefix of the output
    } rows[] = {
        {"status extra", 1, "devicectl: status takes no arguments"},
        {"init " + elsewhere + " extra", 1, "devicectl: usage: devicectl init [DIR]"},
        {"init ''", 1, "devicectl: init needs a folder name"},
        {"audio file extra", 1, "devicectl: usage: devicectl audio"},
        {"audio nonesuch", 1, "devicectl: unknown audio backend 'nonesuch'"},
        {"mic tone --loop extra", 1, "devicectl: usage: devicectl mic"},
        {"mic tone --forever", 1, "devicectl: unknown option '--forever'"},
        {"speaker --clear extra", 1, "devicectl: usage: devicectl speaker"},
        {"card list extra", 1, "devicectl: usage: card list"},
        {"card", 1, "devicectl: usage: card insert|remove|list"},
        {"card insert", 1, "devicectl: usage: card insert NAME"},
        {"reg", 1, "devicectl: usage: reg get|set|del"},
        {"reg get", 1, "devicectl: usage: reg get KEY"},
        {"windows extra", 1, "devicectl: windows takes no arguments"},
        {"tap 1", 1, "devicectl: usage: devicectl tap X Y"},
        {"nonesuch", 2, "devicectl: unknown verb 'nonesuch'"},
    };
    for (const auto& r : rows) {
        auto got = devicectl(r.args);
        EXPECT_EQ(got.status, r.status) << r.args << "\n" << got.out;
        EXPECT_EQ(got.out.substr(0, std::string(r.out).size()), r.out) << r.args;
    }
    EXPECT_FALSE(fs::exists(device.host("other")));
    EXPECT_EQ(devicectl("mic").out, "tone\n");  // the refused "mic tone --loop extra" changed nothing
}

TEST(DevicectlCards, RemoveMovesAsideAndInsertBringsBack) {
    testing_support::TempDevice device;
    ASSERT_EQ(devicectl("card insert 'Storage Card' --size 64").status, 0);
    EXPECT_TRUE(fs::is_directory(device.host("Storage Card")));
    ASSERT_EQ(ce::listed_storage_cards().size(), 1u);
    EXPECT_EQ(ce::listed_storage_cards()[0].size_bytes, 64u * 1048576);
    std::ofstream(device.host("Storage Card/rec.mp3")) << "frames";

    ASSERT_EQ(devicectl("card remove 'storage card'").status, 0);
    EXPECT_FALSE(fs::exists(device.host("Storage Card")));
    EXPECT_TRUE(ce::listed_storage_cards().empty());
    ce::WIN32_FIND_DATAW data;
    EXPECT_EQ(ce::FindFirstFlashCard(&data), ce::INVALID_HANDLE_VALUE);
    EXPECT_TRUE(fs::exists(device.root() / ".device/removed-cards/Storage Card/rec.mp3")) << "never deleted";

    ASSERT_EQ(devicectl("card insert 'Storage Card'").status, 0);
    std::ifstream in(device.host("Storage Card/rec.mp3"));
    std::string back((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(back, "frames");

    for (const char* bad : {"card insert 'a:b'", "card insert .device", "card insert x --size -3",
                            "card remove Nothing", "card eject x"})
        EXPECT_EQ(devicectl(bad).status, 1) << bad;
}

}  // namespace
