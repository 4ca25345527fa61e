// devicectl's audio verbs change what the wave devices read.
#include "platform/wave/wave_settings.h"
#include "tests/platform/wave_test_support.h"

#include <sys/wait.h>

namespace {

using namespace wave_testing;
using testing_support::TempDevice;

int devicectl(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(VOXTREL_BIN_DIR) + "/devicectl");
    return testing_support::run_tool(args).status;
}

TEST(DevicectlAudio, VerbsSetTheProfileOrRefuse) {
    TempDevice device(wave_profile());
    const auto wav = device.host("voice.wav");
    write_file(wav, wav_bytes(Format{1, 16, 8000}, Bytes(1600)));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string backend, mic;
        bool loop;
    } cases[] = {
        {{"audio", "null"}, 0, "null", "tone", false},
        {{"audio", "bogus"}, 1, "null", "tone", false},
        {{"mic", wav.string(), "--loop"}, 0, "null", wav.string(), true},
        {{"mic", "/no/such.wav"}, 1, "null", wav.string(), true},
        {{"mic", "tone:1000"}, 0, "null", "tone:1000", false},
        {{"mic", "silence", "--sideways"}, 1, "null", "tone:1000", false},
        {{"audio", "file"}, 0, "file", "tone:1000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        EXPECT_EQ(devicectl(c.args), c.status);
        auto s = ce::wave::read_wave_settings();
        EXPECT_EQ(s.backend, c.backend);
        EXPECT_EQ(s.mic, c.mic);
        EXPECT_EQ(s.mic_loop, c.loop);
    }
}

TEST(DevicectlAudio, SpeakerClearRemovesWhatWasPlayed) {
    TempDevice device(wave_profile());
    write_file(device.host("b.wav"), wav_bytes(Format{1, 8, 8000}, Bytes(80, 0x90)));
    ASSERT_TRUE(ce::sndPlaySound(u"\\b.wav", ce::SND_SYNC));
    ASSERT_TRUE(std::filesystem::exists(device.host(".device/speaker.wav")));
    EXPECT_EQ(devicectl({"speaker"}), 0);
    EXPECT_EQ(devicectl({"speaker", "--clear"}), 0);
    EXPECT_FALSE(std::filesystem::exists(device.host(".device/speaker.wav")));
}

}  // namespace
