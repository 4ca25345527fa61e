#include "audio/meters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace audio {
namespace {

AudioBuffer pcm16(const std::vector<int16_t>& s, int32_t rate, int32_t channels = 1) {
    SharedBuffer b(int32_t(s.size() * 2));
    if (!s.empty()) std::memcpy(b.writable_data(), s.data(), s.size() * 2);
    return AudioBuffer(b, {channels, 16, rate});
}

AudioBuffer pcm8(const std::vector<uint8_t>& s, int32_t rate) {
    SharedBuffer b(int32_t(s.size()), s.data());
    return AudioBuffer(b, {1, 8, rate});
}

struct SilenceCase {
    const char* name;
    double threshold;
    int loud_frame;  // the only frame at the threshold, -1 for none
    double limit;
    double silence_after;
    bool silent;
};

TEST(LevelMeter, SilenceTiming) {
    const SilenceCase cases[] = {
        {"threshold 0 never silent", 0.0, -1, 2.0, 0.0, false},
        {"loud frame 399 of 1600 at 8 kHz", 0.1, 399, 2.0, 0.15, false},
        {"last frame loud", 0.1, 1599, 2.0, 0.0, false},
        // A fresh meter starts at the limit, so one quiet 200 ms buffer tips it.
        {"one quiet buffer after start", 0.1, -1, 2.0, 2.2, true},
    };
    for (const SilenceCase& c : cases) {
        LevelMeter m(c.limit);
        m.set_threshold(c.threshold);
        std::vector<int16_t> s(1600, 10);
        if (c.loud_frame >= 0) s[size_t(c.loud_frame)] = 4000;  // 4000 >= 0.1 * 32768
        m.on_data(pcm16(s, 8000));
        EXPECT_NEAR(m.silence(), c.silence_after, 1e-9) << c.name;
        EXPECT_EQ(m.is_silence(), c.silent) << c.name;
    }
}

TEST(LevelMeter, NewMeterIsNotSilentUntilFirstQuietBuffer) {
    LevelMeter m(2.0);
    m.set_threshold(0.5);
    EXPECT_FALSE(m.is_silence());
    m.on_data(pcm16(std::vector<int16_t>(1600, 0), 8000));
    EXPECT_TRUE(m.is_silence());
    std::vector<int16_t> loud(1600, 0);
    loud[0] = 30000;
    m.on_data(pcm16(loud, 8000));
    EXPECT_FALSE(m.is_silence());
    EXPECT_NEAR(m.silence(), 1599.0 / 8000, 1e-12);
}

TEST(LevelMeter, PeakOfChannelZero) {
    struct Case {
        const char* name;
        AudioBuffer buffer;
        double level;
    } cases[] = {
        {"16-bit full negative", pcm16({0, -32768, 5}, 8000), 1.0},
        {"16-bit half", pcm16({100, 16384, -200}, 8000), 0.5},
        {"stereo: right channel ignored", pcm16({1000, 32000, -1000, 32000}, 8000, 2), 1000.0 / 32768},
        {"8-bit zero byte", pcm8({128, 0, 128}, 8000), 1.0},
        {"8-bit centre", pcm8({128, 128}, 8000), 0.0},
        {"8-bit 192", pcm8({192}, 8000), 0.5},
    };
    for (auto& c : cases) {
        LevelMeter m(2.0);
        m.on_data(c.buffer);
        EXPECT_DOUBLE_EQ(m.level(), c.level) << c.name;
    }
}

TEST(LevelMeter, EmptyBufferChangesNothingAndPassesThrough) {
    LevelMeter m(2.0);
    m.on_data(pcm16({20000}, 8000));
    const double level = m.level();
    const AudioBuffer out = m.transform(AudioBuffer::empty());
    EXPECT_EQ(out.length(), 0);
    EXPECT_EQ(m.level(), level);
}

TEST(DurationMeter, AddsSecondsOfAudio) {
    DurationMeter d;
    for (int i = 0; i < 10; ++i) d.on_data(pcm16(std::vector<int16_t>(4410, 0), 22050));
    EXPECT_DOUBLE_EQ(d.seconds(), 2.0);
    d.on_data(AudioBuffer(SharedBuffer(100), {0, 0, 0}));  // no rate: not counted
    EXPECT_DOUBLE_EQ(d.seconds(), 2.0);
    d.reset();
    EXPECT_EQ(d.seconds(), 0.0);
}

TEST(Meters, PassBuffersOnUnchanged) {
    LevelMeter level(2.0);
    DurationMeter duration;
    struct Sink : Consumer {
        void on_data(const AudioBuffer& b) override { got.push_back(b); }
        std::vector<AudioBuffer> got;
    } sink;
    connect(&level, &duration);
    connect(&duration, &sink);
    const AudioBuffer in = pcm16({1, 2, 3, 4}, 8000);
    level.on_data(in);
    ASSERT_EQ(sink.got.size(), 1u);
    EXPECT_EQ(sink.got[0].bytes(), in.bytes());  // same storage, no copy
    EXPECT_EQ(sink.got[0].length(), 8);
    connect(&duration, nullptr);
    connect(&level, nullptr);
}

}  // namespace
}  // namespace audio
