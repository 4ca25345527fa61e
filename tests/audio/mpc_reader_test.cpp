#include "audio/mpc_reader.h"

#include "tests/audio/decode_fixtures.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

namespace audio {
namespace {

using namespace wav_fixtures;
using namespace decode_fixtures;

TEST(MpcSamples, FloatToSixteenBitsRoundsAndClamps) {
    struct Case {
        float in;
        int16_t out;
    } cases[] = {
        {0.0f, 0},          {1.0f, 32767},        {-1.0f, -32768},      {2.5f, 32767},
        {-7.0f, -32768},    {0.5f, 16384},        {1.4f / 32768, 1},    {-1.6f / 32768, -2},
        {0.4f / 32768, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FileReaderMPC::to_int16(c.in), c.out) << c.in;
}

class MpcFiles : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dev.host("Temp")); }
    std::filesystem::path host(const std::string& name) { return dev.host("Temp/" + name); }
    static std::u16string device(const std::string& name) {
        return u"\\Temp\\" + std::u16string(name.begin(), name.end());
    }
    bool mpcenc(const std::string& name, int rate, int channels, double seconds) {
        return make_tone(host("src.wav"), rate, channels, seconds) &&
               sh("mpcenc --silent --overwrite " + quoted(host("src.wav")) + " " + quoted(host(name)));
    }
    // What the library's own command-line decoder makes of the file.
    Bytes mpcdec(const std::string& name) {
        if (!sh("mpcdec " + quoted(host(name)) + " " + quoted(host("dec.wav")))) return {};
        return sox_raw(host("dec.wav"));
    }
    testing_support::TempDevice dev;
};

TEST_F(MpcFiles, DecodesLikeTheLibrarysOwnDecoderAndFfmpeg) {
    struct Case {
        const char* name;
        int rate, channels;
        double seconds;
    } cases[] = {{"st44.mpc", 44100, 2, 1.3}, {"mono48.mpc", 48000, 1, 0.7}, {"st32.mpc", 32000, 2, 0.6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mpcenc(c.name, c.rate, c.channels, c.seconds));
        auto r = open_reader(device(c.name));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->codec_name(), kCodecMPC);
        EXPECT_EQ(r->info()->channels(), c.channels);
        EXPECT_EQ(r->info()->sample_rate(), c.rate);
        EXPECT_GT(r->info()->bit_rate(), 0);
        const Bytes ours = pull_all(*r->producer(), 1000);
        const Bytes reference = mpcdec(c.name);
        ASSERT_GT(reference.size(), 0u);
        EXPECT_EQ(r->info()->size(), int32_t(reference.size() / 2 / c.channels));
        EXPECT_GE(ours.size(), reference.size());
        EXPECT_LE(max_difference(reference, ours), 1);
        // ffmpeg's own decoder plays the encoder's start-up too.
        const Bytes ff = ffmpeg_s16(host(c.name));
        const size_t shift = best_shift(ours, ff, 3000 * size_t(c.channels), 4000);
        EXPECT_GT(snr_db(ours, ff, 0, shift), 50.0);
        EXPECT_NEAR(r->info()->duration(), c.seconds, 0.001);
    }
}

TEST_F(MpcFiles, SlicesOfAFrameAndSeeksThatClamp) {
    ASSERT_TRUE(mpcenc("s.mpc", 44100, 2, 2.0));
    FileReaderMPC r(device("s.mpc"));
    ASSERT_TRUE(r.is_valid());
    EXPECT_EQ(r.time_to_position(1.5), 66150);
    EXPECT_DOUBLE_EQ(r.position_to_time(44100), 1.0);
    // One decoded frame is handed out in slices of what was asked.
    const AudioBuffer a = r.get_data(100);
    EXPECT_EQ(a.length(), 400);
    const int32_t decoded = r.position();
    EXPECT_GT(decoded, 100);
    EXPECT_LE(decoded, 1152);
    EXPECT_EQ(r.get_data(5000).length(), (decoded - 100) * 4);
    EXPECT_EQ(r.position(), decoded);
    const Bytes reference = mpcdec("s.mpc");
    struct Case {
        int32_t to, lands;
    } cases[] = {{66150, 66150}, {-20, 0}, {INT32_MIN, 0}, {50'000'000, 88200}};
    for (const Case& c : cases) {
        r.seek(c.to);
        EXPECT_EQ(r.position(), c.lands) << c.to;
        const Bytes rest = pull_all(r);
        if (c.lands < 88200) {
            ASSERT_GT(rest.size(), 0u) << c.to;
            EXPECT_LE(max_difference(reference, rest, size_t(c.lands) * 2, 0), 2) << c.to;
        }
        EXPECT_TRUE(r.at_end());
    }
}

TEST_F(MpcFiles, OtherFilesAreRefusedAndDamageEndsEarly) {
    write_file(host("text.mpc"), Bytes{'M', 'P', 'C', 'K', 'n', 'o', 't', ' ', 'r', 'e', 'a', 'l'});
    FileReaderMPC text(device("text.mpc"));
    EXPECT_FALSE(text.is_valid());
    EXPECT_EQ(text.channels(), 0);
    EXPECT_FALSE(FileReaderMPC(device("missing.mpc")).is_valid());
    ASSERT_TRUE(mpcenc("t.mpc", 44100, 2, 1.0));
    const Bytes whole = read_file(host("t.mpc"));
    for (size_t cut : {size_t(10), whole.size() / 3, whole.size() - 5}) {
        write_file(host("cut.mpc"), Bytes(whole.begin(), whole.begin() + long(cut)));
        if (auto r = open_reader(device("cut.mpc"))) pull_all(*r->producer());
    }
    Bytes noisy = whole;
    uint32_t x = 3;
    for (size_t i = 200; i < noisy.size(); i += 7) noisy[i] = uint8_t((x = x * 1103515245 + 12345) >> 16);
    write_file(host("noise.mpc"), noisy);
    if (auto r = open_reader(device("noise.mpc"))) pull_all(*r->producer());
}

}  // namespace
}  // namespace audio
