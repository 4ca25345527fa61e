// open_reader picks each kind of file by its content, whatever its name.
#include "audio/codec_registry.h"

#include "tests/audio/decode_fixtures.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <cstring>

namespace audio {
namespace {

using namespace wav_fixtures;
using namespace decode_fixtures;

TEST(Probing, EachKindOpensWithItsCodecAndFormat) {
    testing_support::TempDevice dev;
    const auto host = [&](const std::string& n) { return dev.host("Temp/" + n); };
    std::filesystem::create_directories(dev.host("Temp"));
    ASSERT_TRUE(make_tone(host("src8.wav"), 8000, 1, 0.5));
    ASSERT_TRUE(make_tone(host("src44.wav"), 44100, 2, 0.5));
    const std::string s8 = quoted(host("src8.wav")), s44 = quoted(host("src44.wav"));
    ASSERT_TRUE(sh("sox " + s8 + " -e ms-adpcm -t wav " + quoted(host("adpcm.bin"))));
    ASSERT_TRUE(sh("sox " + s8 + " -e gsm-full-rate -t wav " + quoted(host("gsm.mp3"))));
    ASSERT_TRUE(sh("oggenc -Q -o " + quoted(host("vorbis.wav")) + " " + s44));
    ASSERT_TRUE(sh("mpcenc --silent --overwrite " + s44 + " " + quoted(host("musepack.mpc"))));
    ASSERT_TRUE(sh("lame --quiet -b 128 " + s44 + " " + quoted(host("lame.ogg"))));
    ASSERT_TRUE(sh("ffmpeg -v error -y -i " + s44 + " -c:a mp2 -b:a 128k -f mp2 " + quoted(host("layer2.mp2"))));
    ASSERT_TRUE(sh("cp " + s8 + " " + quoted(host("pcm.mp3"))));
    write_file(host("text.txt"), Bytes(300, 'x'));
    write_file(host("empty.mp3"), {});
    struct Case {
        const char* name;
        const char16_t* codec;  // null: no reader
        int channels, rate;
    } cases[] = {
        {"pcm.mp3", u"PCM", 1, 8000},        {"adpcm.bin", u"ADPCM", 1, 8000},   {"gsm.mp3", u"GSM", 1, 8000},
        {"vorbis.wav", u"Vorbis", 2, 44100}, {"musepack.mpc", u"MPC", 2, 44100}, {"lame.ogg", u"mp3", 2, 44100},
        {"layer2.mp2", u"mp3", 2, 44100},    {"text.txt", nullptr, 0, 0},        {"empty.mp3", u"mp3", 0, 0},
        {"missing.wav", nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = open_reader(u"\\Temp\\" + std::u16string(c.name, c.name + std::strlen(c.name)));
        ASSERT_EQ(r != nullptr, c.codec != nullptr);
        if (!r) continue;
        EXPECT_EQ(r->codec_name(), c.codec);
        EXPECT_EQ(r->info()->channels(), c.channels);
        EXPECT_EQ(r->info()->sample_rate(), c.rate);
        EXPECT_EQ(r->title(), std::u16string(c.name, c.name + std::strlen(c.name)));
    }
}

TEST(Probing, WritersOfTheBlockCodecsByExactName) {
    testing_support::TempDevice dev;
    std::filesystem::create_directories(dev.host("Temp"));
    struct Case {
        const char16_t* name;
        bool exists;
    } cases[] = {{u"ADPCM", true}, {u"GSM", true},     {u"adpcm", false},
                 {u"Gsm", false},  {u"Vorbis", false}, {u"MPC", false}};
    for (const Case& c : cases) {
        auto w = create_writer(u"\\Temp\\w.wav", c.name, 1, 16, 8000, 0, false);
        EXPECT_EQ(w != nullptr, c.exists);
        if (w) {
            EXPECT_EQ(w->codec_name(), c.name);
        }
    }
}

// Every kind reaches a time by decoding up to it, to within one of its
// units, and reports a time past its end as not reached.
TEST(Probing, EachKindSeeksByDecoding) {
    testing_support::TempDevice dev;
    const auto host = [&](const std::string& n) { return dev.host("Temp/" + n); };
    std::filesystem::create_directories(dev.host("Temp"));
    ASSERT_TRUE(make_tone(host("pcm.wav"), 8000, 1, 1.0));
    ASSERT_TRUE(make_tone(host("src44.wav"), 44100, 2, 1.0));
    const std::string s8 = quoted(host("pcm.wav")), s44 = quoted(host("src44.wav"));
    ASSERT_TRUE(sh("sox " + s8 + " -e ms-adpcm -t wav " + quoted(host("adpcm.wav"))));
    ASSERT_TRUE(sh("sox " + s8 + " -e gsm-full-rate -t wav " + quoted(host("gsm.wav"))));
    ASSERT_TRUE(sh("oggenc -Q -o " + quoted(host("vorbis.ogg")) + " " + s44));
    ASSERT_TRUE(sh("mpcenc --silent --overwrite " + s44 + " " + quoted(host("musepack.mpc"))));
    ASSERT_TRUE(sh("lame --quiet -b 128 " + s44 + " " + quoted(host("lame.mp3"))));
    struct Case {
        const char* name;
        const char16_t* codec;
        double unit;  // seconds of what the reader decodes at once
    } cases[] = {
        {"pcm.wav", u"PCM", 1.0 / 8000},
        {"adpcm.wav", u"ADPCM", 0.064},
        {"gsm.wav", u"GSM", 0.04},
        {"vorbis.ogg", u"Vorbis", 1.0 / 44100},
        {"musepack.mpc", u"MPC", 1152.0 / 44100},
        {"lame.mp3", u"mp3", 1152.0 / 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = open_reader(u"\\Temp\\" + std::u16string(c.name, c.name + std::strlen(c.name)));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->codec_name(), c.codec);
        AudioSourceInfo& info = *r->info();
        EXPECT_TRUE(info.seek_by_decoding(0.5));
        EXPECT_NEAR(info.current_time(), 0.5, c.unit);
        EXPECT_FALSE(info.seek_by_decoding(5.0));
        EXPECT_TRUE(info.at_end());
    }
}

}  // namespace
}  // namespace audio
