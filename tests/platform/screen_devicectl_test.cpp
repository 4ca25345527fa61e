// devicectl screenshot, tap, key and type against a second process of the
// device (wintest-peer) whose window the device shell shows, headless.
#include "platform/gdi/image_decoder.h"
#include "platform/window/device_shell.h"
#include "platform/window/screen.h"
#include "tests/platform/gdi_test_support.h"
#include "tests/support/eventually.h"
#include "tests/support/host_files.h"
#include "tests/support/run_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string devicectl = std::string(VOXTREL_BIN_DIR) + "/devicectl";
const std::string peer_binary = std::string(VOXTREL_BIN_DIR) + "/wintest-peer";

struct Outcome {
    int status;
    std::string out;
};

Outcome run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), devicectl);
    const auto got = testing_support::run_tool(arguments);
    return {got.status, got.out};
}

using testing_support::eventually;
using testing_support::read_file;

std::optional<ce::gdi::DecodedImage> read_png(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ce::gdi::decode_image(bytes);
}

class ScreenDevicectl : public ::testing::Test {
protected:
    ScreenDevicectl() : device_(gdi_testing::profile_with(32)) {}
    ~ScreenDevicectl() override {
        if (peer_ > 0) {
            ::kill(peer_, SIGTERM);
            ::waitpid(peer_, nullptr, 0);
        }
        run({"shell", "stop"});
    }
    // A window of the peer at 10,40 of 100 x 80, painted red.
    void start_peer() {
        const std::string command_line = "screen PeerScreen FF0000 10 40 100 80";
        std::vector<char*> argv{const_cast<char*>(peer_binary.c_str()), const_cast<char*>(command_line.c_str()),
                                nullptr};
        ASSERT_EQ(posix_spawn(&peer_, peer_binary.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        ASSERT_TRUE(eventually([&] { return fs::exists(device_.host(".device/peer-painted-PeerScreen")); }));
        // The shell it started shows the screen.
        ASSERT_TRUE(eventually([&] { return ce::display_owner_process() != 0; }));
        ASSERT_EQ(ce::display_owner_process(), ce::device_shell_process());
    }
    std::string input_log() { return read_file(device_.host(".device/peer-input-PeerScreen.txt")); }
    bool logged(const std::string& text) {
        return eventually([&] { return input_log().find(text) != std::string::npos; }, 5000);
    }

    testing_support::TempDevice device_;
    pid_t peer_ = -1;
};

TEST_F(ScreenDevicectl, ScreenshotShowsThePeersWindow) {
    start_peer();
    const fs::path shot = device_.host("shot.png");
    const Outcome r = run({"screenshot", shot.string()});
    ASSERT_EQ(r.status, 0) << r.out;
    auto image = read_png(shot);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 240);
    ASSERT_EQ(image->height, 320);
    const struct {
        int x, y;
        std::uint32_t rgb;
    } cases[] = {{10, 40, 0xFF0000}, {109, 119, 0xFF0000}, {9, 40, 0}, {110, 119, 0}, {10, 120, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(image->pixels[size_t(c.y) * 240 + size_t(c.x)] & 0xFFFFFF, c.rgb) << c.x << "," << c.y;
}

TEST_F(ScreenDevicectl, TapKeyAndTypeReachThePeersWindow) {
    start_peer();
    Outcome r = run({"tap", "30", "70"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(logged("down 20,30\nup 20,30\n")) << input_log();
    r = run({"key", "Enter"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(logged("key 13\nchar \r\n")) << input_log();
    r = run({"key", "q"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(logged("key 81\nchar q\n")) << input_log();
    r = run({"key", "#"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(logged("key 120\nchar #\n")) << input_log();
    r = run({"type", "hé"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(logged("char h\nchar é\n")) << input_log();
}

TEST_F(ScreenDevicectl, BadArgumentsAreRefused) {
    start_peer();
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"key", "Nope"}, "unknown key \"Nope\""},
        {{"tap", "240", "5"}, "off the 240x320 screen"},
        {{"tap", "-1", "5"}, "off the"},
        {{"tap", "1x", "5"}, "usage: devicectl tap X Y"},
        {{"tap", "1"}, "usage: devicectl tap X Y"},
        {{"screenshot"}, "usage: devicectl screenshot FILE.png"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.arguments);
        EXPECT_NE(r.status, 0) << c.says;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.says << ": " << r.out;
    }
    EXPECT_EQ(input_log(), "") << "nothing reached the program";
}

TEST_F(ScreenDevicectl, WithoutAProgramTheScreenIsBlankAndInputHasNowhereToGo) {
    const fs::path shot = device_.host("blank.png");
    Outcome r = run({"screenshot", shot.string()});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("no program shows the screen"), std::string::npos) << r.out;
    auto image = read_png(shot);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 240);
    EXPECT_EQ(image->height, 320);
    EXPECT_EQ(image->pixels[0] & 0xFFFFFF, 0u);
    r = run({"tap", "1", "1"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("no program shows the screen"), std::string::npos) << r.out;
    // The screen outlives the program; once the shell is gone too, nothing
    // shows it.
    start_peer();
    ::kill(peer_, SIGKILL);
    ::waitpid(peer_, nullptr, 0);
    peer_ = -1;
    EXPECT_TRUE(eventually([&] {
        run({"screenshot", shot.string()});
        auto after = read_png(shot);
        return after && (after->pixels[size_t(50) * 240 + 50] & 0xFFFFFF) == 0;
    })) << "the ended program's window is gone from the screen";
    EXPECT_NE(ce::display_owner_process(), 0u);
    ASSERT_EQ(run({"shell", "stop"}).status, 0);
    EXPECT_EQ(ce::display_owner_process(), 0u);
    r = run({"key", "Enter"});
    EXPECT_NE(r.status, 0);
}

}  // namespace
