#include "audio/recording_queue.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace audio {
namespace {

using namespace std::chrono_literals;

// A writer that can be held shut, and that records the order of what it got.
class GateSink : public Consumer {
public:
    void on_data(const AudioBuffer& b) override {
        std::unique_lock<std::mutex> l(m_);
        entered = true;
        cv_.notify_all();
        cv_.wait(l, [&] { return open_; });
        order.push_back(b.length() > 0 ? b.bytes()[0] : -1);
        ++received;
    }
    void set_open(bool open) {
        std::lock_guard<std::mutex> l(m_);
        open_ = open;
        cv_.notify_all();
    }
    bool wait_entered() {
        std::unique_lock<std::mutex> l(m_);
        return cv_.wait_for(l, 5s, [&] { return entered; });
    }
    std::vector<int> order;
    std::atomic<int> received{0};
    bool entered = false;

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = true;
};

AudioBuffer tagged(int32_t n, uint8_t tag) {
    SharedBuffer b(n);
    b.writable_data()[0] = tag;
    return AudioBuffer(b, {1, 16, 22050});
}

bool wait_until(const std::function<bool()>& f) {
    for (int i = 0; i < 500; ++i) {
        if (f()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return f();
}

TEST(ActiveBuffer, DeliversInArrivalOrder) {
    GateSink sink;
    ActiveBuffer q([] { return uint64_t(1) << 30; });
    connect(&q, &sink);
    for (int i = 0; i < 50; ++i) q.on_data(tagged(16, uint8_t(i)));
    ASSERT_TRUE(wait_until([&] { return q.queued_count() == 0; }));
    ASSERT_EQ(sink.order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(sink.order[size_t(i)], i);
    connect(&q, nullptr);
}

struct LimitCase {
    const char* name;
    int32_t held_bytes;  // queued behind a blocked writer before the probe
    bool accepts_probe;
    bool valid_after_next;  // after one more buffer following the probe
};

TEST(ActiveBuffer, ByteLimit) {
    // A refusal is logged, and the log asks the registry: a device of its
    // own keeps this off the user's device and away from other tests.
    testing_support::TempDevice device;
    // 10,000,000 queued still accepts one more; past it the next is refused.
    const LimitCase cases[] = {
        {"below", 9999990, true, true},
        {"exactly at the limit", 10000000, true, false},
        {"above", 10000001, false, false},
    };
    for (const LimitCase& c : cases) {
        GateSink sink;
        sink.set_open(false);
        ActiveBuffer q([] { return uint64_t(1) << 30; });
        connect(&q, &sink);
        q.on_data(tagged(4, 0));  // taken by the thread, blocks in the writer
        ASSERT_TRUE(sink.wait_entered()) << c.name;
        q.on_data(tagged(c.held_bytes, 1));
        EXPECT_EQ(q.queued_bytes(), c.held_bytes) << c.name;

        q.on_data(tagged(2, 2));  // the probe
        EXPECT_EQ(q.is_valid(), c.accepts_probe) << c.name;
        q.on_data(tagged(2, 3));
        EXPECT_EQ(q.is_valid(), c.valid_after_next) << c.name;

        q.reset();
        EXPECT_TRUE(q.is_valid()) << c.name;
        EXPECT_EQ(q.queued_bytes(), 0) << c.name;
        q.on_data(tagged(2, 4));
        EXPECT_EQ(q.queued_count(), 2) << c.name;  // the one in the writer and this
        sink.set_open(true);
        ASSERT_TRUE(wait_until([&] { return q.queued_count() == 0; })) << c.name;
        connect(&q, nullptr);
    }
}

TEST(ActiveBuffer, LowMemoryRefuses) {
    testing_support::TempDevice device;  // the refusal is logged (see above)
    struct Case {
        uint64_t available;
        bool valid;
    } cases[] = {{999999, false}, {1000000, true}, {50000000, true}};
    for (const Case& c : cases) {
        GateSink sink;
        ActiveBuffer q([&] { return c.available; });
        connect(&q, &sink);
        q.on_data(tagged(8, 0));
        EXPECT_EQ(q.is_valid(), c.valid) << c.available;
        ASSERT_TRUE(wait_until([&] { return q.queued_count() == 0; }));
        EXPECT_EQ(sink.received, c.valid ? 1 : 0) << c.available;
        connect(&q, nullptr);
    }
}

TEST(ActiveBuffer, CountsTheBufferInTheWriterAsQueued) {
    // A stop waits for 0 and then deletes the writer: the buffer that is
    // being handed over must still count.
    GateSink sink;
    sink.set_open(false);
    ActiveBuffer q([] { return uint64_t(1) << 30; });
    connect(&q, &sink);
    q.on_data(tagged(8, 7));
    ASSERT_TRUE(sink.wait_entered());
    EXPECT_EQ(q.queued_bytes(), 0);
    EXPECT_EQ(q.queued_count(), 1);
    sink.set_open(true);
    ASSERT_TRUE(wait_until([&] { return q.queued_count() == 0; }));
    EXPECT_EQ(sink.received, 1);
    connect(&q, nullptr);
}

TEST(ActiveBuffer, NoWakeUpIsLost) {
    GateSink sink;
    ActiveBuffer q([] { return uint64_t(1) << 30; });
    connect(&q, &sink);
    constexpr int kBuffers = 20000;
    std::thread producer([&] {
        for (int i = 0; i < kBuffers; ++i) {
            q.on_data(tagged(2, uint8_t(i)));
            if (i % 1000 == 0) std::this_thread::yield();
        }
    });
    producer.join();
    ASSERT_TRUE(wait_until([&] { return q.queued_count() == 0; }));
    EXPECT_EQ(sink.received, kBuffers);
    connect(&q, nullptr);
}

TEST(ActiveBuffer, GetDataIsAlwaysEmpty) {
    ActiveBuffer q([] { return uint64_t(1) << 30; });
    q.on_data(tagged(8, 1));
    const AudioBuffer b = q.get_data(100);
    EXPECT_EQ(b.length(), 0);
    EXPECT_EQ(b.format.rate, 0);
}

}  // namespace
}  // namespace audio
