// Platform detection and the call notification as the program sees them,
// with the log lines it leaves.
#include "foundation/app_notification.h"
#include "foundation/dynamic_library.h"
#include "foundation/log.h"
#include "foundation/platform_detection.h"
#include "foundation/registry.h"
#include "platform/device/special_folders.h"
#include "tests/support/device_log.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace {

std::string log_text(const testing_support::TempDevice& device) {
    return testing_support::read_device_log(device.host("Temp/foundation_tests.txt"));
}

struct PlatformCase {
    const char* platform;
    int os_major;
    bool smartphone;
    bool new_shell;
};

class PlatformDetection : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(PlatformDetection, TellsTheEditionAndTheShell) {
    auto profile = ce::default_device_profile();
    profile.set("platform", GetParam().platform);
    profile.set("os_major", std::to_string(GetParam().os_major));
    testing_support::TempDevice device(profile);
    forget_platform_detection_for_testing();
    EXPECT_EQ(is_smartphone(), GetParam().smartphone);
    EXPECT_EQ(is_new_shell(), GetParam().new_shell);
    forget_platform_detection_for_testing();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformDetection,
    ::testing::Values(PlatformCase{"Smartphone", 4, true, true}, PlatformCase{"SMARTPHONE", 5, true, true},
                      PlatformCase{"PocketPC", 5, false, true}, PlatformCase{"PocketPC", 4, false, false}),
    [](const auto& row) { return std::string(row.param.platform) + "_" + std::to_string(row.param.os_major); });

class CallNotification : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ce::create_device_folders());
        ASSERT_TRUE(log_.emplace().on());
    }
    testing_support::TempDevice device_;
    std::optional<testing_support::DeviceLog> log_;  // goes before the device
    const std::u16string command_ = u"\"\\Program Files\\Voxtrel\\VoxtrelCommands.exe\" call";
};

TEST_F(CallNotification, RegisteringTwiceSucceedsBothTimes) {
    EXPECT_TRUE(shell_library().is_loaded());
    EXPECT_TRUE(set_app_notification(u"QuarnVoxtrel.Call", command_));
    EXPECT_TRUE(set_app_notification(u"QuarnVoxtrel.Call", command_));
    const std::string log = log_text(device_);
    EXPECT_NE(log.find("set_app_notification QuarnVoxtrel.Call \"\\Program Files\\Voxtrel\\VoxtrelCommands.exe\" call\n"
                       "set_app_notification fun good\nset_app_notification result=0\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("set_app_notification result=-2147023654\n"), std::string::npos) << log;  // 0x800704DA
}

TEST_F(CallNotification, StoppingOneThatDoesNotExistSucceedsAndLogsTheCode) {
    EXPECT_TRUE(stop_app_notification(u"QuarnVoxtrel.Call"));
    const std::string log = log_text(device_);
    EXPECT_NE(log.find("stop_app_notification fun good\nstop_app_notification result=-2147024894\n"), std::string::npos)
        << log;
}

TEST_F(CallNotification, AStopTheShellCouldNotMakeIsReportedAsFailed) {
    ASSERT_TRUE(set_app_notification(u"QuarnVoxtrel.Call", command_));
    // The database becomes unreadable for the shell (the registry keeps the
    // connection it has).
    const auto db = ce::device_state_dir() / "registry.db";
    for (const char* tail : {"", "-wal", "-shm"})
        std::filesystem::rename(db.string() + tail, ce::device_state_dir() / (std::string("old") + tail));
    std::ofstream(db) << "this is not a database, and it is long enough to be read as a header of one at all....";
    EXPECT_FALSE(stop_app_notification(u"QuarnVoxtrel.Call"));
    EXPECT_NE(log_text(device_).find("stop_app_notification result=-2147023880\n"), std::string::npos)  // 0x800703F8
        << log_text(device_);
}

TEST_F(CallNotification, MissingShellFunctionsFailQuietly) {
    auto p = ce::device_profile();
    p.set("no_notifications", "1");
    ASSERT_TRUE(p.save(ce::device_profile_path()));
    EXPECT_FALSE(set_app_notification(u"QuarnVoxtrel.Call", command_));
    EXPECT_FALSE(stop_app_notification(u"QuarnVoxtrel.Call"));
    EXPECT_EQ(log_text(device_).find("fun good"), std::string::npos);
}

TEST(DynamicLibraryTest, LoadsByExpandedPathAndReleases) {
    testing_support::TempDevice device;
    struct Case {
        const char16_t* path;
        bool loads;
    };
    const Case cases[] = {
        {u"aygshell.dll", true},
        {u"%windows%/aygshell.dll", true},
        {u"\\Windows\\no-such-library.dll", false},
    };
    for (const auto& c : cases) {
        DynamicLibrary library(c.path);
        EXPECT_EQ(library.is_loaded(), c.loads);
        EXPECT_EQ(library.function("RegistryNotifyApp") != nullptr, c.loads);
        library.release();
        EXPECT_FALSE(library.is_loaded());
        EXPECT_EQ(library.function("RegistryNotifyApp"), nullptr);
    }
}

}  // namespace
