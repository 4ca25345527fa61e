// skinview as a device program: started on a fresh headless device it shows
// the sample form on the device's screen, devicectl screenshot sees it as
// the reference picture, and devicectl key Esc closes it.
#include "platform/window/screen.h"
#include "platform/window/window_table.h"
#include "tests/support/temp_device.h"

#include "tests/support/eventually.h"
#include "tests/support/host_files.h"
#include "tests/support/image_compare.h"
#include "tests/support/run_tool.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string bin = VOXTREL_BIN_DIR;
const std::string sample_skin = bin + "/skins/sample/sample.skin";
const std::string reference = std::string(VOXTREL_SOURCE_DIR) + "/tests/skin/data/sample_form.png";

using testing_support::eventually;

int devicectl(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{bin + "/devicectl"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testing_support::run_tool(argv).status;
}

// Pixels below the title bar that differ by more than a small colour
// distance (as the screenshot test of skinview counts them); -1 when there
// is no count. The title bar is the device shell's, drawn once it knows the
// window's title, and the reference, skinview's own picture, has none.
long differing_pixels(const fs::path& a, const std::string& b) {
    const std::string below_title_bar = "[240x294+0+26]";
    return testing_support::differing_pixels(a.string() + below_title_bar, b + below_title_bar);
}

class SkinviewOnTheScreen : public ::testing::Test {
protected:
    ~SkinviewOnTheScreen() override {
        if (viewer_ > 0) {
            ::kill(viewer_, SIGKILL);
            ::waitpid(viewer_, nullptr, 0);
        }
        devicectl({"shell", "stop"});
    }
    void start_viewer(std::vector<std::string> options = {}) {
        std::vector<std::string> args{bin + "/skinview", sample_skin};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Headless even when the test runs where a display exists.
        std::vector<std::string> own_env = testing_support::environment_with({"VOXTREL_DISPLAY=headless"});
        std::vector<char*> env;
        for (auto& e : own_env) env.push_back(e.data());
        env.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawn(&viewer_, argv[0], &quiet, nullptr, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&quiet);
        ASSERT_EQ(spawned, 0);
    }
    // The viewer's exit status, or -1 when it is still running after `ms`.
    int exit_within(int ms) {
        int status = 0;
        const bool ended = eventually([&] { return ::waitpid(viewer_, &status, WNOHANG) == viewer_; }, ms);
        if (!ended) return -1;
        viewer_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    testing_support::TempDevice device_;
    pid_t viewer_ = -1;
};

TEST_F(SkinviewOnTheScreen, ShowsTheSampleFormUntilEscCloses) {
    start_viewer();
    ASSERT_TRUE(eventually([&] { return ce::FindWindow(u"SkinView", nullptr) != nullptr; }))
        << "skinview never showed its window";
    ASSERT_TRUE(eventually([&] { return ce::display_owner_process() != 0; })) << "nothing shows the screen";

    // Owning the screen starts with the first paint; the screenshot matches
    // once that paint has ended.
    const fs::path shot = device_.root() / "out.png";
    long differing = -1;
    eventually([&] {
        if (devicectl({"screenshot", shot.string()}) != 0) return false;
        differing = differing_pixels(shot, reference);
        return differing >= 0 && differing <= 40;
    });
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_GE(differing, 0) << "compare failed";
    EXPECT_LE(differing, 40);

    // Still there while nobody closes it.
    EXPECT_EQ(exit_within(200), -1);
    ASSERT_EQ(devicectl({"key", "Esc"}), 0);
    EXPECT_EQ(exit_within(10000), 0);
    EXPECT_EQ(ce::FindWindow(u"SkinView", nullptr), nullptr);
}

// Keys other than Esc reach the form's window and leave it open.
TEST_F(SkinviewOnTheScreen, OtherKeysLeaveItOpen) {
    start_viewer();
    ASSERT_TRUE(eventually([&] { return ce::FindWindow(u"SkinView", nullptr) != nullptr; }));
    ASSERT_TRUE(eventually([&] { return ce::display_owner_process() != 0; }));
    for (const char* key : {"Enter", "Left", "a", "F1"}) {
        SCOPED_TRACE(key);
        ASSERT_EQ(devicectl({"key", key}), 0);
    }
    EXPECT_EQ(exit_within(300), -1);
    ASSERT_EQ(devicectl({"key", "Esc"}), 0);
    EXPECT_EQ(exit_within(10000), 0);
}

// A screenshot that cannot be written is an error, and the window goes
// away with it instead of waiting for a key nobody will press.
TEST_F(SkinviewOnTheScreen, AnUnwritableScreenshotEndsWithAnError) {
    start_viewer({"--screenshot", (device_.root() / "no" / "such" / "folder.png").string()});
    EXPECT_EQ(exit_within(10000), 1);
    EXPECT_EQ(ce::FindWindow(u"SkinView", nullptr), nullptr);
}

}  // namespace
