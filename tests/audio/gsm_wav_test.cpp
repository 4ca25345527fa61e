#include "audio/gsm_wav.h"

#include "tests/audio/codec_files_fixture.h"
#include "tests/audio/decode_fixtures.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

namespace audio {
namespace {

using namespace wav_fixtures;
using namespace decode_fixtures;

class GsmFiles : public CodecFiles {
protected:
    GsmFiles() : CodecFiles(kCodecGSM) {}
    static std::vector<int16_t> tone(int32_t n, double step = 0.07) {
        std::vector<int16_t> t{};
        t.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i) t[size_t(i)] = int16_t(7000 * std::sin(i * step) + 2500 * std::sin(i * 0.9));
        return t;
    }
    static AudioBuffer pcm(const std::vector<int16_t>& s, AudioFormat f = {1, 16, 8000}) {
        return AudioBuffer(SharedBuffer(int32_t(s.size() * 2), s.data()), f);
    }
};

TEST_F(GsmFiles, ForeignFilesDecodeBitExactLikeSox) {
    ASSERT_TRUE(make_tone(host("src.wav"), 8000, 1, 1.0));
    ASSERT_TRUE(sh("sox " + quoted(host("src.wav")) + " -e gsm-full-rate " + quoted(host("sox.wav"))));
    ASSERT_TRUE(sh("ffmpeg -v error -y -i " + quoted(host("src.wav")) + " -c:a libgsm_ms " + quoted(host("ff.wav"))));
    for (const char* name : {"sox.wav", "ff.wav"}) {
        SCOPED_TRACE(name);
        auto r = open_reader(device(name));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->codec_name(), kCodecGSM);
        EXPECT_EQ(r->info()->bit_rate(), 13000);
        EXPECT_EQ(r->info()->size(), 25);
        EXPECT_DOUBLE_EQ(r->info()->duration(), 1.0);
        const Bytes ours = pull_all(*r->producer());
        const Bytes sox = sox_raw(host(name));
        EXPECT_EQ(ours.size(), 25u * 640);
        EXPECT_TRUE(ours == sox);
    }
}

TEST_F(GsmFiles, NewFileHasTheHeaderAndSizesOfItsBlocks) {
    const std::vector<int16_t> input = tone(16000);
    {
        auto w = create_writer(device("new.wav"), kCodecGSM, 1, 16, 8000, 0, false);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->info()->bit_rate(), 13000);
        for (size_t at = 0; at < input.size(); at += 1000)
            w->consumer()->on_data(
                pcm(std::vector<int16_t>(input.begin() + long(at), input.begin() + long(at) + 1000)));
        EXPECT_EQ(w->status()->data_size(), 3250);
    }
    const Bytes file = read_bytes(host("new.wav"));
    ASSERT_EQ(file.size(), 60u + 3250u);
    EXPECT_EQ(get_u32(file, 4), 3302u);
    EXPECT_EQ(get_u32(file, 48), 16000u);
    EXPECT_EQ(get_u32(file, 56), 3250u);
    EXPECT_EQ(ffprobe(host("new.wav"), "codec_name"), "gsm_ms");
    EXPECT_EQ(wav_fixtures::tool_stdout({"soxi", "-D", host("new.wav").string()}), "2.000000\n");

    auto r = open_reader(device("new.wav"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->info()->size(), 50);
    EXPECT_DOUBLE_EQ(r->info()->duration(), 2.0);
    const Bytes ours = pull_all(*r->producer());
    const Bytes sox = sox_raw(host("new.wav"));
    EXPECT_TRUE(ours == sox);
    const Bytes in(reinterpret_cast<const uint8_t*>(input.data()),
                   reinterpret_cast<const uint8_t*>(input.data() + input.size()));
    EXPECT_GT(snr_db(in, ours), 5.0);  // a speech codec: the shape, not the samples
    EXPECT_GT(snr_db(ours, ffmpeg_s16(host("new.wav"))), 40.0);
}

TEST_F(GsmFiles, OnlyEightKilohertzMonoIsCoded) {
    const std::vector<int16_t> input = tone(3200);
    const AudioFormat refused[] = {{1, 16, 22050}, {2, 16, 8000}, {1, 8, 8000}};
    for (const AudioFormat& f : refused) {
        auto w = create_writer(device("no.wav"), kCodecGSM, 1, 16, 8000, 0, false);
        w->consumer()->on_data(pcm(input, f));
        EXPECT_TRUE(w->status()->is_valid());
    }
    EXPECT_FALSE(std::filesystem::exists(host("no.wav")));
}

TEST_F(GsmFiles, DecoderPullsBlocksForTheFramesAskedAndKeepsTheRest) {
    struct Source : Producer {
        int32_t asked = 0;
        AudioBuffer get_data(int32_t n) override {
            asked = n;
            SharedBuffer b(n * kGsmBlockBytes);
            b.fill(0);
            return AudioBuffer(b, AudioFormat{}, kGsmBlockBytes);
        }
    } source;
    DecoderGSM decoder;
    connect(&source, static_cast<Consumer*>(&decoder));
    const AudioBuffer first = decoder.get_data(1000);
    EXPECT_EQ(source.asked, 7);
    EXPECT_EQ(frame_count(first), 1000);
    source.asked = 0;
    EXPECT_EQ(frame_count(decoder.get_data(5000)), 1240);
    EXPECT_EQ(source.asked, 0);
    connect(&source, nullptr);
}

// sox counts a pad byte in the data size; appended blocks must still start
// on the 65-byte grid, or everything after the join decodes as noise.
TEST_F(GsmFiles, AppendsStayOnTheBlockGridAndDecodeAsOneStream) {
    ASSERT_TRUE(make_tone(host("src.wav"), 8000, 1, 1.0));
    ASSERT_TRUE(sh("sox " + quoted(host("src.wav")) + " -e gsm-full-rate " + quoted(host("a.wav"))));
    ASSERT_TRUE(sh("ffmpeg -v error -y -i " + quoted(host("src.wav")) + " -c:a libgsm_ms " + quoted(host("f.wav"))));
    struct Case {
        const char* name;
        uint32_t data_size_before;
    } cases[] = {{"a.wav", 1626}, {"f.wav", 1625}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            FileReaderGSM probe(device(c.name));
            ASSERT_TRUE(probe.is_valid());
            ASSERT_EQ(probe.header().data_size, c.data_size_before);
        }
        const Bytes before = sox_raw(host(c.name));
        const std::vector<int16_t> more = tone(3200, 0.11);  // 10 blocks
        {
            auto w = create_writer(device(c.name), kCodecGSM, 1, 16, 8000, 0, true);
            ASSERT_TRUE(w->status()->is_valid());
            EXPECT_EQ(w->status()->data_size(), 1625);
            w->consumer()->on_data(pcm(more));
            EXPECT_EQ(w->status()->data_size(), 1625 + 650);
        }
        FileReaderGSM r(device(c.name));
        ASSERT_TRUE(r.is_valid());
        EXPECT_EQ(r.header().data_size, 1625u + 650u);
        EXPECT_EQ(static_cast<WaveHeaderGSM&>(r.header()).fact_samples, 8000u + 3200u);
        const Bytes after_sox = sox_raw(host(c.name));
        const Bytes after_ffmpeg = ffmpeg_s16(host(c.name));
        ASSERT_EQ(after_sox.size(), before.size() + 6400);
        EXPECT_EQ(after_ffmpeg.size(), after_sox.size());
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after_sox.begin()));
        EXPECT_TRUE(decode(c.name) == after_sox);
        // The appended part carries the new tone, not noise.
        const Bytes in(reinterpret_cast<const uint8_t*>(more.data()),
                       reinterpret_cast<const uint8_t*>(more.data() + more.size()));
        EXPECT_GT(snr_db(in, after_ffmpeg, 0, 8000), 5.0);
    }
}

TEST_F(GsmFiles, SeeksLandOnBlocksAndClamp) {
    ASSERT_TRUE(make_tone(host("src.wav"), 8000, 1, 1.0));
    ASSERT_TRUE(sh("sox " + quoted(host("src.wav")) + " -e gsm-full-rate " + quoted(host("s.wav"))));
    auto r = open_reader(device("s.wav"));
    ASSERT_TRUE(r);
    AudioSourceInfo* info = r->info();
    EXPECT_EQ(info->time_to_position(0.5), 12);
    EXPECT_DOUBLE_EQ(info->position_to_time(10), 0.4);
    struct Case {
        int32_t to, lands;
    } cases[] = {{10, 10}, {-1, 0}, {-100000, 0}, {26, 25}, {0, 0}};
    for (const Case& c : cases) {
        r->prepare_seek();
        info->seek(c.to);
        EXPECT_EQ(info->position(), c.lands) << c.to;
        EXPECT_EQ(pull_all(*r->producer()).size(), size_t(25 - c.lands) * 640) << c.to;
    }
}

TEST_F(GsmFiles, TruncatedOrGarbledFilesEndEarlyWithoutHarm) {
    ASSERT_TRUE(make_tone(host("src.wav"), 8000, 1, 1.0));
    ASSERT_TRUE(sh("sox " + quoted(host("src.wav")) + " -e gsm-full-rate " + quoted(host("t.wav"))));
    const Bytes whole = read_bytes(host("t.wav"));
    write_file(host("cut.wav"), Bytes(whole.begin(), whole.begin() + 60 + 4 * 65 + 30));
    EXPECT_EQ(decode("cut.wav").size(), 4u * 640);
    // Its header still counts the blocks of the whole file: size, duration
    // and seeks go by the blocks that are there.
    {
        auto r = open_reader(device("cut.wav"));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->info()->size(), 4);
        EXPECT_DOUBLE_EQ(r->info()->duration(), 4 * 320 / 8000.0);
        r->prepare_seek();
        r->info()->seek(r->info()->size() * 3 / 4);
        EXPECT_EQ(pull_all(*r->producer()).size(), 640u);
    }
    Bytes noisy = whole;
    uint32_t x = 99;
    for (size_t i = 60; i < noisy.size(); ++i) noisy[i] = uint8_t((x = x * 1103515245 + 12345) >> 16);
    write_file(host("noise.wav"), noisy);
    EXPECT_EQ(decode("noise.wav").size(), 25u * 640);
    // A header that is not 8,000 Hz mono with 65-byte blocks is not GSM.
    struct Case {
        size_t at;
        uint16_t value;
    } bad[] = {{22, 2}, {24, 11025}, {32, 64}, {38, 160}};
    for (const Case& c : bad) {
        Bytes b = whole;
        b[c.at] = uint8_t(c.value);
        b[c.at + 1] = uint8_t(c.value >> 8);
        write_file(host("bad.wav"), b);
        EXPECT_FALSE(FileReaderGSM(device("bad.wav")).is_valid()) << c.at;
    }
}

}  // namespace
}  // namespace audio
