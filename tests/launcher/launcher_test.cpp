// The launcher in-process: which command lines bring the splash, the
// splash's window, picture and timers on a stepped clock, and the whole
// launcher when no recorder can be started.
#include "launcher/launcher.h"
#include "foundation/application.h"
#include "launcher/splash.h"
#include "platform/device/module_path.h"
#include "platform/gdi/gdi.h"
#include "platform/system/clock.h"
#include "platform/window/message_queue.h"
#include "platform/window/paint.h"
#include "platform/window/screen.h"
#include "platform/window/window.h"
#include "platform/window/window_table.h"
#include "tests/launcher/placeholder_bmp.h"
#include "tests/support/eventually.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

using namespace ce;

struct SplashCase {
    std::u16string command_line;
    bool splash;
};

void PrintTo(const SplashCase& c, std::ostream* os) {
    *os << '"' << std::string(c.command_line.begin(), c.command_line.end()) << '"';
}

class SplashWords : public ::testing::TestWithParam<SplashCase> {};

TEST_P(SplashWords, OnlyAnEmptyLineOrTheSixLettersOfRecordBringTheSplash) {
    EXPECT_EQ(launcher::wants_splash(GetParam().command_line), GetParam().splash);
}

INSTANTIATE_TEST_SUITE_P(Launcher, SplashWords,
                         ::testing::Values(SplashCase{u"", true}, SplashCase{u"record", true},
                                           SplashCase{u"recording", true}, SplashCase{u"record now", true},
                                           SplashCase{u"Record", false}, SplashCase{u"RECORD", false},
                                           SplashCase{u"recor", false}, SplashCase{u" record", false},
                                           SplashCase{u"call", false}, SplashCase{u"stop", false},
                                           SplashCase{u" ", false}));

TEST(LauncherCommandLine, IsTheArgumentsJoinedBySingleBlanks) {
    struct Row {
        std::vector<const char*> argv;
        std::u16string expected;
    };
    const Row rows[] = {
        {{"VoxtrelCommands.exe"}, u""},
        {{"VoxtrelCommands.exe", "record"}, u"record"},
        {{"VoxtrelCommands.exe", "call now"}, u"call now"},  // the shell's one argument
        {{"VoxtrelCommands.exe", "record", "x"}, u"record x"},
        {{"VoxtrelCommands.exe", "r\xC3\xA9"}, u"r\u00E9"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(command_line_of(int(row.argv.size()), row.argv.data()), row.expected) << row.argv.size();
}

const std::u16string launcher_module = u"\\Program Files\\Voxtrel\\VoxtrelCommands.exe";

// Draws window DCs into one bitmap of the screen's size, so a test can
// read back what the splash painted where.
class BitmapDcProvider final : public WindowDcProvider {
public:
    BitmapDcProvider() {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 240;
        info.bmiHeader.biHeight = -320;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc_ = CreateCompatibleDC(nullptr);
        previous_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, 240, 320};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
    ~BitmapDcProvider() override {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    HDC acquire_window_dc(HWND, const RECT&) override { return dc_; }
    void release_window_dc(HWND, HDC) override {}
    COLORREF pixel(int x, int y) const { return GetPixel(dc_, x, y) & 0xFFFFFF; }

private:
    HBITMAP bitmap_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

class Splash : public ::testing::Test {
protected:
    Splash() {
        set_module_path_for_testing(launcher_module);
        set_window_dc_provider(&painted_);
        set_clock(&clock_);
    }
    ~Splash() override {
        for (HWND w : {FindWindow(launcher::splash_class_name, nullptr), main_window_})
            if (w) DestroyWindow(w);
        pump();
        UnregisterClass(launcher::splash_class_name, nullptr);
        UnregisterClass(launcher::main_window_class, nullptr);
        set_clock(nullptr);
        set_window_dc_provider(&screen_dc_provider());
        set_module_path_for_testing(u"");
    }
    void picture(int width, int height) {
        launcher_testing::write_placeholder_bmp(device_.host("Program Files/Voxtrel/splash.bmp"), width, height);
    }
    HWND splash() const { return FindWindow(launcher::splash_class_name, nullptr); }
    // Handles what is due; true when the quit message came.
    bool pump() {
        MSG m;
        bool quit = false;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) quit = true;
            DispatchMessage(&m);
        }
        return quit;
    }
    bool step(DWORD ms) {
        clock_.advance(ms);
        return pump();
    }
    // What stands for the recorder's form window.
    void main_window_appears() {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = launcher::main_window_class;
        RegisterClass(&wc);
        main_window_ = CreateWindowEx(0, launcher::main_window_class, u"Voxtrel", 0, 0, 0, 240, 320, nullptr, nullptr,
                                      nullptr, nullptr);
        ASSERT_TRUE(main_window_);
    }

    testing_support::TempDevice device_;
    BitmapDcProvider painted_;
    StepClock clock_{1000};
    HWND main_window_ = nullptr;
};

struct Geometry {
    int width, height;  // 0 x 0: no picture file
    RECT expected;
};

void PrintTo(const Geometry& g, std::ostream* os) {
    *os << g.width << " x " << g.height;
}

class SplashGeometry : public Splash, public ::testing::WithParamInterface<Geometry> {};

TEST_P(SplashGeometry, TheWindowHasThePicturesSizeCentredOnTheScreen) {
    const Geometry g = GetParam();
    if (g.width) picture(g.width, g.height);
    ASSERT_TRUE(launcher::show_splash(nullptr, SW_SHOWNORMAL));
    const HWND w = splash();
    ASSERT_TRUE(w);
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, g.expected.left);
    EXPECT_EQ(r.top, g.expected.top);
    EXPECT_EQ(r.right, g.expected.right);
    EXPECT_EQ(r.bottom, g.expected.bottom);
    char16_t title[32] = {};
    GetWindowText(w, title, 32);
    EXPECT_EQ(std::u16string(title), u"Voxtrel");
    EXPECT_EQ(DWORD(GetWindowLong(w, GWL_STYLE)) & WS_POPUP, WS_POPUP);
    EXPECT_FALSE(GetParent(w));
    EXPECT_TRUE(IsWindowVisible(w));
}

// The default device's screen is 240 x 320; odd sizes round towards the
// top left, as the integer halves do.
INSTANTIATE_TEST_SUITE_P(Launcher, SplashGeometry,
                         ::testing::Values(Geometry{120, 80, {60, 120, 180, 200}}, Geometry{0, 0, {120, 160, 120, 160}},
                                           Geometry{121, 81, {59, 119, 180, 200}}, Geometry{240, 320, {0, 0, 240, 320}},
                                           Geometry{300, 400, {-30, -40, 270, 360}}));

TEST_F(Splash, ItsClassIsRegisteredAsTheShellExpectsAndTheWindowPaintsThePicture) {
    picture(120, 80);
    ASSERT_TRUE(launcher::show_splash(nullptr, SW_SHOWNORMAL));
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(nullptr, launcher::splash_class_name, &wc));
    EXPECT_EQ(wc.style, CS_HREDRAW | CS_VREDRAW);
    EXPECT_EQ(wc.hCursor, LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(wc.hbrBackground, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(wc.lpszMenuName, nullptr);
    // Painted at once, before any message is handled: the picture's top
    // half at the window's top, nothing outside it.
    const COLORREF red = 0x0000FF, blue = 0xFF0000;
    EXPECT_EQ(painted_.pixel(0, 0), red);
    EXPECT_EQ(painted_.pixel(119, 39), red);
    EXPECT_EQ(painted_.pixel(0, 40), blue);
    EXPECT_EQ(painted_.pixel(119, 79), blue);
    EXPECT_NE(painted_.pixel(120, 0), red);
    EXPECT_NE(painted_.pixel(0, 80), blue);
}

TEST_F(Splash, AClassThatCannotBeRegisteredMeansNoSplash) {
    picture(120, 80);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = launcher::splash_class_name;
    ASSERT_TRUE(RegisterClass(&wc));
    EXPECT_FALSE(launcher::show_splash(nullptr, SW_SHOWNORMAL));
    EXPECT_FALSE(splash());
}

TEST_F(Splash, ClosesAfterTwentySecondsWhenTheRecorderNeverAppears) {
    picture(120, 80);
    ASSERT_TRUE(launcher::show_splash(nullptr, SW_SHOWNORMAL));
    for (int second = 1; second < 20; ++second) ASSERT_FALSE(step(1000)) << second;
    EXPECT_FALSE(step(999));
    EXPECT_TRUE(splash());
    EXPECT_TRUE(step(1));  // closing destroys the window, which ends the loop
    EXPECT_FALSE(splash());
}

TEST_F(Splash, ClosesAtTheFirstCheckThatFindsTheRecordersWindow) {
    ASSERT_TRUE(launcher::show_splash(nullptr, SW_SHOWNORMAL));  // no picture: 0 x 0, and it waits all the same
    EXPECT_FALSE(step(1000));
    EXPECT_FALSE(step(500));
    main_window_appears();
    EXPECT_FALSE(step(499));
    EXPECT_TRUE(splash());
    EXPECT_TRUE(step(1));
    EXPECT_FALSE(splash());
}

TEST_F(Splash, AWindowWhoseClassOnlyBeginsLikeTheRecordersDoesNotCloseIt) {
    ASSERT_TRUE(launcher::show_splash(nullptr, SW_SHOWNORMAL));
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = u"CActivePellardClass_Voxtrel";
    RegisterClass(&wc);
    const HWND other = CreateWindowEx(0, wc.lpszClassName, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(step(1000));
    EXPECT_FALSE(step(1000));
    EXPECT_TRUE(splash());
    DestroyWindow(other);
    UnregisterClass(wc.lpszClassName, nullptr);
}

// The whole launcher on a device where the recorder is missing: the start
// request fails quietly, and only the splash decides how long it runs.
struct RunCase {
    std::u16string command_line;
    bool splash;
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << '"' << std::string(c.command_line.begin(), c.command_line.end()) << '"';
}

class LauncherRun : public Splash, public ::testing::WithParamInterface<RunCase> {};

TEST_P(LauncherRun, WithoutARecorderOnlyTheSplashKeepsItRunning) {
    picture(120, 80);
    std::atomic<bool> done{false};
    int code = -1;
    std::thread run([&] {
        code = launcher::run(nullptr, GetParam().command_line, SW_SHOWNORMAL);
        done = true;
    });
    const std::string params = GetParam().command_line.empty()
                                   ? ""
                                   : " " + std::string(GetParam().command_line.begin(), GetParam().command_line.end());
    const std::string request = "ShellExecuteEx \\Program Files\\Voxtrel\\Voxtrel.exe" + params + " -> not found";
    auto requested = [&] {
        return testing_support::read_file(device_.host(".device/shell.log")).find(request) != std::string::npos;
    };
    // The start request follows the splash's timers: from then on the
    // clock may move.
    EXPECT_TRUE(testing_support::eventually(requested));
    if (GetParam().splash) {
        EXPECT_TRUE(splash());
        clock_.advance(19999);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(done);
        clock_.advance(1);
    }
    EXPECT_TRUE(testing_support::eventually([&] { return done.load(); }));
    if (!done) {
        // A splash that outstays its time must not hold the test up.
        if (const HWND w = splash()) PostMessage(w, WM_CLOSE, 0, 0);
        clock_.advance(60000);
    }
    run.join();
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(splash());
    EXPECT_TRUE(requested());
}

INSTANTIATE_TEST_SUITE_P(Launcher, LauncherRun,
                         ::testing::Values(RunCase{u"record", true}, RunCase{u"", true}, RunCase{u"call", false},
                                           RunCase{u"stop", false}));

}  // namespace
