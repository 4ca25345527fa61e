// The native edit in device programs (edittest-peer), headless: typed and
// composed text, cut, copy and paste between two programs through the
// device's clipboard, tap and hold, and what devicectl screenshot shows.
#include "platform/display/virtual_keys.h"
#include "platform/gdi/image_decoder.h"
#include "platform/gdi/png_writer.h"
#include "platform/kernel/host_text.h"
#include "platform/window/clipboard.h"
#include "platform/window/device_shell.h"
#include "platform/window/message_queue.h"
#include "platform/window/screen.h"
#include "platform/window/window.h"
#include "platform/window/window_table.h"
#include "tests/platform/gdi_test_support.h"
#include "tests/support/devicectl.h"
#include "tests/support/eventually.h"
#include "tests/support/host_files.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ce::InputEvent;
using testing_support::eventually;
using testing_support::read_file;

const std::string peer_binary = std::string(VOXTREL_BIN_DIR) + "/edittest-peer";

using Outcome = testing_support::ToolResult;
Outcome run(const std::string& arguments) {
    return testing_support::devicectl(arguments);
}

InputEvent key_event(unsigned vk, bool down) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::key_down : InputEvent::Kind::key_up;
    e.key = vk;
    return e;
}

// A chord as the keypad gives it: modifiers down, the key, all up again.
std::vector<InputEvent> chord(std::vector<unsigned> keys) {
    std::vector<InputEvent> out;
    for (unsigned k : keys) out.push_back(key_event(k, true));
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) out.push_back(key_event(*it, false));
    return out;
}

InputEvent stylus(InputEvent::Kind kind, int x, int y) {
    InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

class EditPeer : public ::testing::Test {
protected:
    explicit EditPeer(int width = 240, int height = 320, int dpi = 96)
        : device_(gdi_testing::profile_with(32, width, height, dpi)) {}
    ~EditPeer() override {
        for (pid_t p : peers_) {
            ::kill(p, SIGTERM);
            ::waitpid(p, nullptr, 0);
        }
    }

    // Starts the program; the first one shows the screen.
    pid_t start(const std::string& command_line) {
        const std::string name = command_line.substr(0, command_line.find(' '));
        std::vector<char*> argv{const_cast<char*>(peer_binary.c_str()), const_cast<char*>(command_line.c_str()),
                                nullptr};
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, peer_binary.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        peers_.push_back(pid);
        EXPECT_TRUE(eventually([&] { return fs::exists(device_.host(".device/edit-ready-" + name)); }));
        return pid;
    }
    // The field's text after its last change; "<unchanged>" before the first.
    std::string text(const std::string& name) {
        const fs::path file = device_.host(".device/edit-" + name + ".txt");
        return fs::exists(file) ? read_file(file) : "<unchanged>";
    }
    std::string log(const std::string& name) { return read_file(device_.host(".device/edit-" + name + ".log")); }
    bool text_becomes(const std::string& name, const std::string& want) {
        return eventually([&] { return text(name) == want; }, 5000);
    }
    bool logged(const std::string& name, const std::string& line) {
        return eventually([&] { return log(name).find(line + "\n") != std::string::npos; }, 5000);
    }
    // Input for the program that shows the screen.
    void give(const std::vector<InputEvent>& events) { ASSERT_TRUE(ce::send_device_input(events)); }
    // A command to a program's window, and its answer in the log.
    void command(const std::string& name, int number, ce::WPARAM wparam = 0) {
        const std::u16string title = ce::from_host_text(name);
        const ce::HWND form = ce::FindWindow(u"EditPeer", title.c_str());
        ASSERT_NE(form, nullptr) << name;
        const size_t done_before = count(log(name), "done " + std::to_string(number));
        ASSERT_TRUE(ce::PostMessage(form, ce::WM_USER + ce::UINT(number), wparam, 0));
        ASSERT_TRUE(eventually([&] { return count(log(name), "done " + std::to_string(number)) > done_before; }));
    }
    static size_t count(const std::string& haystack, const std::string& needle) {
        size_t n = 0;
        for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
        return n;
    }
    std::u16string clipboard_text() {
        if (!ce::OpenClipboard(nullptr)) return u"<busy>";
        std::u16string out = u"<none>";
        if (ce::HANDLE h = ce::GetClipboardData(ce::CF_UNICODETEXT)) {
            out.assign(static_cast<const char16_t*>(h), ce::LocalSize(h) / 2);
            if (!out.empty() && out.back() == 0) out.pop_back();
        }
        ce::CloseClipboard();
        return out;
    }

    testing_support::TempDevice device_;
    std::vector<pid_t> peers_;
};

TEST_F(EditPeer, TakesTypedKeyedAndComposedText) {
    start("A");
    Outcome r = run("type 'Hello wörld'");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(text_becomes("A", "Hello wörld")) << text("A");
    // Backspace twice, then Ctrl+Left to the start of the word and a character.
    give(chord({ce::VK_BACK}));
    give(chord({ce::VK_BACK}));
    give(chord({ce::VK_CONTROL, ce::VK_LEFT}));
    r = run("type W");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(text_becomes("A", "Hello Wwör")) << text("A");
    // Keys and text given before a composition arrive before it.
    give(chord({ce::VK_END}));
    r = run("type '!'");
    ASSERT_EQ(r.status, 0) << r.out;
    r = run("compose ' ça va'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(text_becomes("A", "Hello Wwör! ça va")) << text("A");
    EXPECT_TRUE(logged("A", "setfocus"));
}

TEST_F(EditPeer, BadUseOfComposeAndClipboardIsRefused) {
    const struct {
        const char* arguments;
        const char* says;
    } cases[] = {
        {"compose x", "no program has the focus"},        {"compose", "usage: devicectl compose TEXT"},
        {"compose a b", "usage: devicectl compose TEXT"}, {"clipboard paste", "usage: devicectl clipboard"},
        {"clipboard set", "usage: devicectl clipboard"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.arguments << ": " << r.out;
    }
    EXPECT_EQ(run("clipboard").out, "(no text on the clipboard)\n");
}

TEST_F(EditPeer, CutCopyAndPasteBetweenTwoPrograms) {
    start("A text=first");
    start("B");
    // The device shell shows both; keys go to the one in front, A.
    ASSERT_EQ(ce::display_owner_process(), ce::device_shell_process());
    const ce::HWND a = ce::FindWindow(u"EditPeer", u"A");
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(ce::SetForegroundWindow(a));
    // A: select all with Shift+Home from the end, cut with Ctrl+X.
    give(chord({ce::VK_END}));
    give(chord({ce::VK_SHIFT, ce::VK_HOME}));
    give(chord({ce::VK_CONTROL, 'X'}));
    ASSERT_TRUE(text_becomes("A", "")) << text("A");
    EXPECT_EQ(clipboard_text(), u"first");
    // B pastes it, adds a character, copies its whole text.
    command("B", 4);
    ASSERT_TRUE(text_becomes("B", "first")) << text("B");
    command("B", 5, '!');
    command("B", 1);
    command("B", 2);
    EXPECT_EQ(clipboard_text(), u"first!");
    // A pastes with Ctrl+V, twice.
    give(chord({ce::VK_CONTROL, 'V'}));
    give(chord({ce::VK_CONTROL, 'V'}));
    EXPECT_TRUE(text_becomes("A", "first!first!")) << text("A");
    // What this process puts there reaches A too.
    const Outcome r = run("clipboard set 'from the shell'");
    ASSERT_EQ(r.status, 0) << r.out;
    give(chord({ce::VK_CONTROL, 'A'}));
    give(chord({ce::VK_CONTROL, 'V'}));
    EXPECT_TRUE(text_becomes("A", "from the shell")) << text("A");
    EXPECT_EQ(run("clipboard").out, "from the shell\n");
}

TEST_F(EditPeer, TapAndHoldAnswersAfterHalfASecond) {
    start("A");
    const struct {
        const char* name;
        int hold_ms;
        int move_to_x;  // where the stylus is while held (it went down at 100)
        const char* want;
    } cases[] = {
        {"quick tap", 0, 100, "gesture 0"},
        {"held still", 800, 100, "gesture 1000"},
        {"held with a wobble", 800, 102, "gesture 1000"},
        {"dragged away", 800, 140, "gesture 0"},
    };
    for (const auto& c : cases) {
        const size_t before = count(log("A"), "gesture ");
        give({stylus(InputEvent::Kind::stylus_down, 100, 200)});
        if (c.move_to_x != 100) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            give({stylus(InputEvent::Kind::stylus_move, c.move_to_x, 200)});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(c.hold_ms));
        give({stylus(InputEvent::Kind::stylus_up, c.move_to_x, 200)});
        ASSERT_TRUE(eventually([&] { return count(log("A"), "gesture ") > before; })) << c.name;
        const std::string all = log("A");
        const size_t last = all.rfind("gesture ");
        EXPECT_EQ(all.substr(last, all.find('\n', last) - last), c.want) << c.name;
    }
}

TEST_F(EditPeer, HoldShowsARingOfDotsThatGoesAway) {
    start("A");
    auto red_near = [&](int cx, int cy) {
        auto screen = ce::read_device_screen();
        int red = 0;
        for (int y = cy - 20; screen && y <= cy + 20; ++y)
            for (int x = cx - 20; x <= cx + 20; ++x) red += (screen->pixel(x, y) & 0xFFFFFF) == 0xDC0000;
        return red;
    };
    const auto down = std::chrono::steady_clock::now();
    give({stylus(InputEvent::Kind::stylus_down, 120, 200)});
    EXPECT_TRUE(eventually([&] { return red_near(120, 200) > 20; }, 2000));
    if (const char* keep = std::getenv("VOXTREL_KEEP_SCREENSHOTS")) {
        std::this_thread::sleep_until(down + std::chrono::milliseconds(450));
        if (auto screen = ce::read_device_screen()) ce::gdi::save_png(*screen, fs::path(keep) / "hold.png");
    }
    std::this_thread::sleep_until(down + std::chrono::milliseconds(800));
    give({stylus(InputEvent::Kind::stylus_up, 120, 200)});
    ASSERT_TRUE(logged("A", "gesture 1000"));
    EXPECT_TRUE(eventually([&] { return red_near(120, 200) == 0; }, 2000));
}

// Screenshots of the edit with a caret and a selection, at both scales;
// VOXTREL_KEEP_SCREENSHOTS names a folder that keeps them for a person.
struct ScaleCase {
    int width, height, dpi;
};

class EditScreenshot : public EditPeer, public ::testing::WithParamInterface<ScaleCase> {
protected:
    EditScreenshot() : EditPeer(GetParam().width, GetParam().height, GetParam().dpi) {}
};

TEST_P(EditScreenshot, ShowsTextCaretAndSelection) {
    const ScaleCase& c = GetParam();
    start("Shot");
    ASSERT_EQ(run("type 'Memo for Friday'").status, 0);
    ASSERT_TRUE(text_becomes("Shot", "Memo for Friday"));
    give(chord({ce::VK_CONTROL, ce::VK_LEFT}));
    give(chord({ce::VK_SHIFT, ce::VK_CONTROL, ce::VK_LEFT}));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const fs::path shot = device_.host("edit.png");
    const Outcome r = run("screenshot " + shot.string());
    ASSERT_EQ(r.status, 0) << r.out;
    if (const char* keep = std::getenv("VOXTREL_KEEP_SCREENSHOTS"))
        fs::copy_file(shot,
                      fs::path(keep) / ("edit-" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png"),
                      fs::copy_options::overwrite_existing);
    std::ifstream in(shot, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto image = ce::gdi::decode_image(bytes);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, c.width);
    // In the field's row: the selection band ("for "), white field, black text.
    const int scale = c.dpi / 96;
    const int top = 30 * scale, bottom = 52 * scale;
    int band = 0, white = 0, ink = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < c.width; ++x) {
            const std::uint32_t p = image->pixels[size_t(y) * size_t(c.width) + size_t(x)] & 0xFFFFFF;
            band += p == 0x0000A0;
            white += p == 0xFFFFFF;
            ink += p == 0;
        }
    EXPECT_GT(band, 40 * scale * scale);
    EXPECT_GT(white, 1000 * scale * scale);
    EXPECT_GT(ink, 100 * scale * scale);
}

INSTANTIATE_TEST_SUITE_P(Scales, EditScreenshot, ::testing::Values(ScaleCase{240, 320, 96}, ScaleCase{480, 640, 192}),
                         [](const auto& row) {
                             return std::to_string(row.param.width) + "x" + std::to_string(row.param.height);
                         });

}  // namespace
