#include "foundation/log.h"
#include "foundation/registry.h"
#include "platform/device/special_folders.h"
#include "platform/fs/files.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace {

const std::u16string quarn = u"HKEY_CURRENT_USER\\Software\\QUARN";

class Log : public ::testing::Test {
protected:
    testing_support::TempDevice device;

    void SetUp() override {
        ASSERT_TRUE(ce::create_device_folders());
        switch_log(0);
        get_log();  // start from the null log on this device
    }
    void TearDown() override {
        switch_log(0);
        get_log();
    }
    static void switch_log(std::uint32_t on) { ASSERT_TRUE(write_registry_dword(quarn, u"Log", on)); }

    std::filesystem::path log_file() const { return device.host("Temp/foundation_tests.txt"); }
    std::string bytes() const {
        std::ifstream in(log_file(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // The file's text after its byte-order mark, narrowed (all tests write ASCII
    // or Latin-1).
    std::string text() const {
        std::string b = bytes();
        if (b.size() < 2 || b.substr(0, 2) != "\xFF\xFE") return "<no mark>";
        std::string out;
        for (std::size_t i = 2; i + 1 < b.size(); i += 2) out += static_cast<char>(b[i]);
        return out;
    }
};

TEST_F(Log, OffByDefaultAndCreatesNoFile) {
    ce::HKEY key = nullptr;
    ce::RegOpenKeyEx(ce::HKEY_CURRENT_USER, u"Software\\QUARN", 0, 0, &key);
    ce::RegDeleteValue(key, u"Log");
    ce::RegCloseKey(key);
    get_log() << u"nothing " << 5 << u"\n";
    get_log().flush();
    EXPECT_FALSE(std::filesystem::exists(log_file()));
    EXPECT_EQ(log_file_path(), u"/Temp/foundation_tests.txt");
}

TEST_F(Log, TurningOnCreatesTheFileWithTheMark) {
    switch_log(1);
    get_log() << u"====1 " << 42 << u"\n";
    EXPECT_EQ(bytes().substr(0, 4), std::string("\xFF\xFE=\0", 4));
    EXPECT_EQ(text(), "====1 42\n");
}

TEST_F(Log, OffAndOnAgainEmptiesTheFile) {
    switch_log(1);
    get_log() << u"first\n";
    switch_log(0);
    get_log() << u"dropped\n";
    switch_log(1);
    get_log() << u"second\n";
    EXPECT_EQ(text(), "second\n");
}

// A second start of the program may hold the file for a moment when this
// one first logs; the log is taken up once it lets go.
TEST_F(Log, AFileHeldByAnotherProgramIsTakenUpOnceItLetsGo) {
    const ce::HANDLE holder = ce::CreateFileW(u"\\Temp\\foundation_tests.txt", ce::GENERIC_WRITE, 0, ce::CREATE_ALWAYS,
                                              ce::FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(holder, ce::INVALID_HANDLE_VALUE);
    switch_log(1);
    get_log() << u"lost\n";
    ce::CloseHandle(holder);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    get_log() << u"kept\n";
    get_log().flush();
    EXPECT_EQ(text(), "kept\n");
}

TEST_F(Log, ValuesAsText) {
    struct Row {
        void (*write)(LogStream&);
        const char* expected;
    } rows[] = {
        {[](LogStream& l) { l << true; }, "true"},
        {[](LogStream& l) { l << false; }, "false"},
        {[](LogStream& l) { l << 0.7; }, "0.700000"},
        {[](LogStream& l) { l << -12; }, "-12"},
        {[](LogStream& l) { l << 1234567890123L; }, "1234567890123"},
        {[](LogStream& l) { l << 4294967295u; }, "4294967295"},
        {[](LogStream& l) { l << "caf\xE9"; }, "caf\xE9"},
        {[](LogStream& l) { l << std::u16string(u"wide"); }, "wide"},
        {[](LogStream& l) { l << static_cast<const char16_t*>(nullptr); }, ""},
    };
    switch_log(1);
    for (const auto& r : rows) {
        switch_log(0);
        get_log();
        switch_log(1);
        r.write(get_log());
        EXPECT_EQ(text(), r.expected);
    }
}

TEST_F(Log, ReplacedStreamStaysUsable) {
    switch_log(1);
    LogStream& old = get_log();
    switch_log(0);
    get_log();
    old << u"late line\n";  // a thread that took the stream before the switch
    old.flush();
    switch_log(1);
    get_log() << u"new\n";
    EXPECT_EQ(text(), "new\n");
}

TEST_F(Log, ThreadsWriteWholeCallsWhileTheSwitchFlips) {
    switch_log(1);
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t)
        writers.emplace_back([&] {
            while (!stop) get_log() << u"0123456789\n";
        });
    for (int i = 0; i < 20; ++i) switch_log(i % 2);
    switch_log(1);
    get_log();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    for (auto& w : writers) w.join();
    std::string t = text();
    ASSERT_NE(t, "<no mark>");
    std::size_t pos = 0;
    while ((pos = t.find('\n', pos)) != std::string::npos) {
        ASSERT_GE(pos, 10u);
        EXPECT_EQ(t.substr(pos - 10, 10), "0123456789") << "one write call is never split";
        ++pos;
    }
}

TEST_F(Log, TextFileWriterMarksOnlyNewFiles) {
    {
        TextFileWriter w(u"/Temp/settings.ini", FileStream::mode_create);
        const std::u16string line = u"Quality=3\r\n";
        w.write(line.data(), line.data() + line.size());
    }
    {
        TextFileWriter w(u"/Temp/settings.ini", FileStream::mode_append);
        const std::u16string line = u"x";
        w.write(line.data(), line.data() + line.size());
    }
    std::ifstream in(device.host("Temp/settings.ini"), std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all.size(), 2u + 12 * 2) << "one mark, then 12 characters";
    EXPECT_EQ(all.substr(0, 2), "\xFF\xFE");
}

using LogDeathTest = Log;

TEST_F(LogDeathTest, FatalErrorLogsFlushesAndFails) {
    switch_log(1);
    EXPECT_EXIT(fatal_error(u"get_app_path()", u"path is more then MAX_PATH long"),
                ::testing::ExitedWithCode(fatal_exit_status), "");
    EXPECT_EQ(text(), "Gluck: path is more then MAX_PATH long @ get_app_path()\n");
}

TEST_F(LogDeathTest, FatalErrorWithLoggingOffStillEnds) {
    EXPECT_EXIT(fatal_error(u"Singleton::Singleton()", u"Singleton is already instantiated"),
                ::testing::ExitedWithCode(fatal_exit_status), "");
    EXPECT_FALSE(std::filesystem::exists(log_file()));
}

}  // namespace

namespace {

// As a new user does it: devicectl turns logging on from another process, and
// the program's next log call creates its file.
TEST(LogSwitch, DevicectlTurnsLoggingOn) {
    testing_support::TempDevice device;
    const std::string devicectl = std::string(VOXTREL_BIN_DIR) + "/devicectl";
    using testing_support::run_tool;
    ASSERT_EQ(run_tool({devicectl, "init"}).status, 0);
    get_log() << u"before\n";
    ASSERT_EQ(run_tool({devicectl, "reg", "set", "HKCU\\Software\\QUARN", "Log", "dword", "1"}).status, 0);
    get_log() << u"after\n";
    std::ifstream in(device.host("Temp/foundation_tests.txt"), std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, std::string("\xFF\xFE"
                               "a\0f\0t\0e\0r\0\n\0",
                               14));
    ASSERT_EQ(run_tool({devicectl, "reg", "set", "HKCU\\Software\\QUARN", "Log", "dword", "0"}).status, 0);
    get_log();
}

}  // namespace
