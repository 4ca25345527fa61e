// Timers on the stepped clock, and the invalid-area bookkeeping behind
// WM_PAINT.
#include "platform/system/clock.h"
#include "platform/window/message_queue.h"
#include "platform/window/paint.h"
#include "platform/window/screen.h"
#include "platform/window/window.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ce;

std::vector<std::string> seen;

LRESULT timer_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_TIMER)
        seen.push_back("timer " + std::to_string(wparam) + " at " + std::to_string(GetTickCount()));
    if (message == WM_ERASEBKGND) {
        seen.push_back("erase");
        return 1;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        seen.push_back("paint " + std::to_string(ps.rcPaint.left) + "," + std::to_string(ps.rcPaint.top) + "," +
                       std::to_string(ps.rcPaint.right) + "," + std::to_string(ps.rcPaint.bottom) +
                       (ps.hdc ? " dc" : ""));
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}

class TimersAndPaint : public ::testing::Test {
protected:
    void SetUp() override {
        // The bookkeeping alone: no screen behind the windows.
        set_window_dc_provider(nullptr);
        set_clock(&clock_);
        seen.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = timer_proc;
        wc.lpszClassName = u"TimerPaintTest";
        RegisterClass(&wc);
        hwnd_ = CreateWindowEx(0, u"TimerPaintTest", u"", 0, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
        pump();
        seen.clear();
    }
    void TearDown() override {
        DestroyWindow(hwnd_);
        pump();
        set_clock(nullptr);
        set_window_dc_provider(&screen_dc_provider());
    }
    void pump() {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
    void step(DWORD ms) {
        clock_.advance(ms);
        pump();
    }

    testing_support::TempDevice device_;
    StepClock clock_{0xFFFFFF00u};  // close to the wrap of the tick count
    HWND hwnd_ = nullptr;
};

TEST_F(TimersAndPaint, TimersFireAfterTheirIntervalAndRearmFromDelivery) {
    EXPECT_EQ(GetTickCount(), 0xFFFFFF00u);
    SetTimer(hwnd_, 1, 500, nullptr);
    SetTimer(hwnd_, 2, 200, nullptr);
    step(199);
    EXPECT_TRUE(seen.empty());
    step(1);    // 200: timer 2
    step(300);  // 500: timer 1, and timer 2 again (re-armed at 200)
    KillTimer(hwnd_, 2);
    step(500);  // 1000: timer 1 only
    EXPECT_EQ(seen, (std::vector<std::string>{"timer 2 at " + std::to_string(0xFFFFFF00u + 200),
                                              "timer 1 at " + std::to_string(std::uint32_t(0xFFFFFF00u + 500)),
                                              "timer 2 at " + std::to_string(std::uint32_t(0xFFFFFF00u + 500)),
                                              "timer 1 at " + std::to_string(std::uint32_t(0xFFFFFF00u + 1000))}));
}

TEST_F(TimersAndPaint, SettingAnExistingTimerAgainMovesIt) {
    SetTimer(hwnd_, 1, 100, nullptr);
    step(90);
    SetTimer(hwnd_, 1, 100, nullptr);
    step(90);
    EXPECT_TRUE(seen.empty());
    step(10);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(TimersAndPaint, AWaitingLoopWakesWhenTheClockIsStepped) {
    SetTimer(hwnd_, 9, 50, nullptr);
    std::thread stepper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        clock_.advance(50);
    });
    MSG m;
    ASSERT_GT(GetMessage(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 9u);
    stepper.join();
}

TEST_F(TimersAndPaint, ThreadTimerCallsItsProcedure) {
    static int calls = 0;
    calls = 0;
    const UINT_PTR id = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
    ASSERT_NE(id, 0u);
    step(10);
    step(10);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(KillTimer(nullptr, id));
    step(10);
    EXPECT_EQ(calls, 2);
    // A posted WM_TIMER naming a procedure no timer has calls nothing.
    static int strays = 0;
    TIMERPROC stray = [](HWND, UINT, UINT_PTR, DWORD) { ++strays; };
    PostMessage(nullptr, WM_TIMER, id, LPARAM(stray));
    pump();
    EXPECT_EQ(strays, 0);
}

TEST_F(TimersAndPaint, InvalidAreasUniteAndPaintOnlyWhenVisible) {
    RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
    InvalidateRect(hwnd_, &a, 0);
    InvalidateRect(hwnd_, &b, 0);
    pump();
    EXPECT_TRUE(seen.empty()) << "a hidden window is not painted";
    RECT r;
    EXPECT_TRUE(GetUpdateRect(hwnd_, &r, 0));
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{10, 5, 40, 20}));
    ShowWindow(hwnd_, SW_SHOWNA);  // showing makes all of it invalid, to be erased
    pump();
    EXPECT_EQ(seen, (std::vector<std::string>{"erase", "paint 0,0,100,80"}));
    seen.clear();
    RECT outside{90, 70, 200, 200};
    InvalidateRect(hwnd_, &outside, 0);
    EXPECT_TRUE(UpdateWindow(hwnd_));  // at once, not through the queue
    EXPECT_EQ(seen, (std::vector<std::string>{"paint 90,70,100,80"}));
    EXPECT_FALSE(GetUpdateRect(hwnd_, &r, 0));
}

TEST_F(TimersAndPaint, PaintWaitsForPostedMessagesAndTheProviderGivesTheDc) {
    struct Provider : WindowDcProvider {
        int released = 0;
        HDC acquire_window_dc(HWND, const RECT&) override { return reinterpret_cast<HDC>(std::uintptr_t(0x1234)); }
        void release_window_dc(HWND, HDC dc) override { released += dc != nullptr; }
    } provider;
    set_window_dc_provider(&provider);
    ShowWindow(hwnd_, SW_SHOWNA);
    pump();
    seen.clear();
    provider.released = 0;
    InvalidateRect(hwnd_, nullptr, 0);
    SetTimer(hwnd_, 3, 0, nullptr);
    PostMessage(hwnd_, WM_TIMER + 1000, 0, 0);
    MSG m;
    std::vector<UINT> order;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) && order.size() < 3) {
        order.push_back(m.message);
        DispatchMessage(&m);
        if (m.message == WM_TIMER) KillTimer(hwnd_, 3);
    }
    set_window_dc_provider(nullptr);
    EXPECT_EQ(order, (std::vector<UINT>{WM_TIMER + 1000, WM_PAINT, WM_TIMER}));
    EXPECT_EQ(seen.front(), "paint 0,0,100,80 dc");
    EXPECT_EQ(provider.released, 1);
}

}  // namespace
