// Tap and hold over the calling thread's own input queue.
#include "platform/shell/gesture.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class Gesture : public ::testing::Test {
protected:
    Gesture() {
        ce::WNDCLASS wc{};
        wc.lpfnWndProc = ce::DefWindowProc;
        wc.lpszClassName = u"GestureTest";
        ce::RegisterClass(&wc);
        hwnd_ = ce::CreateWindowEx(0, u"GestureTest", u"", ce::WS_VISIBLE, 20, 30, 200, 200, nullptr, nullptr, nullptr,
                                   nullptr);
    }
    ~Gesture() override {
        ce::DestroyWindow(hwnd_);
        ce::MSG m;
        while (ce::PeekMessage(&m, nullptr, 0, 0, ce::PM_REMOVE)) {}
        ce::UnregisterClass(u"GestureTest", nullptr);
    }
    ce::SHRGINFO info(ce::DWORD flags = ce::SHRG_RETURNCMD) {
        return ce::SHRGINFO{sizeof(ce::SHRGINFO), hwnd_, {50, 60}, flags};
    }
    testing_support::TempDevice device_;
    ce::HWND hwnd_ = nullptr;
};

TEST_F(Gesture, QueuedStylusMessagesDecide) {
    const struct {
        const char* name;
        ce::UINT message;  // queued before the call, at x
        int x;
        ce::DWORD want;
        bool stays_queued;
    } cases[] = {
        {"nothing: held", ce::WM_NULL, 0, ce::GN_CONTEXTMENU, false},
        {"lifted", ce::WM_LBUTTONUP, 50, 0, true},
        {"moved away", ce::WM_MOUSEMOVE, 70, 0, true},
        {"a wobble", ce::WM_MOUSEMOVE, 52, ce::GN_CONTEXTMENU, false},
        {"pressed again", ce::WM_LBUTTONDOWN, 50, 0, true},
    };
    for (const auto& c : cases) {
        if (c.message != ce::WM_NULL) ce::post_input_message(hwnd_, c.message, 0, ce::MAKELPARAM(c.x, 60));
        const auto start = std::chrono::steady_clock::now();
        ce::SHRGINFO i = info();
        EXPECT_EQ(ce::SHRecognizeGesture(&i), c.want) << c.name;
        const auto took = std::chrono::steady_clock::now() - start;
        if (c.want == ce::GN_CONTEXTMENU) {
            // The hold is counted in whole ticks of the platform clock.
            EXPECT_GE(took, std::chrono::milliseconds(ce::gesture_hold_ms - 2)) << c.name;
        }
        ce::MSG m;
        EXPECT_EQ(ce::PeekMessage(&m, nullptr, ce::WM_MOUSEFIRST, ce::WM_MOUSELAST, ce::PM_REMOVE) != 0, c.stays_queued)
            << c.name;
        if (c.stays_queued) {
            EXPECT_EQ(m.message, c.message) << c.name;
        }
    }
}

TEST_F(Gesture, StylusLiftedDuringTheLongHoldIsNoGesture) {
    const ce::HWND target = hwnd_;
    std::thread lift([target] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ce::gesture_hold_ms + 200));
        ce::post_input_message(target, ce::WM_LBUTTONUP, 0, ce::MAKELPARAM(50, 60));
    });
    ce::SHRGINFO i = info(ce::SHRG_RETURNCMD | ce::SHRG_LONGDELAY);
    EXPECT_EQ(ce::SHRecognizeGesture(&i), 0u);
    lift.join();
}

TEST_F(Gesture, BadRequestsAreNoGesture) {
    ce::SHRGINFO short_record = info();
    short_record.cbSize = 4;
    ce::SHRGINFO no_window = info();
    no_window.hwndClient = nullptr;
    ce::DWORD from_other_thread = 1;
    ce::SHRGINFO mine = info();
    std::thread([&] { from_other_thread = ce::SHRecognizeGesture(&mine); }).join();
    EXPECT_EQ(ce::SHRecognizeGesture(&short_record), 0u);
    EXPECT_EQ(ce::SHRecognizeGesture(&no_window), 0u);
    EXPECT_EQ(ce::SHRecognizeGesture(nullptr), 0u);
    EXPECT_EQ(from_other_thread, 0u);
}

}  // namespace
