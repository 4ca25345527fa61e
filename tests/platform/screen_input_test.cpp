// The display's events as input messages: stylus to the window under the
// point (or the capture) in client coordinates, keys to the focus window.
#include "platform/display/virtual_keys.h"
#include "tests/platform/screen_test_support.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>

#include <chrono>
#include <thread>

namespace {

using namespace ce;
using namespace screen_testing;

class ScreenInput : public ScreenTest {
protected:
    void SetUp() override {
        back_ = make(0x0000FF, 0, 0, 240, 320);
        front_ = make(0x00FF00, 100, 100, 100, 100);
        child_ = make(0xFFFFFF, 10, 20, 30, 30, front_);
        pump();  // painting makes this thread the display's input thread
        received.clear();
    }
    static void tap(int x, int y) {
        InputEvent e;
        e.kind = InputEvent::Kind::stylus_down;
        e.x = x;
        e.y = y;
        display().post_event(e);
        e.kind = InputEvent::Kind::stylus_up;
        display().post_event(e);
    }
    static void event(InputEvent::Kind kind, unsigned key = 0, char16_t ch = 0) {
        InputEvent e;
        e.kind = kind;
        e.key = key;
        e.ch = ch;
        display().post_event(e);
    }
    HWND back_{}, front_{}, child_{};
};

TEST_F(ScreenInput, TapGoesToTheWindowUnderThePointInClientCoordinates) {
    const struct {
        int x, y;
        int window;  // 0 lower, 1 upper, 2 the upper's child
        int cx, cy;
    } cases[] = {
        {5, 7, 0, 5, 7},                                 // only the lower window there
        {150, 160, 1, 50, 60},                           // the upper one covers the lower
        {110, 120, 2, 0, 0},                             // the child's corner
        {139, 149, 2, 29, 29},   {140, 150, 1, 40, 50},  // just past the child
        {200, 200, 0, 200, 200},                         // just past the upper window
    };
    for (const auto& c : cases) {
        received.clear();
        tap(c.x, c.y);
        pump();
        const HWND expected = c.window == 0 ? back_ : c.window == 1 ? front_ : child_;
        EXPECT_EQ(received, (std::vector<Received>{{expected, WM_LBUTTONDOWN, 1, c.cx, c.cy},
                                                   {expected, WM_LBUTTONUP, 0, c.cx, c.cy}}))
            << "tap " << c.x << "," << c.y;
    }
}

TEST_F(ScreenInput, CaptureTakesTheStylusWherever) {
    SetCapture(child_);
    InputEvent e;
    e.kind = InputEvent::Kind::stylus_move;
    e.x = 5;
    e.y = 6;
    display().post_event(e);
    tap(5, 6);
    pump();
    EXPECT_EQ(received, (std::vector<Received>{{child_, WM_MOUSEMOVE, 1, -105, -114},
                                               {child_, WM_LBUTTONDOWN, 1, -105, -114},
                                               {child_, WM_LBUTTONUP, 0, -105, -114}}));
    ReleaseCapture();
}

TEST_F(ScreenInput, DisabledWindowTakesNoTap) {
    EnableWindow(front_, 0);
    tap(150, 160);
    pump();
    EXPECT_TRUE(received.empty());
    EnableWindow(front_, 1);
}

TEST_F(ScreenInput, KeysAndCharactersReachTheFocusWindow) {
    SetFocus(child_);
    // A letter arrives as the key and the host's text for it: one character.
    event(InputEvent::Kind::key_down, 'A');
    event(InputEvent::Kind::character, 0, u'a');
    event(InputEvent::Kind::key_up, 'A');
    // Text without a key (devicectl type, accented letters) is a character alone.
    event(InputEvent::Kind::character, 0, u'\u00e9');
    event(InputEvent::Kind::character, 0, u'a');
    event(InputEvent::Kind::key_down, VK_RETURN);
    pump();
    EXPECT_EQ(received, (std::vector<Received>{{child_, WM_KEYDOWN, 'A', 1, 0},
                                               {child_, WM_CHAR, u'a', 1, 0},
                                               {child_, WM_KEYUP, 'A', 1, short(0xC000)},
                                               {child_, WM_CHAR, u'\u00e9', 1, 0},
                                               {child_, WM_CHAR, u'a', 1, 0},
                                               {child_, WM_KEYDOWN, VK_RETURN, 1, 0},
                                               {child_, WM_CHAR, 13, 1, 0}}));
    received.clear();
    SetFocus(back_);
    event(InputEvent::Kind::key_down, VK_LEFT);
    pump();
    EXPECT_EQ(received, (std::vector<Received>{{back_, WM_KEYDOWN, VK_LEFT, 1, 0}}));
}

TEST_F(ScreenInput, GetMessageWakesForAnEventPostedFromAnotherThread) {
    SetFocus(front_);
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        event(InputEvent::Kind::key_down, VK_DOWN);
    });
    MSG m;
    ASSERT_GT(GetMessage(&m, nullptr, 0, 0), 0);
    poster.join();
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.hwnd, front_);
    EXPECT_EQ(m.wParam, WPARAM(VK_DOWN));
}

// The sdl window is pumped by the thread that painted first, while its
// GetMessage waits: a host click becomes a tap at device pixels.
TEST(ScreenSdl, WaitingGetMessagePumpsTheWindow) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no host display";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "host graphics drivers under the leak checker";
#endif
    DeviceProfile profile = gdi_testing::profile_with(32);
    profile.set("display", "sdl");
    profile.set("display_zoom", "2");
    profile.set("shell", "off");  // this process shows the screen itself
    testing_support::TempDevice device(profile);
    shutdown_display();
    connect_screen();
    received.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = colour_proc;
    wc.lpszClassName = u"ScreenSdlColour";
    RegisterClass(&wc);
    HWND w = CreateWindowEx(0, u"ScreenSdlColour", u"", WS_VISIBLE, 20, 30, 50, 50, nullptr, nullptr, nullptr, nullptr);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    ASSERT_EQ(display().backend(), "sdl");
    const DWORD me = GetCurrentThreadId();
    std::atomic<bool> got{false};
    std::thread clicker([me, &got] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        SDL_Event ev{};
        ev.type = SDL_MOUSEBUTTONDOWN;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.x = 2 * 25;
        ev.button.y = 2 * 40;
        SDL_PushEvent(&ev);
        // Ends the wait should the click never arrive.
        for (int i = 0; i < 300 && !got; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!got) PostThreadMessage(me, WM_USER + 1, 0, 0);
    });
    while (GetMessage(&m, nullptr, 0, 0) > 0 && m.message != WM_LBUTTONDOWN && m.message != WM_USER + 1)
        DispatchMessage(&m);
    got = true;
    EXPECT_EQ(m.message, WM_LBUTTONDOWN);
    EXPECT_EQ(m.hwnd, w);
    EXPECT_EQ(short(LOWORD(m.lParam)), 5);
    EXPECT_EQ(short(HIWORD(m.lParam)), 10);
    clicker.join();
    DestroyWindow(w);
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    UnregisterClass(u"ScreenSdlColour", nullptr);
    shutdown_display();
    set_display_role(DisplayRole::client);
}

}  // namespace
