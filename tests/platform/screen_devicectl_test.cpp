// devicectl screenshot, tap, key and type against a second process of the
// device that shows the screen (wintest-peer), headless.
#include "platform/gdi/image_decoder.h"
#include "platform/window/screen.h"
#include "tests/platform/gdi_test_support.h"
#include "tests/support/peer_checks.h"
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
    }
    // A window of the peer at 10,20 of 100 x 80, painted red.
    void start_peer() {
        const std::string command_line = "screen PeerScreen FF0000 10 20 100 80";
        std::vector<char*> argv{const_cast<char*>(peer_binary.c_str()), const_cast<char*>(command_line.c_str()),
                                nullptr};
        ASSERT_EQ(posix_spawn(&peer_, peer_binary.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        ASSERT_TRUE(eventually([&] { return fs::exists(device_.host(".device/peer-painted-PeerScreen")); }));
        ASSERT_TRUE(eventually([&] { return ce::display_owner_process() == ce::DWORD(peer_); }));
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
    } cases[] = {{10, 20, 0xFF0000}, {109, 99, 0xFF0000}, {9, 20, 0}, {110, 99, 0}, {10, 100, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(image->pixels[size_t(c.y) * 240 + size_t(c.x)] & 0xFFFFFF, c.rgb) << c.x << "," << c.y;
}

TEST_F(ScreenDevicectl, TapKeyAndTypeReachThePeersWindow) {
    start_peer();
    Outcome r = run({"tap", "30", "50"});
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
    // A dead owner is no owner.
    start_peer();
    ::kill(peer_, SIGKILL);
    ::waitpid(peer_, nullptr, 0);
    peer_ = -1;
    EXPECT_EQ(ce::display_owner_process(), 0u);
    r = run({"key", "Enter"});
    EXPECT_NE(r.status, 0);
}

}  // namespace
