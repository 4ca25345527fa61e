// Thread message queues: who can post, what is retrieved first, filters.
#include "platform/system/clock.h"
#include "platform/system/last_error.h"
#include "platform/window/message_queue.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ce;

std::vector<std::string>* journal = nullptr;

LRESULT journal_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (journal && message != WM_CREATE && message != WM_SIZE && message != WM_SHOWWINDOW && message != WM_ACTIVATE &&
        message != WM_SETFOCUS && message != WM_KILLFOCUS && message != WM_ERASEBKGND && message != WM_DESTROY &&
        message != WM_NCDESTROY)
        journal->push_back(std::to_string(message) + ":" + std::to_string(wparam));
    return DefWindowProc(hwnd, message, wparam, lparam);
}

class WindowQueue : public ::testing::Test {
protected:
    void SetUp() override {
        journal = &log_;
        set_clock(&clock_);
        WNDCLASS wc{};
        wc.lpfnWndProc = journal_proc;
        wc.lpszClassName = u"QueueTest";
        RegisterClass(&wc);  // already registered by an earlier test is fine
        hwnd_ = CreateWindowEx(0, u"QueueTest", u"q", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd_, nullptr);
        drain();
        log_.clear();
    }
    void TearDown() override {
        DestroyWindow(hwnd_);
        drain();
        set_clock(nullptr);
        journal = nullptr;
    }
    void drain() {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) continue;
            DispatchMessage(&m);
        }
    }

    testing_support::TempDevice device_;
    StepClock clock_{1000};
    std::vector<std::string> log_;
    HWND hwnd_ = nullptr;
};

TEST_F(WindowQueue, PostedBeforeInputBeforeQuitBeforePaintBeforeTimer) {
    SetTimer(hwnd_, 7, 0, nullptr);
    ShowWindow(hwnd_, SW_SHOWNA);  // makes it invalid: a WM_PAINT is owed
    PostQuitMessage(3);
    post_input_message(hwnd_, WM_KEYDOWN, 0x41, 0);
    PostMessage(hwnd_, WM_USER + 1, 1, 0);
    PostMessage(hwnd_, WM_USER + 1, 2, 0);

    std::vector<UINT> order;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(m.message);
        if (m.message == WM_QUIT) {
            EXPECT_EQ(m.wParam, 3u);
            continue;
        }
        DispatchMessage(&m);
        if (m.message == WM_TIMER) KillTimer(hwnd_, 7);
    }
    const std::vector<UINT> expected = {WM_USER + 1, WM_USER + 1, WM_KEYDOWN, WM_QUIT, WM_PAINT, WM_TIMER};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(log_, (std::vector<std::string>{"1025:1", "1025:2", "256:65", "15:0", "275:7"}));
}

TEST_F(WindowQueue, DisabledWindowsTakeNoInputButStillGetPosts) {
    HWND child = CreateWindowEx(0, u"QueueTest", u"c", WS_CHILD, 0, 0, 5, 5, hwnd_, nullptr, nullptr, nullptr);
    EnableWindow(hwnd_, 0);
    EXPECT_FALSE(post_input_message(hwnd_, WM_LBUTTONDOWN, 0, 0));
    EXPECT_FALSE(post_input_message(child, WM_LBUTTONDOWN, 0, 0));
    EXPECT_TRUE(PostMessage(child, WM_USER, 1, 0));
    EnableWindow(hwnd_, 1);
    EXPECT_TRUE(post_input_message(child, WM_LBUTTONDOWN, 0, 0));
    std::vector<UINT> got;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) got.push_back(m.message);
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER, WM_LBUTTONDOWN}));
}

TEST_F(WindowQueue, FilteredWaitServesSendsAndLeavesEverythingElse) {
    // The scheduler's cancel waits like this for one message of its window.
    PostMessage(hwnd_, WM_USER + 1, 0, 0);
    PostQuitMessage(0);
    std::thread other([&] {
        SendMessage(hwnd_, WM_USER + 9, 9, 0);  // handled inside the wait below
        PostMessage(hwnd_, 0x405, 5, 0);
    });
    MSG m;
    ASSERT_GT(GetMessage(&m, hwnd_, 0x405, 0x405), 0);
    other.join();
    EXPECT_EQ(m.message, 0x405u);
    EXPECT_EQ(log_, (std::vector<std::string>{"1033:9"}));
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
}

TEST_F(WindowQueue, PeekWithoutRemoveLeavesTheMessage) {
    PostMessage(hwnd_, WM_USER, 5, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 5u);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

struct FilterCase {
    const char* name;
    bool window_filter;  // filter on the window (else: thread messages only)
    UINT min, max;
    std::vector<UINT> expected;
};

class WindowQueueFilter : public WindowQueue, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(WindowQueueFilter, TakesOnlyWhatMatches) {
    const auto& c = GetParam();
    PostMessage(hwnd_, WM_USER + 1, 0, 0);
    PostThreadMessage(GetCurrentThreadId(), WM_USER + 2, 0, 0);
    PostMessage(hwnd_, WM_USER + 3, 0, 0);
    std::vector<UINT> got;
    MSG m;
    while (PeekMessage(&m, c.window_filter ? hwnd_ : thread_messages_only(), c.min, c.max, PM_REMOVE))
        got.push_back(m.message);
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowQueueFilter,
                         ::testing::Values(FilterCase{"window_all", true, 0, 0, {WM_USER + 1, WM_USER + 3}},
                                           FilterCase{"window_one", true, WM_USER + 3, WM_USER + 3, {WM_USER + 3}},
                                           FilterCase{"thread_only", false, 0, 0, {WM_USER + 2}},
                                           FilterCase{"thread_range_miss", false, WM_USER + 3, WM_USER + 9, {}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(WindowQueue, ThreadThatNeverTouchedItsQueueReceivesPosts) {
    std::promise<DWORD> id;
    std::atomic<bool> may_read{false};
    std::vector<UINT> received;
    std::thread t([&] {
        id.set_value(GetCurrentThreadId());
        while (!may_read) std::this_thread::yield();
        MSG m;
        while (GetMessage(&m, nullptr, 0, 0) > 0) received.push_back(m.message);
        received.push_back(WM_QUIT);
    });
    const DWORD tid = id.get_future().get();
    EXPECT_TRUE(PostThreadMessage(tid, WM_USER + 10, 0, 0));
    EXPECT_TRUE(PostThreadMessage(tid, WM_USER + 11, 0, 0));
    may_read = true;
    EXPECT_TRUE(PostThreadMessage(tid, WM_USER + 12, 0, 0));
    EXPECT_TRUE(PostThreadMessage(tid, WM_QUIT, 0, 0));  // GetMessage answers 0 for it
    t.join();
    EXPECT_EQ(received, (std::vector<UINT>{WM_USER + 10, WM_USER + 11, WM_USER + 12, WM_QUIT}));
}

TEST_F(WindowQueue, PostToUnknownThreadFails) {
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessage(0x7FFFFFF0, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST_F(WindowQueue, GetMessageWaitsForAPostFromAnotherThread) {
    const DWORD me = GetCurrentThreadId();
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostThreadMessage(me, WM_USER + 7, 42, 0);
    });
    MSG m;
    ASSERT_GT(GetMessage(&m, thread_messages_only(), 0, 0), 0);
    EXPECT_EQ(m.message, WM_USER + 7);
    EXPECT_EQ(m.wParam, 42u);
    poster.join();
}

TEST_F(WindowQueue, TranslateMessagePostsTheCharacterBeforeOtherPosts) {
    PostMessage(hwnd_, WM_USER, 0, 0);
    MSG key{hwnd_, WM_KEYDOWN, 'B', 0, 0, {}};
    EXPECT_TRUE(TranslateMessage(&key));
    MSG arrow{hwnd_, WM_KEYDOWN, 0x25, 0, 0, {}};  // left arrow types nothing
    EXPECT_FALSE(TranslateMessage(&arrow));
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_CHAR);
    EXPECT_EQ(m.wParam, WPARAM(u'b'));
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER);
}

}  // namespace

namespace {

// A thread that never reads its queue must not make it grow without bound:
// posts past the quota are refused, and reading makes room again.
TEST_F(WindowQueue, PostsBeyondTheQuotaAreRefusedUntilTheQueueIsRead) {
    const DWORD me = GetCurrentThreadId();
    int accepted = 0;
    while (accepted < 20000 && PostThreadMessage(me, WM_USER, 0, 0)) ++accepted;
    EXPECT_EQ(accepted, 10000);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    EXPECT_FALSE(PostMessage(hwnd_, WM_USER, 0, 0)) << "window posts share the thread's quota";
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(PostThreadMessage(me, WM_USER, 0, 0));
    drain();
}

}  // namespace
