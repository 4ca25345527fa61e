// Opening files through the shell, and the wait cursor.
#include "foundation/shell_actions.h"
#include "foundation/log.h"
#include "foundation/registry.h"
#include "platform/device/special_folders.h"
#include "platform/gdi/gdi.h"
#include "platform/process/shell_execute.h"
#include "tests/support/device_log.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

class ExecuteFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ce::create_device_folders());
        ASSERT_TRUE(log_.emplace().on());
        // A program of the device: any host executable under an .exe name.
        fs::copy_file("/bin/true", device.host("Windows/ok.exe"));
    }
    std::string shell_log() const { return testing_support::read_file(device.root() / ".device" / "shell.log"); }
    std::u16string log_text() const {
        return testing_support::read_device_log_units(device.host("Temp/foundation_tests.txt"));
    }
    testing_support::TempDevice device;
    std::optional<testing_support::DeviceLog> log_;  // goes before the device
};

TEST_F(ExecuteFile, RunsADeviceProgramGivenWithAPlaceholder) {
    EXPECT_TRUE(execute_file(u"%windows%/ok.exe", u"record now"));
    EXPECT_NE(log_text().find(u"execute_file(\\Windows\\ok.exe} {record now)\n"), std::u16string::npos)
        << "the file is logged expanded";
    EXPECT_NE(shell_log().find("ok.exe"), std::string::npos);
}

TEST_F(ExecuteFile, FailsForWhatTheShellCannotOpen) {
    const struct {
        const char16_t* file;
        const char* why;
    } rows[] = {
        {u"%windows%/missing.exe", "no such program"},
        {u"\\Windows\\..\\..\\etc\\passwd", "outside the device"},
    };
    for (const auto& row : rows) EXPECT_FALSE(execute_file(row.file, u"")) << row.why;
}

TEST(WaitCursor, ShowsTheWaitCursorAndGivesTheOldOneBack) {
    testing_support::TempDevice device;
    const ce::HCURSOR arrow = ce::LoadCursorW(nullptr, ce::IDC_ARROW);
    ce::SetCursor(arrow);
    {
        WaitCursor outer;
        EXPECT_EQ(ce::GetCursor(), ce::LoadCursorW(nullptr, ce::IDC_WAIT));
        {
            WaitCursor inner;
            EXPECT_EQ(ce::GetCursor(), ce::LoadCursorW(nullptr, ce::IDC_WAIT));
        }
        EXPECT_EQ(ce::GetCursor(), ce::LoadCursorW(nullptr, ce::IDC_WAIT)) << "nested: still waiting";
    }
    EXPECT_EQ(ce::GetCursor(), arrow);
}

}  // namespace
