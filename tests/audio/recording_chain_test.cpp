// The whole recording road as the application links it: recorder, gain,
// level meter, duration meter, queue and the writer from the registry.
#include "audio/boost_filter.h"
#include "audio/codec_registry.h"
#include "audio/meters.h"
#include "audio/recorder_pcm.h"
#include "audio/recording_queue.h"
#include "tests/audio/wave_device_fixture.h"

#include <gtest/gtest.h>

namespace audio {
namespace {

using namespace wav_fixtures;

struct ChainCase {
    const char* name;
    int boost_factor;
    bool equal_to_source;
};

TEST(RecordingChain, MicrophoneToWavFile) {
    const ChainCase cases[] = {
        {"boost off: the file holds the microphone's samples", 1, true},
        {"boost on: the same length, other samples", 8, false},
    };
    for (const ChainCase& c : cases) {
        testing_support::TempDevice dev(file_audio_profile({{"mic", "\\Temp\\mic.wav"}}));
        const Bytes source = ramp16(22050 * 4);
        write_file(dev.host("Temp/mic.wav"), wav(
                                                 [] {
                                                     Layout l;
                                                     l.rate = 22050;
                                                     return l;
                                                 }(),
                                                 source));

        BoostFilter gain;
        gain.set_factor(c.boost_factor);
        LevelMeter level(2.0);
        DurationMeter duration;
        ActiveBuffer queue;
        auto writer = create_writer(u"\\Temp\\rec.wav", kCodecPCM, 1, 16, 22050, 0, false);
        ASSERT_TRUE(writer);
        auto recorder = std::make_unique<RecorderPCM>(1, 22050, 16);
        connect(recorder.get(), &gain);
        connect(&gain, &level);
        connect(&level, &duration);
        connect(&duration, &queue);
        connect(&queue, writer->consumer());
        ASSERT_TRUE(recorder->start()) << c.name;
        ASSERT_TRUE(wait_for([&] { return duration.seconds() >= 2.0; })) << c.name;

        // Stop as the application does.
        connect(recorder.get(), nullptr);
        recorder.reset();
        ASSERT_TRUE(wait_for([&] { return queue.queued_count() == 0; })) << c.name;
        gain.reset();
        queue.reset();
        connect(&queue, nullptr);
        const int32_t data_size = writer->status()->data_size();
        EXPECT_TRUE(writer->status()->is_valid()) << c.name;
        writer.reset();

        const Bytes recorded = sox_raw(dev.host("Temp/rec.wav"));
        ASSERT_EQ(int32_t(recorded.size()), data_size) << c.name;
        // The duration meter counts what reached it: exactly what the file holds.
        EXPECT_NEAR(double(recorded.size()) / 44100, duration.seconds(), 1e-9) << c.name;
        if (c.equal_to_source) {
            EXPECT_TRUE(std::equal(recorded.begin(), recorded.end(), source.begin())) << c.name;
        } else {
            EXPECT_FALSE(std::equal(recorded.begin(), recorded.end(), source.begin())) << c.name;
        }
        EXPECT_EQ(ffprobe(dev.host("Temp/rec.wav"), "sample_rate"), "22050") << c.name;
    }
}

}  // namespace
}  // namespace audio
