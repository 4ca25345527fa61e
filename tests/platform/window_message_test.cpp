// Windows and their procedures: subclassing, nested loops, messages sent
// between threads, destruction order, parents and owners, class names.
#include "platform/system/last_error.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "platform/window/window_table.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ce;

std::vector<std::string> events;
std::map<HWND, std::string> names;

std::string name_of(HWND h) {
    return names.count(h) ? names[h] : "?";
}

LRESULT recording_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY:
        events.push_back("destroy " + name_of(hwnd));
        break;
    case WM_USER:
        events.push_back("base " + std::to_string(wparam));
        return 10;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}

WNDPROC previous_outer = nullptr;
WNDPROC previous_inner = nullptr;

LRESULT inner_hook(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_USER) events.push_back("inner " + std::to_string(wparam));
    if (message == WM_USER && wparam == 2) return 20;  // swallowed here
    return CallWindowProc(previous_inner, hwnd, message, wparam, lparam);
}

LRESULT outer_hook(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_USER) events.push_back("outer " + std::to_string(wparam));
    return CallWindowProc(previous_outer, hwnd, message, wparam, lparam);
}

class Windows : public ::testing::Test {
protected:
    void SetUp() override {
        events.clear();
        names.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = recording_proc;
        wc.lpszClassName = u"MessageTest";
        RegisterClass(&wc);
    }
    void TearDown() override {
        for (HWND h : made_) DestroyWindow(h);
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {}
    }
    HWND make(const std::string& name, DWORD style = 0, HWND parent = nullptr) {
        HWND h = CreateWindowEx(0, u"MessageTest", u"t", style, 0, 0, 50, 50, parent, nullptr, nullptr, nullptr);
        names[h] = name;
        if (!parent) made_.push_back(h);
        return h;
    }

    testing_support::TempDevice device_;
    std::vector<HWND> made_;
};

TEST_F(Windows, SubclassChainRunsLastAttachedFirstAndCanSwallow) {
    HWND h = make("w");
    previous_inner = reinterpret_cast<WNDPROC>(SetWindowLong(h, GWL_WNDPROC, LONG_PTR(inner_hook)));
    previous_outer = reinterpret_cast<WNDPROC>(SetWindowLong(h, GWL_WNDPROC, LONG_PTR(outer_hook)));
    EXPECT_EQ(previous_inner, recording_proc);
    EXPECT_EQ(SendMessage(h, WM_USER, 1, 0), 10);
    EXPECT_EQ(SendMessage(h, WM_USER, 2, 0), 20);
    EXPECT_EQ(events, (std::vector<std::string>{"outer 1", "inner 1", "base 1", "outer 2", "inner 2"}));
    // Restoring in reverse order takes both hooks out.
    SetWindowLong(h, GWL_WNDPROC, LONG_PTR(previous_outer));
    SetWindowLong(h, GWL_WNDPROC, LONG_PTR(previous_inner));
    events.clear();
    EXPECT_EQ(SendMessage(h, WM_USER, 3, 0), 10);
    EXPECT_EQ(events, (std::vector<std::string>{"base 3"}));
}

// A modal loop inside a handler keeps dispatching until a handler ends it;
// an inner loop serves the outer loop's messages too.
int depth = 0;
bool ended[3];
LRESULT modal_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_USER + 1) {
        events.push_back("enter " + std::to_string(wparam) + " depth " + std::to_string(++depth));
        if (wparam < 2) {
            PostMessage(hwnd, WM_USER + 1, wparam + 1, 0);
            PostMessage(hwnd, WM_USER + 3, wparam, 0);
            PostMessage(hwnd, WM_USER + 2, wparam, 0);  // ends the loop of `wparam`
            MSG m;
            while (!ended[wparam] && GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
        }
        events.push_back("leave " + std::to_string(wparam));
        --depth;
        return 0;
    }
    if (message == WM_USER + 3) events.push_back("work " + std::to_string(wparam) + " depth " + std::to_string(depth));
    if (message == WM_USER + 2) {
        events.push_back("end " + std::to_string(wparam) + " seen by depth " + std::to_string(depth));
        ended[wparam] = true;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}

TEST_F(Windows, NestedLoopsDispatchAndUnwindInOrder) {
    WNDCLASS wc{};
    wc.lpfnWndProc = modal_proc;
    wc.lpszClassName = u"ModalTest";
    RegisterClass(&wc);
    HWND h = CreateWindowEx(0, u"ModalTest", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    made_.push_back(h);
    std::fill(std::begin(ended), std::end(ended), false);
    SendMessage(h, WM_USER + 1, 0, 0);
    const std::vector<std::string> expected = {
        "enter 0 depth 1", "enter 1 depth 2", "work 0 depth 2", "end 0 seen by depth 2",
        "enter 2 depth 3", "leave 2",         "work 1 depth 2", "end 1 seen by depth 2",
        "leave 1",         "leave 0"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(depth, 0);
}

TEST_F(Windows, SendToAnotherThreadWaitsAndServesCallsBack) {
    // A window on a worker thread; its procedure sends back to a window of
    // the main thread while the main thread waits in SendMessage.
    HWND main_window = make("main");
    std::promise<HWND> made;
    std::atomic<bool> stop{false};
    static HWND back_target;
    back_target = main_window;
    std::thread worker([&] {
        WNDCLASS wc{};
        wc.lpszClassName = u"WorkerTest";
        wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
            if (message == WM_USER + 5) return SendMessage(back_target, WM_USER, wparam, 0) + 1;
            return DefWindowProc(hwnd, message, wparam, lparam);
        };
        RegisterClass(&wc);
        HWND w = CreateWindowEx(0, u"WorkerTest", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        made.set_value(w);
        MSG m;
        while (!stop && GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
        DestroyWindow(w);
    });
    HWND w = made.get_future().get();
    EXPECT_EQ(SendMessage(w, WM_USER + 5, 7, 0), 11);  // 10 from the main window, + 1
    EXPECT_EQ(events, (std::vector<std::string>{"base 7"}));
    stop = true;
    PostMessage(w, WM_NULL, 0, 0);
    worker.join();
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(Windows, DestroyTakesOwnedWindowsFirstThenChildren) {
    HWND top = make("top");
    HWND child = make("child", WS_CHILD, top);
    HWND grandchild = make("grandchild", WS_CHILD, child);
    HWND owned = make("owned", WS_POPUP, top);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetParent(owned), top);
    EXPECT_EQ(GetParent(top), nullptr);
    ASSERT_TRUE(DestroyWindow(top));
    EXPECT_EQ(events,
              (std::vector<std::string>{"destroy owned", "destroy top", "destroy child", "destroy grandchild"}));
    for (HWND h : {top, child, grandchild, owned}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(Windows, ClassNamesAreCutToTheBufferAndRegisteredOnce) {
    const std::u16string long_name = u"PellardClass_Voxtrel_and_a_much_longer_tail";
    WNDCLASS wc{};
    wc.lpfnWndProc = recording_proc;
    wc.lpszClassName = long_name.c_str();
    ASSERT_NE(RegisterClass(&wc), 0);
    SetLastError(0);
    wc.lpszClassName = u"PELLARDCLASS_VOXTREL_AND_A_MUCH_LONGER_TAIL";
    EXPECT_EQ(RegisterClass(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    HWND h = CreateWindowEx(0, long_name.c_str(), u"x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    char16_t buffer[39];
    EXPECT_EQ(GetClassName(h, buffer, 39), 38);
    EXPECT_EQ(std::u16string(buffer), long_name.substr(0, 38));
    EXPECT_FALSE(UnregisterClass(long_name.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClass(long_name.c_str(), nullptr));
    EXPECT_EQ(CreateWindowEx(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(Windows, CreateFailsWhenTheProcedureRefuses) {
    WNDCLASS wc{};
    wc.lpszClassName = u"RefusingTest";
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
        return message == WM_CREATE ? -1 : DefWindowProc(hwnd, message, wparam, lparam);
    };
    RegisterClass(&wc);
    EXPECT_EQ(CreateWindowEx(0, u"RefusingTest", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(FindWindow(u"RefusingTest", nullptr), nullptr);
}

TEST_F(Windows, TitlesSizesAndTheTableAgree) {
    HWND h = make("w");
    ASSERT_TRUE(SetWindowText(h, u"Voxtrel"));
    char16_t title[260];
    EXPECT_EQ(GetWindowText(h, title, 260), 7);
    EXPECT_EQ(FindWindow(u"messagetest", u"Voxtrel"), h);
    EXPECT_EQ(FindWindow(u"MessageTest", u"voxtrel"), nullptr);
    ASSERT_TRUE(MoveWindow(h, 5, 6, 30, 40, 0));
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{5, 6, 35, 46}));
    HWND child = make("c", WS_CHILD, h);
    MoveWindow(child, 1, 2, 3, 4, 0);
    GetWindowRect(child, &r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{6, 8, 9, 12}));
    GetClientRect(child, &r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{0, 0, 3, 4}));
}

TEST_F(Windows, FocusAndCaptureTellTheWindowsInvolved) {
    static std::vector<std::string> seen;
    seen.clear();
    WNDCLASS wc{};
    wc.lpszClassName = u"FocusTest";
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
        if (message == WM_SETFOCUS) seen.push_back("set " + name_of(hwnd) + " from " + name_of(HWND(wparam)));
        if (message == WM_KILLFOCUS) seen.push_back("kill " + name_of(hwnd) + " to " + name_of(HWND(wparam)));
        if (message == WM_CAPTURECHANGED) seen.push_back("capture lost " + name_of(hwnd));
        return DefWindowProc(hwnd, message, wparam, lparam);
    };
    RegisterClass(&wc);
    HWND a = CreateWindowEx(0, u"FocusTest", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HWND b = CreateWindowEx(0, u"FocusTest", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    made_ = {a, b};
    names[a] = "a";
    names[b] = "b";
    names[nullptr] = "none";
    SetFocus(a);
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    SetCapture(a);
    SetCapture(b);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"set a from none", "kill a to b", "set b from a", "capture lost a",
                                              "capture lost b"}));
}

BOOL collect(HWND hwnd, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    return 1;
}

TEST_F(Windows, ForegroundMovesAWindowToTheTopAndActivatesIt) {
    static std::vector<std::string> activations;
    activations.clear();
    WNDCLASS wc{};
    wc.lpszClassName = u"ForegroundTest";
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
        if (message == WM_ACTIVATE) activations.push_back((wparam ? "active " : "inactive ") + name_of(hwnd));
        return DefWindowProc(hwnd, message, wparam, lparam);
    };
    RegisterClass(&wc);
    HWND a = CreateWindowEx(0, u"ForegroundTest", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HWND b = CreateWindowEx(0, u"ForegroundTest", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowEx(0, u"ForegroundTest", u"", WS_CHILD, 0, 0, 1, 1, b, nullptr, nullptr, nullptr);
    made_ = {a, b};
    names[a] = "a";
    names[b] = "b";
    std::vector<HWND> order;
    EnumWindows(collect, LPARAM(&order));
    EXPECT_EQ(order, (std::vector<HWND>{b, a})) << "newest first, children not listed";

    ASSERT_TRUE(SetForegroundWindow(a));
    EXPECT_EQ(GetForegroundWindow(), a);
    order.clear();
    EnumWindows(collect, LPARAM(&order));
    EXPECT_EQ(order, (std::vector<HWND>{a, b}));
    EXPECT_FALSE(SetForegroundWindow(child));

    // From another thread the activation happens on the window's own thread.
    std::thread([&] { SetForegroundWindow(b); }).join();
    EXPECT_EQ(GetForegroundWindow(), b);
    MSG m;
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);  // handles what was sent
    EXPECT_EQ(activations, (std::vector<std::string>{"active a", "inactive a", "active b"}));
    EXPECT_EQ(GetActiveWindow(), b);
    DestroyWindow(b);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

}  // namespace
