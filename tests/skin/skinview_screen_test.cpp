// skinview as a device program: started on a fresh headless device it shows
// the sample form on the device's screen, devicectl screenshot sees it as
// the reference picture, and devicectl key Esc closes it.
#include "platform/window/screen.h"
#include "platform/window/window_table.h"
#include "tests/support/temp_device.h"

#include "tests/support/eventually.h"
#include "tests/support/host_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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

int devicectl(const std::string& arguments) {
    const int raw = std::system((bin + "/devicectl " + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Pixels that differ by more than a small colour distance (as the
// screenshot test of skinview counts them), below the shell's title bar:
// the window covers the rest of the screen.
long differing_pixels(const fs::path& a, const std::string& b, const fs::path& scratch) {
    const fs::path out = scratch / "compare.txt";
    const std::string below_title = "[240x294+0+26]";
    const std::string command = "compare -metric AE -fuzz 6% '" + a.string() + below_title + "' '" + b + below_title +
                                "' null: 2>'" + out.string() + "'";
    std::system(command.c_str());
    std::FILE* f = std::fopen(out.c_str(), "r");
    if (!f) return -1;
    double count = -1;
    if (std::fscanf(f, "%lf", &count) != 1) count = -1;
    std::fclose(f);
    return long(count);
}

class SkinviewOnTheScreen : public ::testing::Test {
protected:
    ~SkinviewOnTheScreen() override {
        if (viewer_ > 0) {
            ::kill(viewer_, SIGKILL);
            ::waitpid(viewer_, nullptr, 0);
        }
        devicectl("shell stop");
    }
    void start_viewer(std::vector<std::string> options = {}) {
        std::vector<std::string> args{bin + "/skinview", sample_skin};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Headless even when the test runs where a display exists.
        std::string headless = "VOXTREL_DISPLAY=headless";
        std::vector<char*> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("VOXTREL_DISPLAY=", 0) != 0) env.push_back(*e);
        env.push_back(headless.data());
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
        if (devicectl("screenshot '" + shot.string() + "'") != 0) return false;
        differing = differing_pixels(shot, reference, device_.root());
        return differing >= 0 && differing <= 40;
    });
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_GE(differing, 0) << "compare failed";
    EXPECT_LE(differing, 40);

    // Still there while nobody closes it.
    EXPECT_EQ(exit_within(200), -1);
    ASSERT_EQ(devicectl("key Esc"), 0);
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
        ASSERT_EQ(devicectl(std::string("key ") + key), 0);
    }
    EXPECT_EQ(exit_within(300), -1);
    ASSERT_EQ(devicectl("key Esc"), 0);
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
