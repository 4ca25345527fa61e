// Active objects and one-shot timers on the GUI thread, driven by a stepped
// clock and a message loop the tests pump by hand.
#include "foundation/active.h"
#include "foundation/application.h"
#include "foundation/registry.h"
#include "platform/device/special_folders.h"
#include "platform/system/clock.h"
#include "tests/support/device_log.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

class Recorder : public TimerListener {
public:
    explicit Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void on_timer_event(Timer&) override {
        log_.push_back(name_ + "@" + std::to_string(ce::GetTickCount()));
        if (then) then();
    }
    std::function<void()> then;

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// A request that do_cancel completes a little later from another thread, as
// a device driver would, so cancel has to wait for it.
class Request : public CActive {
public:
    explicit Request(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~Request() override {
        cancel();
        if (worker_.joinable()) worker_.join();
    }
    void issue() { active_scheduler().set_active(*this); }
    void run() override {
        log_.push_back(name_);
        ran_on = std::this_thread::get_id();
    }
    void do_cancel() override {
        CActiveScheduler* scheduler = &active_scheduler();
        worker_ = std::thread([this, scheduler] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            scheduler->notify(*this);
        });
    }
    std::thread::id ran_on;

private:
    std::vector<std::string>& log_;
    std::string name_;
    std::thread worker_;
};

class Scheduler : public ::testing::Test {
protected:
    void SetUp() override { ce::set_clock(&clock_); }
    void TearDown() override {
        app_.reset();
        ce::set_clock(nullptr);
    }
    // Every message that is there now, and those their handlers post.
    void pump() {
        ce::MSG m;
        while (ce::PeekMessage(&m, nullptr, 0, 0, ce::PM_REMOVE)) ce::DispatchMessage(&m);
    }
    bool dispatch_one() {
        ce::MSG m;
        if (!ce::PeekMessage(&m, nullptr, 0, 0, ce::PM_REMOVE)) return false;
        ce::DispatchMessage(&m);
        return true;
    }
    void step(std::uint32_t ms) {
        clock_.advance(ms);
        pump();
    }

    testing_support::TempDevice device_;
    ce::StepClock clock_{0xFFFFFF00u};  // the tick count wraps during the tests
    std::unique_ptr<Application> app_ = std::make_unique<Application>(nullptr, u"SchedulerTest");
    std::vector<std::string> fired_;
    std::string at(const char* name, std::uint32_t ms) {
        return std::string(name) + "@" + std::to_string(0xFFFFFF00u + ms);
    }
};

TEST_F(Scheduler, HiddenWindowIsNamedAfterTheApplicationClass) {
    char16_t name[64];
    const int n = ce::GetClassName(active_scheduler().window(), name, 64);
    EXPECT_EQ(std::u16string(name, n), u"CActivePellardClass_SchedulerTest");
    EXPECT_FALSE(ce::IsWindowVisible(active_scheduler().window()));
}

TEST_F(Scheduler, ZeroSecondTimerFiresOnTheNextPassNotInsideStart) {
    Recorder r(fired_, "t");
    Timer t(r);
    t.start(0.0);
    EXPECT_TRUE(fired_.empty());
    EXPECT_TRUE(t.is_active());
    pump();
    EXPECT_EQ(fired_, std::vector<std::string>{at("t", 0)});
    EXPECT_FALSE(t.is_active());
}

TEST_F(Scheduler, TimersFireAfterTheirIntervalInDueOrderAcrossTheWrap) {
    Recorder slow(fired_, "slow"), fast(fired_, "fast");
    Timer a(slow), b(fast);
    a.start(0.5);
    b.start(0.2);
    step(199);
    EXPECT_TRUE(fired_.empty());
    step(1);
    EXPECT_EQ(fired_, std::vector<std::string>{at("fast", 200)});
    step(299);
    EXPECT_EQ(fired_.size(), 1u);
    step(1);
    EXPECT_EQ(fired_, (std::vector<std::string>{at("fast", 200), at("slow", 500)}));
}

TEST_F(Scheduler, RestartingAnArmedTimerMovesItsDueTick) {
    Recorder r(fired_, "t");
    Timer t(r);
    t.start(0.3);
    step(200);
    t.start(0.3);
    step(200);
    EXPECT_TRUE(fired_.empty());
    step(100);
    step(1000);
    EXPECT_EQ(fired_, std::vector<std::string>{at("t", 500)});
}

TEST_F(Scheduler, TimersDueTogetherFireInStartOrder) {
    Recorder r1(fired_, "first"), r2(fired_, "second");
    Timer t1(r1), t2(r2);
    t1.start(0.1);
    t2.start(0.1);
    step(100);
    EXPECT_EQ(fired_, (std::vector<std::string>{at("first", 100), at("second", 100)}));
}

TEST_F(Scheduler, CancelAfterFiringBeforeTheHandlerRunsMeansItNeverRuns) {
    Recorder r(fired_, "t"), other(fired_, "other");
    Timer t(r), o(other);
    t.start(0.0);
    o.start(0.0);
    t.cancel();
    EXPECT_FALSE(t.is_active());
    pump();
    EXPECT_EQ(fired_, std::vector<std::string>{at("other", 0)});
    EXPECT_EQ(active_scheduler().active_count(), 0);
}

TEST_F(Scheduler, CancelOfAnArmedTimerLeavesNothingBehind) {
    Recorder r(fired_, "t");
    Timer t(r);
    t.start(1.0);
    t.cancel();
    step(2000);
    EXPECT_TRUE(fired_.empty());
    EXPECT_EQ(active_scheduler().active_count(), 0);
}

TEST_F(Scheduler, ATimerRestartedWithZeroInItsHandlerTakesOnePassEach) {
    Recorder r(fired_, "t");
    Timer t(r);
    int left = 3;
    r.then = [&] {
        if (--left > 0) t.start(0.0);
    };
    t.start(0.0);
    // Each pass of the loop runs the handler at most once, so other messages
    // still get their turn.
    for (std::size_t passes = 1; passes <= 3; ++passes) {
        while (fired_.size() < passes && dispatch_one()) {}
        EXPECT_EQ(fired_.size(), passes);
    }
    pump();
    EXPECT_EQ(fired_.size(), 3u);
}

TEST_F(Scheduler, CompletionFromAnotherThreadRunsOnTheGuiThread) {
    Request req(fired_, "done");
    req.issue();
    std::thread([&] { active_scheduler().notify(req); }).join();
    EXPECT_TRUE(fired_.empty());
    pump();
    EXPECT_EQ(fired_, std::vector<std::string>{"done"});
    EXPECT_EQ(req.ran_on, std::this_thread::get_id());
}

TEST_F(Scheduler, CancelWaitsForTheCompletionAndKeepsOthersPending) {
    Request cancelled(fired_, "cancelled"), other(fired_, "other");
    cancelled.issue();
    other.issue();
    std::thread([&] { active_scheduler().notify(other); }).join();
    cancelled.cancel();  // completes from another thread; its handler must not run
    EXPECT_FALSE(cancelled.is_active());
    pump();
    EXPECT_EQ(fired_, std::vector<std::string>{"other"});
}

TEST_F(Scheduler, ATimerMayBeDestroyedByItsOwnHandler) {
    Recorder r(fired_, "t");
    auto t = std::make_unique<Timer>(r);
    r.then = [&] { t.reset(); };
    t->start(0.05);
    step(50);
    EXPECT_EQ(fired_.size(), 1u);
    EXPECT_EQ(t, nullptr);
}

// Misuse ends the process with its line in the log.
struct Misuse {
    const char* name;
    std::function<void()> act;
    const char* line;
};

class Idle : public CActive {
public:
    void run() override {}
    void do_cancel() override {}
};

class SchedulerMisuse : public ::testing::TestWithParam<Misuse> {};

TEST_P(SchedulerMisuse, IsFatalWithItsLine) {
    testing_support::TempDevice device;
    ASSERT_TRUE(ce::create_device_folders());
    testing_support::DeviceLog log_on;
    ASSERT_TRUE(log_on.on());
    EXPECT_EXIT(GetParam().act(), ::testing::ExitedWithCode(fatal_exit_status), "");
    const std::string text = testing_support::read_device_log(device.host("Temp/foundation_tests.txt"));
    EXPECT_NE(text.find(GetParam().line), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SchedulerMisuse,
    ::testing::Values(Misuse{"DestroyOutstanding",
                             [] {
                                 Application app(nullptr, u"Misuse");
                                 auto* o = new Idle;
                                 active_scheduler().set_active(*o);
                                 delete o;
                             },
                             "Gluck: Active object "},
                      Misuse{"SetActiveTwice",
                             [] {
                                 Application app(nullptr, u"Misuse");
                                 Idle o;
                                 active_scheduler().set_active(o);
                                 active_scheduler().set_active(o);
                             },
                             " is already active @ CActiveScheduler::set_active()"},
                      Misuse{"NotifyIdle",
                             [] {
                                 Application app(nullptr, u"Misuse");
                                 Idle o;
                                 active_scheduler().notify(o);
                             },
                             " is not active @ CActiveScheduler::notify()"},
                      Misuse{"SchedulerEndsWithOutstanding",
                             [] {
                                 auto* app = new Application(nullptr, u"Misuse");
                                 auto* o = new Idle;
                                 active_scheduler().set_active(*o);
                                 delete app;
                             },
                             "Some active objects still live while scheduler is terminating active_counter=1 @ \n"},
                      Misuse{"SecondApplication",
                             [] {
                                 Application first(nullptr, u"Misuse");
                                 Application second(nullptr, u"Misuse");
                             },
                             "Singleton is already instantiated @ Singleton::Singleton()"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
