#include "foundation/thread.h"

#include "foundation/log.h"
#include "foundation/registry.h"
#include "platform/device/special_folders.h"
#include "tests/support/device_log.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Runs until asked to stop, counting its loops.
class Spinner : public Thread {
public:
    ~Spinner() override {
        request_stop();
        join();
    }
    std::atomic<int> loops{0};

protected:
    void run() override {
        while (!stop_requested()) {
            ++loops;
            std::this_thread::yield();
        }
    }
};

class Waiter : public Thread {
public:
    explicit Waiter(Event& event, std::atomic<int>& passed) : event_(event), passed_(passed) {}
    ~Waiter() override { join(); }

protected:
    void run() override {
        event_.wait();
        ++passed_;
    }

private:
    Event& event_;
    std::atomic<int>& passed_;
};

bool eventually(const std::atomic<int>& value, int expected) {
    for (int i = 0; i < 2000 && value.load() != expected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return value.load() == expected;
}

TEST(Thread, SecondStartBeforeJoinStartsNothing) {
    Spinner spinner;
    EXPECT_TRUE(spinner.join()) << "never started";
    ASSERT_TRUE(spinner.start());
    EXPECT_NE(spinner.thread_id(), 0u);
    EXPECT_FALSE(spinner.start());
    // The thread has run once it has looped; on a loaded machine that may
    // take a while after start returns.
    while (spinner.loops.load() == 0) std::this_thread::yield();
    spinner.request_stop();
    EXPECT_TRUE(spinner.join());
    EXPECT_FALSE(spinner.running());
    EXPECT_TRUE(spinner.join()) << "the handle is closed once";
    // Joined, so it may start again, and start clears the stop flag.
    ASSERT_TRUE(spinner.start());
    EXPECT_FALSE(spinner.stop_requested());
}

TEST(Thread, PriorityLevelsAreClampedAndMapped) {
    const struct { int level, system; } rows[] = {{-5, 5}, {-2, 5}, {-1, 4}, {0, 3}, {1, 2}, {2, 1}, {7, 1}};
    for (const auto& row : rows) EXPECT_EQ(Thread::system_priority(row.level), row.system) << row.level;

    Spinner spinner;
    EXPECT_FALSE(spinner.set_priority(0)) << "no thread yet";
    ASSERT_TRUE(spinner.start());
    EXPECT_TRUE(spinner.set_priority(-1)) << "lowering a priority needs no privilege";
}

TEST(Thread, SuspendAndResumeReportFailureInTheLog) {
    testing_support::TempDevice device;
    ce::create_device_folders();
    {
        testing_support::DeviceLog log_on;
        ASSERT_TRUE(log_on.on());
        Spinner spinner;
        ASSERT_TRUE(spinner.start());
        EXPECT_EQ(spinner.suspend(), 0xFFFFFFFFu);
        EXPECT_EQ(spinner.resume(), 0xFFFFFFFFu);
    }
    FileStream log(log_file_path(), FileStream::mode_read);
    EXPECT_EQ(read_text(log), u"Thread::suspend() result=-1\nThread::resume() result=-1\n");
}

TEST(Event, AutoResetReleasesOneWaiterPerSet) {
    Event event(false);
    std::atomic<int> passed{0};
    Waiter a(event, passed), b(event, passed);
    ASSERT_TRUE(a.start());
    ASSERT_TRUE(b.start());
    event.set();
    ASSERT_TRUE(eventually(passed, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(passed.load(), 1);
    event.set();
    EXPECT_TRUE(eventually(passed, 2));
}

TEST(Event, ManualResetReleasesAllUntilReset) {
    Event event(true);
    std::atomic<int> passed{0};
    Waiter a(event, passed), b(event, passed);
    ASSERT_TRUE(a.start());
    ASSERT_TRUE(b.start());
    event.set();
    EXPECT_TRUE(eventually(passed, 2));
    event.wait();  // still set
    event.reset();
    Waiter c(event, passed);
    ASSERT_TRUE(c.start());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(passed.load(), 2);
    event.set();
    EXPECT_TRUE(eventually(passed, 3));
}

TEST(CriticalSection, HolderMayEnterAgainAndLockLeavesOnExit) {
    CriticalSection section;
    int shared = 0;
    {
        Lock outer(section);
        Lock inner(section);
        shared = 1;
    }
    std::thread other([&] {
        Lock lock(section);
        shared = 2;
    });
    other.join();
    EXPECT_EQ(shared, 2);
}

TEST(Atomic, CountersReturnNewValueAndLoseNothing) {
    std::int32_t value = 0;
    EXPECT_EQ(atomic_increment(value), 1);
    EXPECT_EQ(atomic_decrement(value), 0);
    EXPECT_EQ(atomic_decrement(value), -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) atomic_increment(value);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(value, 39999);
}

TEST(Sleep, MillisecondsAreTruncated) {
    const struct {
        double seconds;
        int ms;
    } rows[] = {{0.0105, 10}, {1.5, 1500}, {0.0009, 0}, {0, 0}, {-1, 0}};
    for (const auto& row : rows) EXPECT_EQ(sleep_milliseconds(row.seconds), row.ms) << row.seconds;
}

}  // namespace
