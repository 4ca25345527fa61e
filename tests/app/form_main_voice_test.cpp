// Voice activation between the level meter and the duration meter: long
// quiet is left out, and the buffer that ends it is kept.
#include "app/form_main_voice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// 200 ms of mono 16-bit 8000 Hz audio at one sample value.
audio::AudioBuffer buffer_of(int16_t value) {
    const int32_t frames = 1600;
    std::vector<int16_t> samples(frames, value);
    return audio::AudioBuffer(SharedBuffer(frames * 2, samples.data()), audio::AudioFormat{1, 16, 8000});
}

class VoiceGateTest : public ::testing::Test {
protected:
    VoiceGateTest() {
        meter.set_threshold(0.1);
        audio::connect(&meter, &duration);
    }
    ~VoiceGateTest() override { audio::connect(&meter, nullptr); }
    // Pushes buffers as the recorder would and runs the update's step after
    // each, as the 0.2 s tick does.
    void feed(int16_t value, int count) {
        for (int i = 0; i < count; ++i) {
            meter.on_data(buffer_of(value));
            gate.apply();
        }
    }
    audio::LevelMeter meter{2.0};
    audio::DurationMeter duration;
    VoiceGate gate{meter, duration};
};

constexpr int16_t quiet = 100;   // below 0.1 of full scale
constexpr int16_t loud = 10000;  // above it

TEST_F(VoiceGateTest, QuietBeyondTheLimitIsLeftOutAndTheNextLoudBufferKept) {
    const struct {
        const char* what;
        int16_t value;
        int count;
        double seconds;  // recorded in total afterwards
        bool closed;
    } steps[] = {
        {"speech", loud, 5, 1.0, false},
        {"quiet up to the limit is recorded", quiet, 10, 3.0, false},
        {"beyond the limit the gate closes", quiet, 1, 3.2, true},
        {"further quiet is left out", quiet, 10, 3.2, true},
        {"the buffer that ends the quiet is kept", loud, 1, 3.4, false},
        {"and the speech after it", loud, 4, 4.2, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        feed(s.value, s.count);
        EXPECT_NEAR(duration.seconds(), s.seconds, 1e-9);
        EXPECT_EQ(gate.is_closed(), s.closed);
    }
    EXPECT_EQ(meter.sink(), &duration);
}

TEST_F(VoiceGateTest, ThresholdZeroNeverCuts) {
    meter.set_threshold(0.0);
    feed(0, 20);
    EXPECT_NEAR(duration.seconds(), 4.0, 1e-9);
    EXPECT_FALSE(gate.is_closed());
}

TEST_F(VoiceGateTest, AnUnlinkedMeterIsLinkedAgainWhenLoud) {
    audio::connect(&meter, nullptr);
    feed(loud, 1);
    EXPECT_EQ(meter.sink(), &duration);
}

TEST(VoiceGateLife, TheMeterGetsItsLinkBackWhenTheGateGoes) {
    audio::LevelMeter meter{2.0};
    audio::DurationMeter duration;
    meter.set_threshold(0.5);
    audio::connect(&meter, &duration);
    {
        VoiceGate gate(meter, duration);
        for (int i = 0; i < 12; ++i) {
            meter.on_data(buffer_of(1));
            gate.apply();
        }
        ASSERT_TRUE(gate.is_closed());
    }
    EXPECT_EQ(meter.sink(), &duration);
    audio::connect(&meter, nullptr);
}

}  // namespace
