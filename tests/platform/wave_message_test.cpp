// Devices opened with CALLBACK_THREAD tell the thread what happens, in order:
// OPEN first, then DATA or DONE for each buffer as it comes back, CLOSE last.
#include "platform/window/message_queue.h"
#include "tests/platform/wave_test_support.h"

namespace {

using namespace wave_testing;
using testing_support::TempDevice;

struct Message {
    ce::UINT message;
    ce::WPARAM wparam;
    ce::LPARAM lparam;
    bool operator==(const Message&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Message& m) {
    return os << "{0x" << std::hex << m.message << std::dec << ", " << m.wparam << ", " << m.lparam << "}";
}

// Every wave device message of this thread's queue until `last` has come
// (other tests of the same thread may leave messages of their own).
std::vector<Message> messages_until(ce::UINT last) {
    std::vector<Message> got;
    eventually([&] {
        ce::MSG msg{};
        while (ce::PeekMessage(&msg, nullptr, ce::MM_WOM_OPEN, ce::MM_WIM_DATA, ce::PM_REMOVE))
            got.push_back({msg.message, msg.wParam, msg.lParam});
        return !got.empty() && got.back().message == last;
    });
    return got;
}

ce::LPARAM lp(const ce::WAVEHDR& h) {
    return reinterpret_cast<ce::LPARAM>(&h);
}

TEST(WaveMessages, OutputPostsOpenDoneInOrderAndClose) {
    TempDevice device(wave_profile());
    const auto wf = Format{1, 16, 8000}.wave();
    ce::HWAVEOUT h = nullptr;
    ASSERT_EQ(ce::waveOutOpen(&h, ce::WAVE_MAPPER, &wf, ce::GetCurrentThreadId(), 0, ce::CALLBACK_THREAD),
              ce::MMSYSERR_NOERROR);
    const auto handle = reinterpret_cast<ce::WPARAM>(h);
    Buffers buffers({random_bytes(1600, 1), random_bytes(320, 2), random_bytes(3200, 3)});
    for (auto& x : buffers.headers) {
        ASSERT_EQ(ce::waveOutPrepareHeader(h, &x, sizeof x), ce::MMSYSERR_NOERROR);
        ASSERT_EQ(ce::waveOutWrite(h, &x, sizeof x), ce::MMSYSERR_NOERROR);
    }
    ASSERT_TRUE(eventually([&] { return buffers.all_done(); }));
    ASSERT_EQ(ce::waveOutClose(h), ce::MMSYSERR_NOERROR);
    const auto& x = buffers.headers;
    std::vector<Message> expected = {{ce::MM_WOM_OPEN, handle, 0},
                                     {ce::MM_WOM_DONE, handle, lp(x[0])},
                                     {ce::MM_WOM_DONE, handle, lp(x[1])},
                                     {ce::MM_WOM_DONE, handle, lp(x[2])},
                                     {ce::MM_WOM_CLOSE, handle, 0}};
    EXPECT_EQ(messages_until(ce::MM_WOM_CLOSE), expected);
}

TEST(WaveMessages, OutputResetReturnsTheQueueInOrder) {
    TempDevice device(wave_profile({{"audio_speed", "1"}}));
    const auto wf = Format{1, 16, 8000}.wave();
    ce::HWAVEOUT h = nullptr;
    ASSERT_EQ(ce::waveOutOpen(&h, 0, &wf, ce::GetCurrentThreadId(), 0, ce::CALLBACK_THREAD), ce::MMSYSERR_NOERROR);
    const auto handle = reinterpret_cast<ce::WPARAM>(h);
    Buffers buffers(4, 16000);
    for (auto& x : buffers.headers) {
        ASSERT_EQ(ce::waveOutPrepareHeader(h, &x, sizeof x), ce::MMSYSERR_NOERROR);
        ASSERT_EQ(ce::waveOutWrite(h, &x, sizeof x), ce::MMSYSERR_NOERROR);
    }
    ASSERT_EQ(ce::waveOutReset(h), ce::MMSYSERR_NOERROR);
    ASSERT_EQ(ce::waveOutClose(h), ce::MMSYSERR_NOERROR);
    std::vector<Message> expected = {{ce::MM_WOM_OPEN, handle, 0}};
    for (const auto& x : buffers.headers) expected.push_back({ce::MM_WOM_DONE, handle, lp(x)});
    expected.push_back({ce::MM_WOM_CLOSE, handle, 0});
    EXPECT_EQ(messages_until(ce::MM_WOM_CLOSE), expected);
}

TEST(WaveMessages, InputPostsOpenDataInOrderAndClose) {
    TempDevice device(wave_profile({{"mic", "tone"}}));
    const auto wf = Format{1, 16, 8000}.wave();
    ce::HWAVEIN h = nullptr;
    ASSERT_EQ(ce::waveInOpen(&h, ce::WAVE_MAPPER, &wf, ce::GetCurrentThreadId(), 0, ce::CALLBACK_THREAD),
              ce::MMSYSERR_NOERROR);
    const auto handle = reinterpret_cast<ce::WPARAM>(h);
    Buffers buffers(3, 800);
    for (auto& x : buffers.headers) {
        ASSERT_EQ(ce::waveInPrepareHeader(h, &x, sizeof x), ce::MMSYSERR_NOERROR);
        ASSERT_EQ(ce::waveInAddBuffer(h, &x, sizeof x), ce::MMSYSERR_NOERROR);
    }
    ASSERT_EQ(ce::waveInStart(h), ce::MMSYSERR_NOERROR);
    ASSERT_TRUE(eventually([&] { return buffers.all_done(); }));
    ASSERT_EQ(ce::waveInClose(h), ce::MMSYSERR_NOERROR);
    const auto& x = buffers.headers;
    std::vector<Message> expected = {{ce::MM_WIM_OPEN, handle, 0},
                                     {ce::MM_WIM_DATA, handle, lp(x[0])},
                                     {ce::MM_WIM_DATA, handle, lp(x[1])},
                                     {ce::MM_WIM_DATA, handle, lp(x[2])},
                                     {ce::MM_WIM_CLOSE, handle, 0}};
    EXPECT_EQ(messages_until(ce::MM_WIM_CLOSE), expected);
}

// The open message goes to the thread named at open, and a device told to
// stay silent sends none.
TEST(WaveMessages, OpenMessageReachesAnotherThreadOrNeverComes) {
    struct Case {
        const char* silent;
        bool expect_open;
    } cases[] = {{"0", true}, {"1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.silent);
        TempDevice device(wave_profile({{"wave_in_open_silent", c.silent}}));
        std::atomic<ce::DWORD> thread_id{0};
        std::atomic<bool> opened{false}, stop{false};
        std::thread listener([&] {
            ce::MSG msg{};
            ce::PeekMessage(&msg, nullptr, 0, 0, ce::PM_NOREMOVE);
            thread_id = ce::GetCurrentThreadId();
            while (!stop) {
                while (ce::PeekMessage(&msg, nullptr, 0, 0, ce::PM_REMOVE))
                    if (msg.message == ce::MM_WIM_OPEN) opened = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        ASSERT_TRUE(eventually([&] { return thread_id != 0; }));
        const auto wf = Format{1, 16, 8000}.wave();
        ce::HWAVEIN h = nullptr;
        ASSERT_EQ(ce::waveInOpen(&h, 0, &wf, thread_id, 0, ce::CALLBACK_THREAD), ce::MMSYSERR_NOERROR);
        if (c.expect_open) {
            EXPECT_TRUE(eventually([&] { return opened.load(); }));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_FALSE(opened);
        }
        EXPECT_EQ(ce::waveInClose(h), ce::MMSYSERR_NOERROR);
        stop = true;
        listener.join();
    }
}

}  // namespace
