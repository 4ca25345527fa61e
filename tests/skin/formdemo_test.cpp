// The test skin's forms in a device program (formdemo), driven as a person
// would through devicectl on a fresh headless device: screenshots against
// references with and without "Flicker", taps, keys and typed text, the
// inner form modal over the outer one, and command lines of second starts.
#include "platform/window/screen.h"
#include "platform/window/window_table.h"
#include "tests/skin/form_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/host_files.h"
#include "tests/support/image_compare.h"
#include "tests/support/run_tool.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::eventually;

const std::string bin = VOXTREL_BIN_DIR;
const std::string data = std::string(VOXTREL_SOURCE_DIR) + "/tests/skin/data/";

testing_support::ToolResult devicectl(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), bin + "/devicectl");
    return testing_support::run_tool(arguments);
}

class FormDemo : public ::testing::Test {
protected:
    FormDemo() : device_(form_testing::headless_profile()) {
        ce::shutdown_display();
        form_testing::compile_into(device_, form_testing::test_skin_source, "forms");
        skin_ = device_.host("Temp/forms.skin").string();
    }
    ~FormDemo() override {
        if (demo_ > 0) {
            ::kill(demo_, SIGKILL);
            ::waitpid(demo_, nullptr, 0);
        }
        devicectl({"shell", "stop"});
    }
    void start() {
        std::vector<std::string> args{bin + "/formdemo", skin_};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&demo_, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        ASSERT_TRUE(noted("outer shown"));
        ASSERT_TRUE(eventually([&] { return ce::FindWindow(u"PellardClass_FormDemo", nullptr) != nullptr; }));
        ASSERT_TRUE(eventually([&] { return ce::display_owner_process() != 0; })) << "nothing shows the screen";
    }
    std::string notes() const { return testing_support::read_file(device_.host("Temp/formdemo.txt")); }
    bool noted(const std::string& text, int ms = 10000) const {
        return eventually([&] { return notes().find(text + "\n") != std::string::npos; }, ms);
    }
    // Waits for the screen to match the reference (a paint may still run).
    long screen_against(const std::string& reference) {
        const fs::path shot = device_.host("shot.png");
        long differing = -1;
        eventually([&] {
            if (devicectl({"screenshot", shot.string()}).status != 0) return false;
            differing = testing_support::differing_pixels(shot, data + reference);
            return differing >= 0 && differing <= 40;
        });
        return differing;
    }
    void run(const std::vector<std::string>& arguments) {
        const auto r = devicectl(arguments);
        ASSERT_EQ(r.status, 0) << r.out;
    }
    int exit_status(int ms) {
        int status = 0;
        if (!eventually([&] { return ::waitpid(demo_, &status, WNOHANG) == demo_; }, ms)) return -1;
        demo_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    testing_support::TempDevice device_;
    std::string skin_;
    pid_t demo_ = -1;
};

TEST_F(FormDemo, TheInnerFormRunsOverTheOuterAndClosingItReturnsThere) {
    for (const char* flicker : {"0", "1"}) {
        SCOPED_TRACE(std::string("Flicker ") + flicker);
        run({"reg", "set", "HKEY_CURRENT_USER\\Software\\QUARN", "Flicker", "dword", flicker});
        fs::remove(device_.host("Temp/formdemo.txt"));
        start();
        EXPECT_LE(screen_against("formdemo_outer.png"), 40);
        run({"tap", "120", "100"});  // "Open the inner form"
        ASSERT_TRUE(noted("inner shown"));
        EXPECT_LE(screen_against("formdemo_inner.png"), 40);
        // The outer form takes no tap while the inner one is up.
        run({"tap", "120", "250"});
        EXPECT_FALSE(noted("click Quit", 300));
        run({"key", "Esc"});  // the Back key
        ASSERT_TRUE(noted("inner closed"));
        EXPECT_LE(screen_against("formdemo_outer.png"), 40);
        // Keys move the focus and type; Enter presses the focused button.
        run({"key", "Down"});
        run({"type", "Hi"});
        ASSERT_TRUE(noted("typed Hi"));
        run({"key", "Down"});
        run({"key", "Enter"});
        ASSERT_TRUE(noted("click Quit"));
        EXPECT_EQ(exit_status(10000), 0);
        EXPECT_EQ(notes(),
                  "outer shown\nclick Open\ninner shown\nback FormInner\ninner closed\ntyped H\ntyped Hi\n"
                  "click Quit\nouter closed\n");
    }
}

TEST_F(FormDemo, SecondStartsHandTheirCommandLinesOverInOrder) {
    start();
    run({"tap", "120", "100"});
    ASSERT_TRUE(noted("inner shown"));
    const std::string too_long(17 * 1024, 'x');  // 34 KiB as UTF-16
    for (const std::string& words : {std::string("record"), too_long, std::string("stop now")}) {
        const auto r = testing_support::run_tool({bin + "/formdemo", skin_, words});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "forwarded\n");
    }
    ASSERT_TRUE(noted("command stop now"));
    const std::string all = notes();
    EXPECT_LT(all.find("command record\n"), all.find("command stop now\n"));
    EXPECT_EQ(all.find("xxxx"), std::string::npos);
    // The forms are still there and usable.
    run({"key", "Enter"});  // Back, focused on the inner form
    ASSERT_TRUE(noted("inner closed"));
    run({"tap", "120", "250"});
    EXPECT_EQ(exit_status(10000), 0);
}

}  // namespace
