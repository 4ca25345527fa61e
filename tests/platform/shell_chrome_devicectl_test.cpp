// The shell's menu bar, popups and message boxes of another process of the
// device (shell-chrome-peer), driven the way a person or a script does it:
// devicectl menu, softkey, answer, key, tap and screenshot, headless.
#include "platform/gdi/image_decoder.h"
#include "platform/shell/chrome.h"
#include "platform/window/device_shell.h"
#include "platform/window/screen.h"
#include "tests/platform/gdi_test_support.h"
#include "tests/support/device_report.h"
#include "tests/support/devicectl.h"
#include "tests/support/eventually.h"
#include "tests/support/host_files.h"

#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::eventually;
using testing_support::read_file;

const std::string devicectl = std::string(VOXTREL_BIN_DIR) + "/devicectl";
const std::string peer_binary = std::string(VOXTREL_BIN_DIR) + "/shell-chrome-peer";

using Outcome = testing_support::ToolResult;
Outcome run(const std::string& arguments) {
    return testing_support::devicectl(arguments);
}

ce::DeviceProfile profile(const char* platform, int width, int height, int dpi) {
    ce::DeviceProfile p = gdi_testing::profile_with(32, width, height, dpi);
    p.set("platform", platform);
    return p;
}

// The "at=X,Y" of the line of `menu` output that starts with `prefix`.
bool point_of(const std::string& menu, const std::string& prefix, int& x, int& y) {
    std::istringstream lines(menu);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        const auto at = line.find("at=");
        return at != std::string::npos && std::sscanf(line.c_str() + at, "at=%d,%d", &x, &y) == 2;
    }
    return false;
}

// The lines of `menu` output without their places on the screen.
std::string without_places(const std::string& menu) {
    std::istringstream lines(menu);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find("\tat=");
        if (line.rfind("popup\t", 0) == 0) line = line.substr(0, line.find('\t', 6));
        out += (at == std::string::npos ? line : line.substr(0, at)) + "\n";
    }
    return out;
}

class ShellChrome : public ::testing::Test {
protected:
    explicit ShellChrome(const char* platform = "PocketPC", int width = 240, int height = 320, int dpi = 96)
        : device_(profile(platform, width, height, dpi)) {}
    ~ShellChrome() override {
        // A rare failure under load must be understood from its output alone.
        if (HasFailure())
            std::fprintf(stderr, "%s--- .device/chrome-peer.log\n%s",
                         testing_support::device_report(device_.root(), devicectl).c_str(), peer_log().c_str());
        if (peer_ > 0) {
            ::kill(peer_, SIGTERM);
            ::waitpid(peer_, nullptr, 0);
        }
        // A shell still writing into the device while its folder is removed
        // would keep the folder, and itself, alive.
        run("shell stop");
    }
    void start_peer(const char* mode) {
        std::vector<char*> argv{const_cast<char*>(peer_binary.c_str()), const_cast<char*>(mode), nullptr};
        ASSERT_EQ(posix_spawn(&peer_, peer_binary.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        ASSERT_TRUE(logged("ready"));
        // The device shell shows the peer's windows; the peer never opens the display.
        ASSERT_TRUE(eventually([&] { return ce::display_owner_process() != 0; }));
        ASSERT_EQ(ce::display_owner_process(), ce::device_shell_process());
        ASSERT_NE(ce::display_owner_process(), ce::DWORD(peer_));
    }
    std::string peer_log() { return read_file(device_.host(".device/chrome-peer.log")); }
    bool logged(const std::string& text) {
        return eventually([&] { return peer_log().find(text) != std::string::npos; }, 5000);
    }
    void ok(const std::string& arguments) {
        const Outcome r = run(arguments);
        ASSERT_EQ(r.status, 0) << arguments << ": " << r.out;
    }
    // devicectl menu once it shows what `wanted` names.
    std::string menu_showing(const std::string& wanted) {
        std::string out;
        eventually([&] { return (out = run("menu").out).find(wanted) != std::string::npos; }, 5000);
        return out;
    }
    void tap_entry(const std::string& menu, const std::string& prefix) {
        int x = 0, y = 0;
        ASSERT_TRUE(point_of(menu, prefix, x, y)) << prefix << " in\n" << menu;
        ok("tap " + std::to_string(x) + " " + std::to_string(y));
    }

    testing_support::TempDevice device_;
    pid_t peer_ = -1;
};

TEST_F(ShellChrome, EachWayOfPressingTheLeftSoftKeySendsItsCommand) {
    ASSERT_NO_FATAL_FAILURE(start_peer("pocket"));
    EXPECT_EQ(without_places(run("menu").out), "softkey\tleft\tRecord\tenabled\nsoftkey\tright\tMenu\tenabled\tmenu\n");
    const char* presses[] = {"softkey left", "key F1", "key SoftLeft", "tap 30 310", "menu choose Record"};
    int expected = 0;
    for (const char* press : presses) {
        ok(press);
        ++expected;
        ASSERT_TRUE(eventually(
            [&] {
                const std::string log = peer_log();
                int n = 0;
                for (size_t at = 0; (at = log.find("command 100\n", at)) != std::string::npos; ++at) ++n;
                return n == expected;
            },
            5000))
            << press << "\n"
            << peer_log();
    }
    EXPECT_EQ(peer_log().find("\nkey 112"), std::string::npos) << "F1 never reaches the form";
}

// Whoever finds the display in the shell's hands finds that process named
// as the shell too: the shell names itself before it takes the display, and
// gives the display up before it stops being the shell.
TEST_F(ShellChrome, TheShellIsNamedWhileItHoldsTheDisplay) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, device_.host(".device/run").c_str(), IN_MOVED_TO | IN_CREATE | IN_DELETE), 0);
    std::string order;
    auto seen = [&] {
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;) {
            for (char* at = buf; at < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(at);
                const std::string name = e->len ? e->name : "";
                if (name == "display" || name == "shell") order += ((e->mask & IN_DELETE) ? "-" : "+") + name + " ";
                at += sizeof(inotify_event) + e->len;
            }
        }
        return order;
    };
    std::vector<char*> argv{const_cast<char*>(peer_binary.c_str()), const_cast<char*>("pocket"), nullptr};
    ASSERT_EQ(posix_spawn(&peer_, peer_binary.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    ASSERT_TRUE(eventually([&] { return seen().find("+display") != std::string::npos; })) << order;
    ok("shell stop");
    EXPECT_TRUE(eventually([&] { return seen().find("-shell") != std::string::npos; })) << order;
    // The peer may bring a new shell afterwards; this one's life is what counts.
    EXPECT_EQ(order.substr(0, order.find("-shell ") + 7), "+shell +display -display -shell ");
    ::close(watch);
}

TEST_F(ShellChrome, AToolbarShowsItsButtonsInARow) {
    ASSERT_NO_FATAL_FAILURE(start_peer("toolbar"));
    const std::string menu = run("menu").out;
    EXPECT_EQ(without_places(menu),
              "button\t1\tRecord\tenabled\nbutton\t2\tStop\tgrayed\nbutton\t3\tMenu\tenabled\tmenu\n");
    tap_entry(menu, "button\t2");  // grayed: nothing
    tap_entry(menu, "button\t1");
    ASSERT_TRUE(logged("command 100"));
    EXPECT_EQ(peer_log().find("command 103"), std::string::npos);
    tap_entry(menu, "button\t3");
    ASSERT_TRUE(logged("initmenupopup 101"));
    tap_entry(menu_showing("popup"), "item\tAsk...");
    ASSERT_TRUE(eventually([&] { return run("windows").out.find("visible\tDialog") != std::string::npos; }));
    ok("answer yes");
    EXPECT_TRUE(logged("answer 6"));
}

TEST_F(ShellChrome, TheBarIsRebuiltFromToolbarMessages) {
    ASSERT_NO_FATAL_FAILURE(start_peer("pocket"));
    ok("softkey right");
    menu_showing("popup");
    ok("menu choose 'Rename left key'");
    ASSERT_TRUE(logged("command 201"));
    const std::string menu = menu_showing("Pause");
    EXPECT_EQ(without_places(menu), "softkey\tleft\tPause\tenabled\nsoftkey\tright\tMenu\tenabled\tmenu\n");
    ok("softkey left");
    EXPECT_TRUE(logged("command 102"));
}

TEST_F(ShellChrome, DropDownShowsItsEntriesAndIsChosenByKeys) {
    ASSERT_NO_FATAL_FAILURE(start_peer("pocket"));
    ok("softkey right");
    ASSERT_TRUE(logged("initmenupopup 101"));
    std::string menu = menu_showing("popup");
    EXPECT_EQ(without_places(menu),
              "softkey\tleft\tRecord\tenabled\n"
              "softkey\tright\tMenu\tenabled\tmenu\topen\n"
              "popup\t1\n"
              "item\tPlay\tchecked\tenabled\tselected\n"
              "item\tStop\tunchecked\tgrayed\n"
              "separator\n"
              "item\tQuality\tunchecked\tenabled\tsubmenu\n"
              "separator\n"
              "item\tAsk...\tunchecked\tenabled\n"
              "item\tRename left key\tunchecked\tenabled\n");
    for (const char* key : {"Down", "Down", "Right"}) ok(std::string("key ") + key);
    menu = menu_showing("popup\t2");
    EXPECT_NE(
        without_places(menu).find("popup\t2\nitem\tHigh\tchecked\tenabled\tselected\nitem\tLow\tunchecked\tenabled\n"),
        std::string::npos)
        << menu;
    ok("key Down");
    ok("key Enter");
    ASSERT_TRUE(logged("command 121"));
    EXPECT_EQ(without_places(menu_showing("softkey")).find("popup"), std::string::npos) << "the menu closed";
    // The check moved with the choice.
    ok("softkey right");
    ok("key Down");
    ok("key Down");
    ok("key Enter");
    EXPECT_NE(without_places(menu_showing("popup\t2")).find("item\tLow\tchecked"), std::string::npos);
    ok("key Esc");
    ok("key Esc");
    EXPECT_TRUE(eventually([&] { return run("menu").out.find("popup") == std::string::npos; }, 5000));
}

TEST_F(ShellChrome, DropDownIsChosenByTapsAndDismissedByATapOutside) {
    ASSERT_NO_FATAL_FAILURE(start_peer("pocket"));
    ok("softkey right");
    std::string menu = menu_showing("popup");
    tap_entry(menu, "item\tQuality");
    menu = menu_showing("popup\t2");
    tap_entry(menu, "item\tHigh");
    ASSERT_TRUE(logged("command 120"));
    // Grayed entries take no tap; a tap outside closes the menu, choosing nothing.
    ok("softkey right");
    menu = menu_showing("popup");
    tap_entry(menu, "item\tStop");
    ok("tap 5 5");
    EXPECT_TRUE(eventually([&] { return run("menu").out.find("popup") == std::string::npos; }, 5000));
    EXPECT_EQ(peer_log().find("command 111"), std::string::npos);
    // A context menu of the form, dismissed the same way, answers 0.
    ok("tap 40 100");
    menu = menu_showing("popup");
    EXPECT_NE(without_places(menu).find("item\tPaste\tunchecked\tgrayed"), std::string::npos) << menu;
    ok("tap 5 5");
    EXPECT_TRUE(logged("context -> 0"));
    ok("tap 40 100");
    tap_entry(menu_showing("popup"), "item\tDelete");
    EXPECT_TRUE(logged("context -> 302"));
}

TEST_F(ShellChrome, MenuChooseRefusesWhatTheMenuDoesNotOffer) {
    ASSERT_NO_FATAL_FAILURE(start_peer("pocket"));
    const struct {
        const char* arguments;
        const char* says;
    } cases[] = {
        {"menu choose Nothing", "no entry 'Nothing'"},
        {"menu pick Play", "usage: menu [choose TEXT]"},
        {"softkey middle", "usage: softkey left|right"},
        {"answer ok", "no message box is open"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.arguments);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.arguments << ": " << r.out;
    }
    ok("softkey right");
    menu_showing("popup");
    const Outcome grayed = run("menu choose Stop");
    EXPECT_NE(grayed.status, 0);
    EXPECT_NE(grayed.out.find("'Stop' is grayed"), std::string::npos) << grayed.out;
    ok("key Esc");
    EXPECT_TRUE(eventually([&] { return run("menu").out.find("popup") == std::string::npos; }, 5000));
    EXPECT_EQ(peer_log().find("command 11"), std::string::npos) << peer_log();
}

struct AnswerCase {
    const char* name;
    const char* answer;
    int result;
};
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class MessageBoxAnswers : public ShellChrome, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(MessageBoxAnswers, DevicectlAnswersTheOpenBox) {
    ASSERT_NO_FATAL_FAILURE(start_peer("pocket"));
    ok("softkey right");
    menu_showing("popup");
    ok("menu choose Ask...");
    ASSERT_TRUE(
        eventually([&] { return run("windows").out.find("visible\tDialog\tVoxtrel\towned") != std::string::npos; }));
    // A button the box does not have is refused, and the box stays.
    const Outcome wrong = run("answer ok");
    EXPECT_NE(wrong.status, 0);
    EXPECT_NE(wrong.out.find("has no 'ok' button"), std::string::npos) << wrong.out;
    ok(std::string("answer ") + GetParam().answer);
    ASSERT_TRUE(logged("answer " + std::to_string(GetParam().result)));
    EXPECT_EQ(run("windows").out.find("Dialog"), std::string::npos) << "the box is gone";
    const std::string shell_log = read_file(device_.host(".device/shell.log"));
    EXPECT_NE(shell_log.find("MessageBoxW caption=\"Voxtrel\" text=\"Delete the recording \"Meeting 3\"? It cannot be "
                             "brought back afterwards.\"\n"
                             "MessageBoxW answer=" +
                             std::string(GetParam().answer) + "\n"),
              std::string::npos)
        << shell_log;
    // The form takes input again.
    ok("softkey left");
    EXPECT_TRUE(logged("command 100"));
}

INSTANTIATE_TEST_SUITE_P(Shell, MessageBoxAnswers,
                         ::testing::Values(AnswerCase{"Yes", "yes", 6}, AnswerCase{"No", "no", 7}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ShellChrome, MessageBoxIsAnsweredWithKeysAndTaps) {
    ASSERT_NO_FATAL_FAILURE(start_peer("pocket"));
    for (const char* how : {"keys", "tap"}) {
        ok("softkey right");
        menu_showing("popup");
        ok("menu choose Ask...");
        ASSERT_TRUE(eventually([&] { return run("windows").out.find("Dialog") != std::string::npos; }));
        if (std::string(how) == "keys") {
            ok("key Right");  // from Yes to No
            ok("key Enter");
            ASSERT_TRUE(logged("answer 7")) << how;
        } else {
            // Yes is the left of the two buttons under the text, left of centre.
            ok("tap 82 196");
            ASSERT_TRUE(logged("answer 6")) << how;
        }
    }
}

class SmartphoneChrome : public ShellChrome {
protected:
    SmartphoneChrome() : ShellChrome("Smartphone", 240, 320, 96) {}
};

TEST_F(SmartphoneChrome, BackComesAsHotKeysAndLeavesTheProgram) {
    ASSERT_NO_FATAL_FAILURE(start_peer("smartphone"));
    ok("key Back");
    ASSERT_TRUE(logged("hotkey 27 0x1b0000\nhotkey 27 0x1b1000\n")) << peer_log();
    EXPECT_EQ(peer_log().find("\nkey 27"), std::string::npos) << "Back itself never reaches the form";
    EXPECT_TRUE(eventually(
        [&] { return read_file(device_.host(".device/shell.log")).find("SHNavigateBack") != std::string::npos; }));
}

TEST_F(SmartphoneChrome, SoftKeysSendTheirCommandsAndTheProgramShowsItsMenu) {
    ASSERT_NO_FATAL_FAILURE(start_peer("smartphone"));
    EXPECT_EQ(without_places(run("menu").out), "softkey\tleft\tRecord\tenabled\nsoftkey\tright\tMenu\tenabled\n");
    ok("key F1");
    ASSERT_TRUE(logged("command 18201"));
    ok("key F2");
    ASSERT_TRUE(logged("command 18200"));
    const std::string menu = menu_showing("popup");
    // The menu opens above the bar at the right edge of the screen.
    int left = 0, top = 0, right = 0, bottom = 0;
    const auto at = menu.find("popup\t1\t");
    ASSERT_NE(at, std::string::npos) << menu;
    ASSERT_EQ(std::sscanf(menu.c_str() + at, "popup\t1\t%d,%d,%d,%d", &left, &top, &right, &bottom), 4);
    EXPECT_EQ(right, 240);
    EXPECT_EQ(bottom, 320 - 27);
    ok("menu choose Quality");
    menu_showing("popup\t2");
    ok("menu choose low");
    EXPECT_TRUE(logged("popup -> 121"));
}

// What the screen shows, at both sizes the handhelds come in.
struct ScreenCase {
    const char* name;
    int width, height, dpi;
};
void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

class ChromeScreenshot : public ShellChrome, public ::testing::WithParamInterface<ScreenCase> {
protected:
    ChromeScreenshot() : ShellChrome("PocketPC", GetParam().width, GetParam().height, GetParam().dpi) {}
};

TEST_P(ChromeScreenshot, ShowsTheBarTheOpenMenuItsCheckAndItsFocus) {
    const ScreenCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start_peer("pocket"));
    ok("softkey right");
    menu_showing("popup");
    ok("key Down");
    ok("key Down");
    ok("key Right");
    ok("key Down");
    const std::string menu = menu_showing("item\tLow\tunchecked\tenabled\tselected");
    int lx = 0, ly = 0, hx = 0, hy = 0;
    ASSERT_TRUE(point_of(menu, "item\tLow", lx, ly)) << menu;
    ASSERT_TRUE(point_of(menu, "item\tHigh", hx, hy)) << menu;
    const int scale = c.dpi >= 192 ? 2 : 1;
    auto rgb = [](ce::COLORREF v) { return std::uint32_t((v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF)); };
    // The menu lists the new focus before the peer has painted it: the
    // screen is looked at once it shows the submenu drawn.
    const fs::path file = device_.host("chrome.png");
    std::optional<ce::gdi::DecodedImage> image;
    auto at = [&](int x, int y) { return image->pixels[size_t(y) * size_t(c.width) + size_t(x)] & 0xFFFFFF; };
    eventually(
        [&] {
            ok("screenshot " + file.string());
            std::ifstream in(file, std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            image = ce::gdi::decode_image(bytes);
            return image && image->width == c.width && at(lx, ly - 8 * scale) == rgb(ce::shell::highlight_colour);
        },
        5000);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, c.width);
    const int bar = c.dpi >= 192 ? 52 : 26;
    // The bar's colour across the bottom, except the open key, which is lit.
    EXPECT_EQ(at(4, c.height - 3), rgb(ce::shell::bar_colour));
    EXPECT_EQ(at(c.width - 4 * scale, c.height - bar / 2), rgb(ce::shell::highlight_colour));
    // White soft-key text on the bar: some pixels of the left half are light.
    int light = 0;
    for (int y = c.height - bar; y < c.height; ++y)
        for (int x = 0; x < c.width / 2; ++x) light += (at(x, y) & 0xFF) > 0xC0 && ((at(x, y) >> 16) & 0xFF) > 0xC0;
    EXPECT_GT(light, 20 * scale * scale);
    // The focus: the Low row of the submenu is highlighted, High is not;
    // High's check mark is drawn left of its text (dark pixels on white).
    EXPECT_EQ(at(lx, ly - 8 * scale), rgb(ce::shell::highlight_colour));
    EXPECT_EQ(at(hx, hy - 8 * scale), 0xFFFFFFu);
    int left = 0, top = 0, right = 0, bottom = 0;
    const auto p2 = menu.find("popup\t2\t");
    ASSERT_EQ(std::sscanf(menu.c_str() + p2, "popup\t2\t%d,%d,%d,%d", &left, &top, &right, &bottom), 4);
    int check = 0;
    for (int y = hy - 8 * scale; y < hy + 8 * scale; ++y)
        for (int x = left + 3 * scale; x < left + 18 * scale; ++x) check += at(x, y) == 0 ? 1 : 0;
    EXPECT_GT(check, 10 * scale * scale) << "a check mark beside High";
    // Keep a copy for people to look at.
    if (const char* keep = std::getenv("VOXTREL_KEEP_SCREENSHOTS"))
        fs::copy_file(file, fs::path(keep) / (std::string("chrome-") + c.name + ".png"),
                      fs::copy_options::overwrite_existing);
}

INSTANTIATE_TEST_SUITE_P(Shell, ChromeScreenshot,
                         ::testing::Values(ScreenCase{"Qvga", 240, 320, 96}, ScreenCase{"Vga", 480, 640, 192}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
