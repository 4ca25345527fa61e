// The device shell: programs' windows composed on one screen in the
// device's z-order with the title bar, taps and keys handed to the program
// that owns the window, the OK button, the input panel, a new screen size,
// and the shell's own life. Headless, with wintest-peer as the programs.
#include "platform/gdi/image_decoder.h"
#include "platform/system/system_info.h"
#include "platform/window/device_shell.h"
#include "platform/window/screen.h"
#include "platform/window/window.h"
#include "platform/window/window_table.h"
#include "tests/platform/gdi_test_support.h"
#include "tests/support/devicectl.h"
#include "tests/support/eventually.h"
#include "tests/support/host_files.h"
#include "tests/support/run_tool.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::eventually;
using testing_support::read_file;

const std::string peer_binary = std::string(VOXTREL_BIN_DIR) + "/wintest-peer";

using Outcome = testing_support::ToolResult;
Outcome run(const std::string& arguments) {
    return testing_support::devicectl(arguments);
}

struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }
    // Pixels of one colour inside a rectangle.
    int count(ce::RECT r, std::uint32_t rgb) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += at(x, y) == rgb;
        return n;
    }
};

// Gone, or a zombie nobody has reaped yet (the shell is nobody's child).
bool ended(ce::DWORD pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    return close == std::string::npos || stat.size() < close + 3 || stat[close + 2] == 'Z';
}

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlack = 0, kWhite = 0xFFFFFF;
constexpr std::uint32_t kBar = 0x103C8C;  // the chrome's blue, as RGB

class ShellScreen : public ::testing::Test {
protected:
    explicit ShellScreen(ce::DeviceProfile profile = gdi_testing::profile_with(32)) : device_(profile) {}
    ~ShellScreen() override {
        for (pid_t p : peers_) {
            ::kill(p, SIGKILL);
            ::waitpid(p, nullptr, 0);
        }
        run("shell stop");
    }

    // A program with one window; `ready` names the file it leaves once painted.
    pid_t start(const std::string& command_line, const std::string& cls) {
        std::vector<char*> argv{const_cast<char*>(peer_binary.c_str()), const_cast<char*>(command_line.c_str()),
                                nullptr};
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, peer_binary.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        peers_.push_back(pid);
        EXPECT_TRUE(eventually([&] { return fs::exists(device_.host(".device/peer-painted-" + cls)); }))
            << cls << " never painted";
        EXPECT_TRUE(eventually([&] { return ce::device_shell_process() != 0; })) << "no shell started";
        return pid;
    }
    void end(pid_t pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        std::erase(peers_, pid);
    }

    Shot shot() {
        Shot s;
        const fs::path file = device_.host("shot.png");
        const Outcome r = run("screenshot " + file.string());
        EXPECT_EQ(r.status, 0) << r.out;
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (auto image = ce::gdi::decode_image(bytes)) {
            s.width = image->width;
            s.height = image->height;
            s.pixels = image->pixels;
        }
        return s;
    }
    // Waits until the screenshot shows `rgb` at x, y.
    bool shows(int x, int y, std::uint32_t rgb) {
        return eventually([&] {
            const Shot s = shot();
            return s.width > x && s.height > y && s.at(x, y) == rgb;
        });
    }

    std::string log(const std::string& cls) { return read_file(device_.host(".device/peer-input-" + cls + ".txt")); }
    bool logged(const std::string& cls, const std::string& text) {
        return eventually([&] { return log(cls).find(text) != std::string::npos; }, 5000);
    }
    void clear_log(const std::string& cls) { fs::remove(device_.host(".device/peer-input-" + cls + ".txt")); }

    testing_support::TempDevice device_;
    std::vector<pid_t> peers_;
};

// Two programs: the later window lies on top; each tap reaches the program
// whose window is under the stylus; when the one in front ends, the other
// shows whole again and still takes taps and keys.
TEST_F(ShellScreen, TwoProgramsShareTheScreenInZOrder) {
    start("screen Back FF0000 10 40 100 80", "Back");
    const pid_t front = start("screen Front 00FF00 60 80 100 80", "Front");
    const struct {
        int x, y;
        std::uint32_t rgb;
    } before[] = {
        {10, 40, kRed},     {59, 119, kRed},     // only the lower window
        {60, 80, kGreen},   {109, 119, kGreen},  // where the upper one covers it
        {159, 159, kGreen}, {160, 159, kBlack},  // the upper one's corner and beyond
        {5, 5, kBar},                            // the title bar
        {5, 300, kBar},                          // the menu bar's place
    };
    ASSERT_TRUE(shows(100, 100, kGreen));
    const Shot s = shot();
    ASSERT_EQ(s.width, 240);
    for (const auto& c : before) EXPECT_EQ(s.at(c.x, c.y), c.rgb) << c.x << "," << c.y;

    ASSERT_EQ(run("tap 20 50").status, 0);
    ASSERT_EQ(run("tap 100 100").status, 0);
    EXPECT_TRUE(logged("Back", "down 10,10\nup 10,10\n")) << log("Back");
    EXPECT_TRUE(logged("Front", "down 40,20\nup 40,20\n")) << log("Front");
    ASSERT_EQ(run("key q").status, 0);
    EXPECT_TRUE(logged("Front", "key 81\nchar q\n")) << "keys go to the window in front: " << log("Front");

    end(front);
    EXPECT_TRUE(shows(100, 100, kRed)) << "the lower window shows where the upper one was";
    EXPECT_EQ(shot().at(140, 150), kBlack);
    ASSERT_EQ(run("tap 100 100").status, 0);
    EXPECT_TRUE(logged("Back", "down 90,60\nup 90,60\n")) << log("Back");
    ASSERT_EQ(run("key Enter").status, 0);
    EXPECT_TRUE(logged("Back", "key 13\nchar \r\n")) << log("Back");
}

// SetForegroundWindow from another process brings a window to the top of
// the one screen (the single-instance check relies on it).
TEST_F(ShellScreen, ForegroundWindowOfAnotherProgramComesOnTop) {
    start("screen Back FF0000 10 40 100 80", "Back");
    start("screen Front 00FF00 60 80 100 80", "Front");
    ASSERT_TRUE(shows(100, 100, kGreen));
    const ce::HWND back = ce::FindWindow(u"Back", nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(ce::SetForegroundWindow(back));
    EXPECT_TRUE(shows(100, 100, kRed));
    ASSERT_EQ(run("tap 100 100").status, 0);
    EXPECT_TRUE(logged("Back", "down 90,60\n")) << log("Back");
}

// The title bar names the window in front; its OK button sends WM_COMMAND
// IDOK to that window and goes when the window hides it.
TEST_F(ShellScreen, TitleBarShowsTheTitleAndItsOkButton) {
    start("chrome Form Recorder 00FF00 0 26 240 268", "Form");
    ASSERT_TRUE(shows(100, 100, kGreen));
    const ce::RECT title{0, 0, 150, 26}, ok{196, 0, 240, 26};
    Shot s = shot();
    EXPECT_GT(s.count(title, kWhite), 30) << "the title's letters";
    EXPECT_GT(s.count(ok, kWhite), 40) << "the OK button";
    ASSERT_EQ(run("tap 218 13").status, 0);
    EXPECT_TRUE(logged("Form", "command 1\n")) << log("Form");
    EXPECT_EQ(log("Form").find("down"), std::string::npos) << "a tap on the chrome is not the window's";

    ASSERT_EQ(run("key H").status, 0);
    EXPECT_TRUE(eventually([&] { return shot().count(ok, kWhite) == 0; })) << "OK hidden";
    clear_log("Form");
    ASSERT_EQ(run("tap 218 13").status, 0);
    ASSERT_EQ(run("tap 100 100").status, 0);
    EXPECT_TRUE(logged("Form", "down 100,74\n"));
    EXPECT_EQ(log("Form").find("command"), std::string::npos) << log("Form");
}

// Whether the lines of `expected` appear in `text` in that order (the
// characters a key types may come between them).
bool in_order(const std::string& text, const std::string& expected) {
    std::istringstream want(expected);
    size_t at = 0;
    for (std::string line; std::getline(want, line);) {
        const size_t found = text.find(line + "\n", at);
        if (found == std::string::npos || (found != 0 && text[found - 1] != '\n')) return false;
        at = found + line.size() + 1;
    }
    return true;
}

// Key names, chords with Shift, Ctrl and Alt, hold and drag arrive as the
// messages a person's keys and stylus make.
TEST_F(ShellScreen, ChordsHoldAndDragArriveAsTheirMessages) {
    start("chrome Form Keys 00FF00 0 26 240 268", "Form");
    const struct {
        const char* arguments;
        const char* messages;
    } cases[] = {
        {"key Shift+Left", "key 16\nkey 37\nkeyup 37\nkeyup 16\n"},
        {"key Ctrl+c", "key 17\nkey 67\nkeyup 67\nkeyup 17\n"},
        {"key Ctrl+Shift+End", "key 17\nkey 16\nkey 35\nkeyup 35\nkeyup 16\nkeyup 17\n"},
        {"key Alt+x", "syskey 18\nsyskey 88\nsyschar x\nsyskeyup 88\nsyskeyup 18\n"},
        {"key ContextMenu", "key 93\nkeyup 93\n"},
        {"key Insert", "key 45\nkeyup 45\n"},
        {"drag 10 50 70 110 100", "down 10,24\nmove 22,36\nmove 34,48\nmove 46,60\nmove 58,72\nmove 70,84\nup 70,84\n"},
    };
    for (const auto& c : cases) {
        clear_log("Form");
        const Outcome r = run(c.arguments);
        ASSERT_EQ(r.status, 0) << c.arguments << ": " << r.out;
        EXPECT_TRUE(eventually([&] { return in_order(log("Form"), c.messages); }, 5000)) << c.arguments << " gave\n"
                                                                                         << log("Form");
        // Nothing else reaches the window before the first message.
        EXPECT_EQ(log("Form").rfind(std::string(c.messages).substr(0, 4), 0), 0u) << c.arguments;
    }
    clear_log("Form");
    ASSERT_EQ(run("hold 100 100 600").status, 0);
    ASSERT_TRUE(logged("Form", "held "));
    const std::string text = log("Form");
    EXPECT_EQ(text.find("down 100,74\nup 100,74\nheld "), 0u) << text;
    EXPECT_GE(std::stoi(text.substr(text.find("held ") + 5)), 550) << text;
}

TEST_F(ShellScreen, BadInputVerbsAreRefused) {
    start("chrome Form Keys 00FF00 0 26 240 268", "Form");
    const struct {
        const char* arguments;
        const char* says;
    } cases[] = {
        {"key Hyper+a", "unknown modifier \"Hyper\""}, {"key Shift+Nope", "unknown key \"Nope\""},
        {"hold 10", "usage: devicectl hold"},          {"hold 10 10 -5", "usage: devicectl hold"},
        {"hold 10 400", "off the 240x320 screen"},     {"drag 1 2 3", "usage: devicectl drag"},
        {"drag 1 2 300 4", "off the 240x320 screen"},  {"sip maybe", "usage: devicectl sip"},
        {"screen 0 320", "usage: devicectl screen"},   {"screen 240 320 x", "usage: devicectl screen"},
        {"shell go", "usage: devicectl shell"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.arguments);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.arguments << ": " << r.out;
    }
    EXPECT_EQ(log("Form"), "") << "nothing reached the program";
}

// The input panel: up and down through devicectl and SHSipPreference, each
// change heard as WM_SETTINGCHANGE 224, the visible desktop shrinking by
// its height, its keys typing into the window in front.
TEST_F(ShellScreen, InputPanelChangesTheVisibleDesktop) {
    start("chrome Form Sip 00FF00 0 26 240 268", "Form");
    auto visible = [] {
        ce::SIPINFO info{};
        info.cbSize = sizeof info;
        EXPECT_TRUE(ce::SHSipInfo(ce::SPI_GETSIPINFO, 0, &info, 0));
        return std::make_pair(info.fdwFlags & ce::SIPF_ON, info.rcVisibleDesktop);
    };
    auto [on, desktop] = visible();
    EXPECT_EQ(on, 0u);
    EXPECT_EQ(desktop.top, 26);
    EXPECT_EQ(desktop.bottom, 294);

    Outcome r = run("sip on");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(logged("Form", "setting 224\n")) << log("Form");
    std::tie(on, desktop) = visible();
    EXPECT_EQ(on, ce::SIPF_ON);
    EXPECT_EQ(desktop.bottom, 214);
    EXPECT_EQ(desktop.right, 240);
    EXPECT_TRUE(shows(20, 286, 0xC8CED8)) << "the panel covers the window";
    // Row two of the keyboard begins with q, a key 20 pixels wide.
    clear_log("Form");
    ASSERT_EQ(run("tap 10 238").status, 0);
    EXPECT_TRUE(logged("Form", "char q\n")) << log("Form");
    EXPECT_NE(run("sip on").out.find("already on"), std::string::npos);

    clear_log("Form");
    ASSERT_TRUE(ce::SHSipPreference(nullptr, ce::SIP_DOWN));
    EXPECT_TRUE(logged("Form", "setting 224\n")) << log("Form");
    std::tie(on, desktop) = visible();
    EXPECT_EQ(on, 0u);
    EXPECT_EQ(desktop.bottom, 294);
    EXPECT_TRUE(shows(120, 250, kGreen));
}

// A new screen size: the screenshot has it, every window hears
// WM_SETTINGCHANGE 0x3002 and the work area follows.
TEST_F(ShellScreen, ScreenChangeResizesAndAnnounces) {
    start("chrome Form Turn 00FF00 0 26 240 268", "Form");
    ASSERT_TRUE(shows(100, 100, kGreen));
    const Outcome r = run("screen 320 240");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("screen 320x240 at 96 dpi"), std::string::npos) << r.out;
    EXPECT_TRUE(logged("Form", "setting 12290\n")) << log("Form");
    EXPECT_TRUE(eventually([&] { return shot().width == 320; }));
    const Shot s = shot();
    EXPECT_EQ(s.height, 240);
    EXPECT_EQ(s.at(300, 100), kBlack) << "beyond the window, which did not move";
    EXPECT_EQ(s.at(300, 230), kBar);
    ce::RECT work{};
    ASSERT_TRUE(ce::SystemParametersInfo(ce::SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right, 320);
    EXPECT_EQ(work.bottom, 214);
}

// The shell goes when told to and when no program has had a window for the
// profile's idle time; the screen then has no owner.
TEST_F(ShellScreen, ShellEndsWhenStoppedOrIdle) {
    const pid_t p = start("screen Back FF0000 10 40 100 80", "Back");
    EXPECT_NE(run("shell status").out.find("shell running"), std::string::npos);
    Outcome r = run("shell stop");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(ce::device_shell_process(), 0u);
    EXPECT_EQ(ce::display_owner_process(), 0u);
    end(p);

    auto profile = ce::DeviceProfile::load(ce::device_profile_path());
    profile.set("shell_idle_seconds", "1");
    profile.save(ce::device_profile_path());
    const pid_t again = start("screen Back FF0000 10 40 100 80", "Back");
    const ce::DWORD shell = ce::device_shell_process();
    ASSERT_NE(shell, 0u);
    end(again);
    EXPECT_TRUE(eventually([&] { return ce::device_shell_process() == 0; }, 10000)) << "idle shell lingers";
    EXPECT_TRUE(eventually([&] { return ended(shell); })) << "the shell process is still there";
}

// A Smartphone: bars as high as its width asks, the title without an OK
// button, no input panel, and the "tray" window programs post to.
ce::DeviceProfile smartphone_profile() {
    auto p = gdi_testing::profile_with(32);
    p.set("platform", "Smartphone");
    return p;
}

class ShellSmartphone : public ShellScreen {
protected:
    ShellSmartphone() : ShellScreen(smartphone_profile()) {}
};

TEST_F(ShellSmartphone, BarsByWidthAndTheTray) {
    start("chrome Form Memo 00FF00 0 27 240 266", "Form");
    ASSERT_TRUE(shows(100, 100, kGreen));
    const Shot s = shot();
    EXPECT_EQ(s.at(5, 25), kBar) << "title bar 27 high";
    EXPECT_EQ(s.at(5, 27), kGreen);
    EXPECT_EQ(s.at(5, 292), kGreen);
    EXPECT_EQ(s.at(5, 294), kBar) << "soft-key bar 27 high";
    EXPECT_GT(s.count(ce::RECT{0, 0, 150, 27}, kWhite), 30) << "the title";
    EXPECT_EQ(s.count(ce::RECT{196, 0, 240, 27}, kWhite), 0) << "no OK button on a Smartphone";
    const ce::HWND tray = ce::FindWindow(u"tray", u"tray");
    ASSERT_NE(tray, nullptr);
    ce::DWORD pid = 0;
    ce::GetWindowThreadProcessId(tray, &pid);
    EXPECT_EQ(pid, ce::device_shell_process());
    EXPECT_TRUE(ce::PostMessage(tray, ce::WM_USER, 4, 0));
    EXPECT_FALSE(ce::SHSipPreference(nullptr, ce::SIP_UP));
    EXPECT_FALSE(ce::input_panel_shown());
}

// Under a host display: one SDL window for the whole device, whatever the
// number of programs, showing them in z-order; the one behind takes over
// when the one in front ends.
ce::DeviceProfile sdl_profile() {
    auto p = gdi_testing::profile_with(32);
    p.set("display", "sdl");
    p.set("display_zoom", "1");
    return p;
}

class ShellSdl : public ShellScreen {
protected:
    ShellSdl() : ShellScreen(sdl_profile()) {}
};

// Top-level X windows whose title names the device.
int device_windows() {
    int n = 0;
    if (FILE* p = ::popen("xwininfo -root -tree 2>/dev/null", "r")) {
        char line[1024];
        while (std::fgets(line, sizeof line, p)) n += std::strstr(line, "\"Voxtrel device") != nullptr;
        ::pclose(p);
    }
    return n;
}

TEST_F(ShellSdl, OneWindowShowsEveryProgram) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no host display";
    if (std::system("command -v xwininfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xwininfo (x11-utils)";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "host graphics drivers under the leak checker";
#endif
    const int before = device_windows();
    start("screen Back FF0000 10 40 100 80", "Back");
    const pid_t front = start("screen Front 00FF00 60 80 100 80", "Front");
    ASSERT_NE(run("shell status").out.find("shell running"), std::string::npos);
    EXPECT_TRUE(eventually([&] { return device_windows() == before + 1; })) << device_windows() - before;
    ASSERT_TRUE(shows(100, 100, kGreen));
    EXPECT_EQ(shot().at(20, 50), kRed);
    ASSERT_EQ(run("tap 100 100").status, 0);
    EXPECT_TRUE(logged("Front", "down 40,20\n")) << log("Front");
    end(front);
    EXPECT_TRUE(shows(100, 100, kRed));
    ASSERT_EQ(run("tap 100 100").status, 0);
    EXPECT_TRUE(logged("Back", "down 90,60\n")) << log("Back");
    EXPECT_EQ(device_windows(), before + 1) << "still the one window";
    run("shell stop");
    EXPECT_TRUE(eventually([&] { return device_windows() == before; })) << "the window goes with the shell";
}

// The program in front holding the capture gets the stylus anywhere on the
// screen, the title bar included, until it lets the capture go.
TEST_F(ShellScreen, CaptureOfTheProgramInFrontTakesEveryTap) {
    start("screen Back FF0000 10 40 100 80", "Back");
    start("chrome Front Popup 00FF00 60 80 100 80", "Front");
    ASSERT_EQ(run("key C").status, 0);
    ASSERT_TRUE(logged("Front", "key 67\n"));
    ASSERT_EQ(run("tap 20 50").status, 0);
    ASSERT_EQ(run("tap 5 5").status, 0);
    EXPECT_TRUE(logged("Front", "down -40,-30\nup -40,-30\nheld"));
    EXPECT_TRUE(logged("Front", "down -55,-75\nup -55,-75\n")) << log("Front");
    EXPECT_EQ(log("Back"), "");
    ASSERT_EQ(run("key R").status, 0);
    ASSERT_TRUE(logged("Front", "key 82\n"));
    ASSERT_EQ(run("tap 20 50").status, 0);
    EXPECT_TRUE(logged("Back", "down 10,10\nup 10,10\n")) << log("Back");
}

// A killed program that its parent has not reaped yet is gone from the
// screen all the same.
TEST_F(ShellScreen, KilledProgramLeavesTheScreenBeforeItIsReaped) {
    start("screen Back FF0000 10 40 100 80", "Back");
    const pid_t front = start("screen Front 00FF00 60 80 100 80", "Front");
    ASSERT_TRUE(shows(100, 100, kGreen));
    ::kill(front, SIGKILL);
    EXPECT_TRUE(shows(100, 100, kRed));
    EXPECT_EQ(ce::FindWindow(u"Front", nullptr), nullptr);
    end(front);
}

// A shell whose device folder is removed ends without making any of it again.
TEST_F(ShellScreen, ShellLeavesARemovedDeviceAlone) {
    const pid_t p = start("screen Back FF0000 10 40 100 80", "Back");
    const ce::DWORD shell = ce::device_shell_process();
    end(p);
    // The shell may still be clearing the killed program's files away, and
    // a removal that meets a file already gone stops halfway: it goes on
    // until the folder is gone.
    EXPECT_TRUE(eventually([&] {
        std::error_code ec;
        fs::remove_all(device_.root(), ec);
        return !fs::exists(device_.root());
    })) << "the folder stays";
    EXPECT_TRUE(eventually([&] { return ended(shell); })) << "the shell outlives its device";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(device_.root())) << "the device folder came back";
}

// A program that paints after the shell went brings it back, and the
// screen shows its window again.
TEST_F(ShellScreen, NextPaintBringsTheShellBack) {
    start("screen Back FF0000 10 40 100 80", "Back");
    ASSERT_EQ(run("shell stop").status, 0);
    ASSERT_EQ(ce::device_shell_process(), 0u);
    // Without a shell, a new screen size reaches the program itself, which
    // paints its framebuffer anew.
    ASSERT_EQ(run("screen 240 320").status, 0);
    EXPECT_TRUE(eventually([&] { return ce::device_shell_process() != 0; })) << "no shell came back";
    EXPECT_TRUE(shows(20, 50, kRed));
}

// The work area of the shell's layout: bars by dpi on a Pocket PC, by
// screen width on a Smartphone.
TEST(ShellLayout, WorkAreaFollowsTheBarRule) {
    const struct {
        const char* platform;
        int width, height, dpi;
        int bar;
    } cases[] = {
        {"PocketPC", 240, 320, 96, 26},    {"PocketPC", 240, 320, 127, 26},   {"PocketPC", 240, 320, 128, 35},
        {"PocketPC", 480, 640, 191, 35},   {"PocketPC", 480, 640, 192, 52},   {"Smartphone", 176, 220, 96, 20},
        {"Smartphone", 240, 320, 131, 27}, {"Smartphone", 320, 240, 131, 27}, {"Smartphone", 352, 416, 131, 40},
        {"Smartphone", 480, 640, 192, 54}, {"Smartphone", 300, 400, 96, 0},
    };
    for (const auto& c : cases) {
        auto profile = gdi_testing::profile_with(16, c.width, c.height, c.dpi);
        profile.set("platform", c.platform);
        testing_support::TempDevice device(profile);
        ce::RECT work{};
        ASSERT_TRUE(ce::SystemParametersInfo(ce::SPI_GETWORKAREA, 0, &work, 0));
        const ce::RECT expected{0, c.bar, c.width, c.height - c.bar};
        EXPECT_EQ(std::make_tuple(work.left, work.top, work.right, work.bottom),
                  std::make_tuple(expected.left, expected.top, expected.right, expected.bottom))
            << c.platform << " " << c.width << "x" << c.height << " " << c.dpi << " dpi";
    }
}

}  // namespace
