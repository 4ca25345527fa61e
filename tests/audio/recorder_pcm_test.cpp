#include "audio/recorder_pcm.h"

#include "tests/audio/wave_device_fixture.h"
#include "tests/support/death_test_style.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace audio {
namespace {

using namespace wav_fixtures;

struct SizeCase {
    int32_t channels, rate, bits, bytes;
};

TEST(RecorderPCM, BufferHoldsWhole200msFrames) {
    const SizeCase cases[] = {
        {1, 8000, 16, 3200}, {1, 22050, 16, 8820},  {1, 44100, 16, 17640}, {2, 11025, 16, 8820},
        {1, 11025, 8, 2204}, {2, 48000, 16, 38400}, {1, 11025, 24, 6612},  // 2,204 frames of 3 bytes, never a partial frame
        {0, 8000, 16, 0},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(RecorderPCM::buffer_bytes(c.channels, c.rate, c.bits), c.bytes)
            << c.channels << "x" << c.bits << " at " << c.rate;
}

class Collect : public Consumer {
public:
    void on_data(const AudioBuffer& b) override {
        std::lock_guard<std::mutex> l(m);
        bytes.insert(bytes.end(), b.bytes(), b.bytes() + b.length());
        sizes.push_back(b.length());
        format = b.format;
    }
    size_t size() {
        std::lock_guard<std::mutex> l(m);
        return bytes.size();
    }
    std::mutex m;
    Bytes bytes;
    std::vector<int32_t> sizes;
    AudioFormat format;
};

TEST(RecorderPCM, RecordsTheMicrophoneInOrderWithoutGaps) {
    // At 12 times real time about six buffers are done at each 100 ms pass:
    // they must all be handed over in ring order.
    testing_support::TempDevice dev(file_audio_profile({{"mic", "\\Temp\\mic.wav"}, {"audio_speed", "12"}}));
    const Bytes source = ramp16(8000 * 6);
    write_file(dev.host("Temp/mic.wav"), wav(Layout{}, source));
    Collect sink;
    RecorderPCM rec(1, 8000, 16);
    connect(&rec, &sink);
    EXPECT_TRUE(rec.is_ok());
    ASSERT_TRUE(rec.start());
    EXPECT_EQ(rec.bit_rate(), 128000);
    ASSERT_TRUE(wait_for([&] { return sink.size() >= 64000; }));
    connect(&rec, nullptr);
    ASSERT_GE(sink.bytes.size(), 64000u);
    EXPECT_TRUE(std::equal(sink.bytes.begin(), sink.bytes.end(), source.begin()));
    for (int32_t s : sink.sizes) EXPECT_EQ(s, 3200);
    EXPECT_TRUE(audio_format_equal(sink.format, {1, 16, 8000}));
}

struct FaultCase {
    const char* name;
    const char* key;
};

TEST(RecorderPCM, DeviceThatNeverRecordsIsReportedFailed) {
    const FaultCase cases[] = {
        {"open fails", "wave_in_open_fails"},
        {"open never confirmed", "wave_in_open_silent"},
        {"start fails", "wave_in_start_fails"},
    };
    for (const FaultCase& c : cases) {
        testing_support::TempDevice dev(file_audio_profile({{"mic", "tone"}, {c.key, "true"}}));
        Collect sink;
        RecorderPCM rec(1, 8000, 16);
        connect(&rec, &sink);
        EXPECT_FALSE(rec.start()) << c.name;
        EXPECT_FALSE(rec.is_ok()) << c.name;
        connect(&rec, nullptr);
        EXPECT_EQ(sink.size(), 0u) << c.name;
    }
}

// An append records in the file's own format, which a crafted header may
// make anything: a format the wave device does not take fails the recorder
// before any buffer is sized by it (1,000 channels would take 192 MB).
TEST(RecorderPCM, FormatTheDeviceDoesNotTakeFailsBeforeBuffersAreMade) {
    testing_support::TempDevice dev(file_audio_profile({{"mic", "tone"}}));
    const AudioFormat refused[] = {{3, 16, 8000}, {1, 24, 8000}, {1, 16, 96000}, {1, 16, 4000}, {1000, 16, 48000}};
    for (const AudioFormat& f : refused) {
        const long before = peak_rss_kb();
        Collect sink;
        RecorderPCM rec(f.channels, f.rate, f.bits);
        connect(&rec, &sink);
        EXPECT_FALSE(rec.is_ok()) << f.channels << "x" << f.bits << " at " << f.rate;
        EXPECT_FALSE(rec.start()) << f.channels << "x" << f.bits << " at " << f.rate;
        EXPECT_LT(peak_rss_kb() - before, 32 * 1024) << f.channels << "x" << f.bits << " at " << f.rate;
        connect(&rec, nullptr);
        EXPECT_EQ(sink.size(), 0u);
    }
    RecorderPCM fine(2, 48000, 8);
    EXPECT_TRUE(fine.start());
}

TEST(RecorderPCM, PauseStopsTheInput) {
    testing_support::TempDevice dev(file_audio_profile({{"mic", "tone"}}));
    Collect sink;
    RecorderPCM rec(1, 8000, 16);
    connect(&rec, &sink);
    ASSERT_TRUE(rec.start());
    EXPECT_FALSE(rec.is_paused());
    EXPECT_TRUE(rec.pause());
    EXPECT_TRUE(rec.is_paused());
    EXPECT_TRUE(rec.pause());  // already paused: no device call, still true
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const size_t after_pause = sink.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(sink.size(), after_pause);
    connect(&rec, nullptr);
}

TEST(RecorderPCMDeathTest, PullingEndsTheProcess) {
    const testing_support::ScopedDeathTestStyle style("threadsafe");
    testing_support::TempDevice dev(file_audio_profile({{"mic", "silence"}}));
    EXPECT_DEATH(
        {
            RecorderPCM rec(1, 8000, 16);
            rec.get_data(100);
        },
        "");
}

}  // namespace
}  // namespace audio
