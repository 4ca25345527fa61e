// Hooks on a window's procedure: call order, answers, the previous
// procedure, destruction, and hooks that come and go while a message is
// being handled.
#include "skin/subclassed_window.h"
#include "platform/window/window.h"
#include "tests/skin/form_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> calls;
constexpr ce::UINT probe_message = ce::WM_USER + 200;

ce::LRESULT plain_proc(ce::HWND hwnd, ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam) {
    if (message == probe_message) {
        calls.push_back("previous");
        return 7;
    }
    return ce::DefWindowProc(hwnd, message, wparam, lparam);
}

class Hook : public skin::SubclassedWindow {
public:
    Hook(std::string name, bool answers = false, ce::LRESULT answer = 0)
        : name_(std::move(name)), answers_(answers), answer_(answer) {}
    ce::LRESULT window_proc(ce::UINT message, ce::WPARAM, ce::LPARAM, bool& pass_on) override {
        if (message == ce::WM_DESTROY) calls.push_back(name_ + " destroy");
        if (message != probe_message) return 0;
        calls.push_back(name_);
        // A copy: the handler may replace what it runs.
        if (const auto run = during) run();
        if (answers_) pass_on = false;
        return answer_;
    }
    std::function<void()> during;

private:
    std::string name_;
    bool answers_;
    ce::LRESULT answer_;
};

class Hooks : public ::testing::Test {
protected:
    Hooks() : device_(form_testing::headless_profile()) {
        calls.clear();
        ce::WNDCLASS wc{};
        wc.lpfnWndProc = plain_proc;
        wc.lpszClassName = u"HookTestPlain";
        ce::RegisterClass(&wc);
        hwnd_ = ce::CreateWindowEx(0, wc.lpszClassName, u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    ~Hooks() override {
        if (ce::IsWindow(hwnd_)) ce::DestroyWindow(hwnd_);
        ce::UnregisterClass(u"HookTestPlain", nullptr);
    }
    ce::LRESULT send() { return ce::SendMessage(hwnd_, probe_message, 0, 0); }
    ce::WNDPROC procedure() const { return reinterpret_cast<ce::WNDPROC>(ce::GetWindowLong(hwnd_, ce::GWL_WNDPROC)); }

    testing_support::TempDevice device_;
    ce::HWND hwnd_ = nullptr;
};

struct AnswerCase {
    const char* name;
    bool first_answers, second_answers;
    std::vector<std::string> calls;
    ce::LRESULT result;
};

TEST_F(Hooks, EveryHookIsCalledLastAttachedFirstAndTheEarliestAnswerWins) {
    const AnswerCase cases[] = {
        {"both pass on: the previous procedure runs once, after both",
         false,
         false,
         {"second", "first", "previous"},
         7},
        {"the later hook answers", false, true, {"second", "first"}, 2},
        {"the earlier hook answers", true, false, {"second", "first"}, 1},
        {"both answer: the one called last wins", true, true, {"second", "first"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        Hook first("first", c.first_answers, 1), second("second", c.second_answers, 2);
        first.attach(hwnd_);
        second.attach(hwnd_);
        EXPECT_EQ(send(), c.result);
        EXPECT_EQ(calls, c.calls);
    }
    EXPECT_EQ(procedure(), &plain_proc);
}

TEST_F(Hooks, DetachingTheLastHookPutsThePreviousProcedureBack) {
    Hook first("first"), second("second");
    first.attach(hwnd_);
    EXPECT_EQ(procedure(), &skin::SubclassedWindow::hook_procedure);
    second.attach(hwnd_);
    first.detach();
    EXPECT_EQ(procedure(), &skin::SubclassedWindow::hook_procedure);
    EXPECT_EQ(skin::SubclassedWindow::hook_count(hwnd_), 1);
    second.detach();
    EXPECT_EQ(procedure(), &plain_proc);
    EXPECT_EQ(skin::SubclassedWindow::hook_count(hwnd_), 0);
    second.detach();  // not attached: nothing
    calls.clear();
    EXPECT_EQ(send(), 7);
    EXPECT_EQ(calls, std::vector<std::string>{"previous"});
}

TEST_F(Hooks, DestroyingTheWindowDetachesEveryHook) {
    auto first = std::make_unique<Hook>("first");
    auto second = std::make_unique<Hook>("second");
    first->attach(hwnd_);
    second->attach(hwnd_);
    ce::DestroyWindow(hwnd_);
    EXPECT_EQ(calls, (std::vector<std::string>{"second destroy", "first destroy"}));
    EXPECT_EQ(first->hwnd(), nullptr);
    EXPECT_EQ(second->hwnd(), nullptr);
    EXPECT_EQ(skin::SubclassedWindow::hook_count(hwnd_), 0);
    first.reset();  // their own detach now does nothing
    second.reset();
}

TEST_F(Hooks, HooksThatComeAndGoDuringAMessage) {
    struct Case {
        const char* name;
        std::function<void(Hook& first, Hook& second, Hook& third)> during;  // run inside "third"
        std::vector<std::string> calls;
    };
    std::unique_ptr<Hook> late;
    const Case cases[] = {
        {"a hook detached meanwhile is skipped",
         [](Hook& first, Hook&, Hook&) { first.detach(); },
         {"third", "second", "previous"}},
        {"every hook detached meanwhile: the previous procedure still runs",
         [](Hook& first, Hook& second, Hook& third) {
             first.detach();
             second.detach();
             third.detach();
         },
         {"third", "previous"}},
        {"a hook attached meanwhile waits for the next message",
         [&](Hook&, Hook&, Hook&) {
             late = std::make_unique<Hook>("late");
             late->attach(hwnd_);
         },
         {"third", "second", "first", "previous"}},
        {"the same message sent again from inside runs the whole chain",
         [&](Hook&, Hook&, Hook& third) {
             third.during = nullptr;
             send();
         },
         {"third", "third", "second", "first", "previous", "second", "first", "previous"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hook first("first"), second("second"), third("third");
        first.attach(hwnd_);
        second.attach(hwnd_);
        third.attach(hwnd_);
        third.during = [&] { c.during(first, second, third); };
        calls.clear();
        send();
        EXPECT_EQ(calls, c.calls);
        late.reset();
    }
    EXPECT_EQ(procedure(), &plain_proc);
}

// A hook that ends with the window: it detaches itself while the window's
// destruction is dispatched, and the previous procedure must still run.
TEST_F(Hooks, TheLastHookLeavingDuringDestroyStillReachesThePreviousProcedure) {
    bool previous_saw_destroy = false;
    static bool* seen = nullptr;
    seen = &previous_saw_destroy;
    ce::WNDCLASS wc{};
    wc.lpfnWndProc = [](ce::HWND h, ce::UINT m, ce::WPARAM w, ce::LPARAM l) -> ce::LRESULT {
        if (m == ce::WM_DESTROY) *seen = true;
        return ce::DefWindowProc(h, m, w, l);
    };
    wc.lpszClassName = u"HookTestDestroy";
    ce::RegisterClass(&wc);
    const ce::HWND hwnd =
        ce::CreateWindowEx(0, wc.lpszClassName, u"", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    auto hook = std::make_unique<Hook>("only");
    hook->attach(hwnd);
    ce::DestroyWindow(hwnd);
    EXPECT_TRUE(previous_saw_destroy);
    EXPECT_EQ(hook->hwnd(), nullptr);
    ce::UnregisterClass(u"HookTestDestroy", nullptr);
}

// Deleted through the base: the derived part goes too (the destructor is
// virtual), and the window is unhooked.
TEST_F(Hooks, DeletingThroughTheBaseUnhooks) {
    static int derived_destroyed = 0;
    struct Derived : Hook {
        Derived() : Hook("derived") {}
        ~Derived() override { ++derived_destroyed; }
    };
    std::unique_ptr<skin::SubclassedWindow> hook = std::make_unique<Derived>();
    hook->attach(hwnd_);
    hook.reset();
    EXPECT_EQ(derived_destroyed, 1);
    EXPECT_EQ(procedure(), &plain_proc);
}

}  // namespace
