#include "audio/vorbis_reader.h"

#include "tests/audio/decode_fixtures.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

namespace audio {
namespace {

using namespace wav_fixtures;
using namespace decode_fixtures;

class VorbisFiles : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dev.host("Temp")); }
    std::filesystem::path host(const std::string& name) { return dev.host("Temp/" + name); }
    static std::u16string device(const std::string& name) {
        return u"\\Temp\\" + std::u16string(name.begin(), name.end());
    }
    bool oggenc(const std::string& name, int rate, int channels, double seconds) {
        return make_tone(host("src.wav"), rate, channels, seconds) &&
               sh("oggenc -Q -q 4 -o " + quoted(host(name)) + " " + quoted(host("src.wav")));
    }
    testing_support::TempDevice dev;
};

// Tremor is integer and ffmpeg float: the same samples within rounding.
TEST_F(VorbisFiles, DecodesLikeFfmpeg) {
    struct Case {
        const char* name;
        int rate, channels;
        double seconds;
    } cases[] = {{"st44.ogg", 44100, 2, 1.2}, {"mono16.ogg", 16000, 1, 0.8}, {"st48.ogg", 48000, 2, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(oggenc(c.name, c.rate, c.channels, c.seconds));
        auto r = open_reader(device(c.name));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->codec_name(), kCodecVorbis);
        EXPECT_EQ(r->info()->channels(), c.channels);
        EXPECT_EQ(r->info()->sample_rate(), c.rate);
        EXPECT_GT(r->info()->bit_rate(), 0);
        const int32_t total = r->info()->size();
        EXPECT_EQ(total, int32_t(std::lround(c.seconds * c.rate)));
        const Bytes ours = pull_all(*r->producer());
        const Bytes ff = ffmpeg_s16(host(c.name));
        // ffmpeg trims the end of the last page its own way; the stream's
        // own length is what the input had.
        EXPECT_NEAR(double(ours.size()), double(ff.size()), 2048.0 * c.channels);
        EXPECT_EQ(ours.size(), size_t(total) * 2 * c.channels);
        EXPECT_GT(snr_db(ff, ours), 60.0);
        EXPECT_LE(max_difference(ff, ours), 8);
        EXPECT_TRUE(r->info()->at_end());
        EXPECT_EQ(r->info()->position(), total);
    }
}

TEST_F(VorbisFiles, PullsAreBoundedAndSeeksClamp) {
    ASSERT_TRUE(oggenc("s.ogg", 44100, 2, 1.0));
    FileReaderVorbis r(device("s.ogg"));
    ASSERT_TRUE(r.is_valid());
    const AudioBuffer b = r.get_data(20000);
    EXPECT_GT(b.length(), 0);
    EXPECT_LE(b.length(), 32768);
    EXPECT_EQ(b.format.channels, 2);
    EXPECT_EQ(b.format.bits, 16);
    EXPECT_EQ(r.time_to_position(1.5), 66150);
    EXPECT_DOUBLE_EQ(r.position_to_time(44100), 1.0);
    const Bytes full = pull_all(r);
    struct Case {
        int32_t to, lands;
    } cases[] = {{22050, 22050}, {-5, 0}, {INT32_MIN, 0}, {10'000'000, 44100}, {0, 0}};
    const Bytes all = ffmpeg_s16(host("s.ogg"));
    for (const Case& c : cases) {
        r.seek(c.to);
        EXPECT_EQ(r.position(), c.lands) << c.to;
        const Bytes rest = pull_all(r);
        ASSERT_EQ(rest.size(), size_t(44100 - c.lands) * 4) << c.to;
        EXPECT_GT(snr_db(all, rest, size_t(c.lands) * 2, 0), 60.0) << c.to;
    }
}

TEST_F(VorbisFiles, OtherFilesAreRefusedAndDamageEndsEarly) {
    ASSERT_TRUE(oggenc("t.ogg", 22050, 1, 3.0));
    write_file(host("text.ogg"), Bytes{'n', 'o', 't', ' ', 'o', 'g', 'g'});
    EXPECT_FALSE(FileReaderVorbis(device("text.ogg")).is_valid());
    EXPECT_FALSE(FileReaderVorbis(device("missing.ogg")).is_valid());
    const Bytes whole = read_file(host("t.ogg"));
    const size_t full = pull_all(*open_reader(device("t.ogg"))->producer()).size();
    write_file(host("cut.ogg"), Bytes(whole.begin(), whole.begin() + long(whole.size() * 2 / 3)));
    if (auto r = open_reader(device("cut.ogg"))) {
        EXPECT_LE(pull_all(*r->producer()).size(), full);
    }
    // Damage in the audio pages: Tremor may give up at the damage (it does
    // when the damage breaks its map of the pages), but never reads more
    // than there is.
    for (size_t at : {whole.size() / 2, whole.size() * 3 / 4}) {
        Bytes noisy = whole;
        for (size_t i = at; i < at + 200; ++i) noisy[i] ^= 0x5A;
        write_file(host("noise.ogg"), noisy);
        if (auto r = open_reader(device("noise.ogg"))) {
            EXPECT_LE(pull_all(*r->producer()).size(), full);
        }
    }
}

}  // namespace
}  // namespace audio
