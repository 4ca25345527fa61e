#include "audio/adpcm_wav.h"

#include "tests/audio/codec_files_fixture.h"
#include "tests/audio/decode_fixtures.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

namespace audio {
namespace {

using namespace wav_fixtures;
using namespace decode_fixtures;

TEST(AdpcmLayout, BlockSizesByRateAndChannels) {
    struct Case {
        int32_t rate, channels, align, samples;
    } cases[] = {
        {8000, 1, 256, 500},    {8000, 2, 512, 500},    {22049, 1, 256, 500},   {22050, 1, 512, 1012},
        {44100, 1, 1024, 2036}, {44100, 2, 2048, 2036}, {96000, 1, 2048, 4084},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(adpcm_block_align(c.rate, c.channels), c.align) << c.rate << "/" << c.channels;
        EXPECT_EQ(adpcm_samples_per_block(c.align, c.channels), c.samples) << c.rate << "/" << c.channels;
    }
    // Blocks that cannot hold their own channel headers have no layout.
    EXPECT_EQ(adpcm_samples_per_block(6, 1), 0);
    EXPECT_EQ(adpcm_samples_per_block(13, 2), 0);
    EXPECT_EQ(adpcm_samples_per_block(256, 3), 0);
    EXPECT_EQ(adpcm_samples_per_block(256, 1, 8), 0);
}

TEST(AdpcmCodec, StepSizeSaturatesInsteadOfOverflowing) {
    // Code 8 (-8) multiplies the step by 3 every time; a run of them in a
    // crafted block would overflow 32 bits after about twenty samples.
    AdpcmChannel ch;
    int32_t value = 0;
    for (int i = 0; i < 64; ++i) value = adpcm_decode_sample(8, ch);
    EXPECT_EQ(ch.delta, kAdpcmMaxDelta);
    EXPECT_EQ(value, -32768);
    for (int i = 0; i < 64; ++i) value = adpcm_decode_sample(7, ch);
    EXPECT_EQ(value, 32767);
    // And small steps stay at the floor.
    for (int i = 0; i < 200; ++i) adpcm_decode_sample(0, ch);
    EXPECT_EQ(ch.delta, kAdpcmMinDelta);
}

TEST(AdpcmCodec, EncodedBlockDecodesBackAndSilencePicksPredictorZero) {
    const int32_t n = 500;
    std::vector<int16_t> tone(n), silence(n, 0);
    for (int32_t i = 0; i < n; ++i) tone[size_t(i)] = int16_t(9000 * std::sin(i * 0.21));
    EncoderADPCM encoder;
    const AudioFormat f{1, 16, 8000};
    ASSERT_EQ(encoder.prepare(AudioBuffer(SharedBuffer(n * 2, tone.data()), f)).length(), n * 2);

    const AudioBuffer quiet = encoder.encode(AudioBuffer(SharedBuffer(n * 2, silence.data()), f));
    ASSERT_EQ(quiet.length(), 256);
    EXPECT_EQ(quiet.block_size, 256);
    EXPECT_EQ(quiet.bytes()[0], 0);

    const AudioBuffer block = encoder.encode(AudioBuffer(SharedBuffer(n * 2, tone.data()), f));
    std::vector<int16_t> back(n);
    ASSERT_TRUE(adpcm_decode_block(block.bytes(), block.length(), back.data(), 1, n));
    EXPECT_EQ(back[0], tone[0]);
    EXPECT_EQ(back[1], tone[1]);
    double signal = 0, noise = 0;
    for (int32_t i = 0; i < n; ++i) {
        signal += double(tone[size_t(i)]) * tone[size_t(i)];
        noise += double(tone[size_t(i)] - back[size_t(i)]) * (tone[size_t(i)] - back[size_t(i)]);
    }
    EXPECT_GT(10 * std::log10(signal / noise), 20.0);

    // A predictor index above 6 is a damaged block.
    std::vector<uint8_t> damaged(block.bytes(), block.bytes() + block.length());
    damaged[0] = 7;
    EXPECT_FALSE(adpcm_decode_block(damaged.data(), int32_t(damaged.size()), back.data(), 1, n));
}

class AdpcmFiles : public CodecFiles {
protected:
    AdpcmFiles() : CodecFiles(kCodecADPCM) {}
};

// Files of other programs decode exactly as sox decodes them.
TEST_F(AdpcmFiles, ForeignFilesDecodeBitExactLikeSox) {
    struct Case {
        const char* name;
        int rate, channels;
        double seconds;
        bool by_ffmpeg;  // else by sox
    } cases[] = {
        {"sox_8k_mono.wav", 8000, 1, 0.3, false},
        {"sox_22k_stereo.wav", 22050, 2, 0.4, false},
        {"ffmpeg_8k_mono.wav", 8000, 1, 0.3, true},
        {"ffmpeg_44k_stereo.wav", 44100, 2, 0.25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(make_tone(host("src.wav"), c.rate, c.channels, c.seconds));
        if (c.by_ffmpeg)
            ASSERT_TRUE(
                sh("ffmpeg -v error -y -i " + quoted(host("src.wav")) + " -c:a adpcm_ms " + quoted(host(c.name))));
        else
            ASSERT_TRUE(sh("sox " + quoted(host("src.wav")) + " -e ms-adpcm " + quoted(host(c.name))));
        auto r = open_reader(device(c.name));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->codec_name(), kCodecADPCM);
        EXPECT_EQ(r->info()->channels(), c.channels);
        EXPECT_EQ(r->info()->sample_rate(), c.rate);
        EXPECT_EQ(r->info()->bits(), 16);
        const Bytes ours = pull_all(*r->producer());
        const Bytes sox = sox_raw(host(c.name));
        ASSERT_FALSE(sox.empty());
        EXPECT_EQ(ours.size(), sox.size());
        EXPECT_TRUE(ours == sox);
        EXPECT_NEAR(r->info()->duration(), double(sox.size()) / 2 / c.channels / c.rate, 1e-9);
    }
}

TEST_F(AdpcmFiles, NewFileHasTheHeaderAndSizesOfItsBlocks) {
    const int32_t n = 5000;
    std::vector<int16_t> tone(n);
    for (int32_t i = 0; i < n; ++i) tone[size_t(i)] = int16_t(8000 * std::sin(i * 0.3) + 3000 * std::sin(i * 0.05));
    {
        auto w = create_writer(device("new.wav"), kCodecADPCM, 1, 16, 8000, 0, false);
        ASSERT_TRUE(w);
        // Odd-sized buffers: the encoder must gather whole blocks across them.
        for (int32_t at = 0; at < n; at += 777) {
            const int32_t k = std::min(777, n - at);
            w->consumer()->on_data(AudioBuffer(SharedBuffer(k * 2, tone.data() + at), {1, 16, 8000}));
        }
        EXPECT_EQ(w->status()->data_size(), 2560);
        EXPECT_EQ(w->info()->bit_rate(), 32768);
        EXPECT_TRUE(w->status()->is_valid());
    }
    const Bytes file = read_bytes(host("new.wav"));
    ASSERT_EQ(file.size(), 90u + 2560u);
    EXPECT_EQ(get_u32(file, 4), 2642u);
    EXPECT_EQ(get_u32(file, 16), 50u);
    EXPECT_EQ(get_u16(file, 20), 2u);
    EXPECT_EQ(get_u32(file, 28), 4096u);
    EXPECT_EQ(get_u16(file, 32), 256u);
    EXPECT_EQ(get_u16(file, 38), 500u);
    EXPECT_EQ(get_u32(file, 78), 5000u);
    EXPECT_EQ(get_u32(file, 86), 2560u);
    EXPECT_EQ(ffprobe(host("new.wav"), "codec_name"), "adpcm_ms");

    // Other decoders agree with ours to the bit, and the tone survives.
    const Bytes sox = sox_raw(host("new.wav"));
    EXPECT_TRUE(decode("new.wav") == sox);
    const Bytes input(reinterpret_cast<const uint8_t*>(tone.data()), reinterpret_cast<const uint8_t*>(tone.data() + n));
    EXPECT_GT(snr_db(input, sox), 20.0);
    EXPECT_GT(snr_db(sox, ffmpeg_s16(host("new.wav"))), 35.0);
}

TEST_F(AdpcmFiles, RefusesInputItCannotCode) {
    const Bytes audio = ramp16(2000);
    const AudioFormat refused[] = {{1, 8, 8000}, {3, 16, 8000}, {1, 24, 44100}};
    for (const AudioFormat& f : refused) {
        auto w = create_writer(device("refused.wav"), kCodecADPCM, 1, 16, 8000, 0, false);
        w->consumer()->on_data(AudioBuffer(SharedBuffer(int32_t(audio.size()), audio.data()), f));
        EXPECT_TRUE(w->status()->is_valid());
        EXPECT_EQ(w->status()->data_size(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(host("refused.wav")));
}

// Appending continues the stream in the file's own block size, and every
// decoder reads old and new audio as one stream.
TEST_F(AdpcmFiles, AppendsDecodeAsOneStream) {
    struct Case {
        const char* tool;  // how the existing file was made
        int rate, channels;
    } cases[] = {{"sox", 8000, 1}, {"ffmpeg", 8000, 1}, {"sox", 22050, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + std::to_string(c.rate));
        ASSERT_TRUE(make_tone(host("src.wav"), c.rate, c.channels, 0.5));
        const std::string codec = std::string(c.tool) == "sox" ? " -e ms-adpcm " : " -c:a adpcm_ms ";
        ASSERT_TRUE(std::string(c.tool) == "sox"
                        ? sh("sox " + quoted(host("src.wav")) + codec + quoted(host("a.wav")))
                        : sh("ffmpeg -v error -y -i " + quoted(host("src.wav")) + codec + quoted(host("a.wav"))));
        const Bytes before = sox_raw(host("a.wav"));
        uint32_t fact_before = 0, spb = 0, align = 0;
        {
            FileReaderADPCM r(device("a.wav"));
            ASSERT_TRUE(r.is_valid());
            auto& h = static_cast<WaveHeaderADPCM&>(r.header());
            fact_before = h.fact_samples;
            spb = h.samples_per_block;
            align = h.block_align;
        }
        // Three blocks' worth of new audio.
        const int32_t frames = int32_t(3 * spb);
        std::vector<int16_t> more(size_t(frames * c.channels));
        for (size_t i = 0; i < more.size(); ++i) more[i] = int16_t(6000 * std::sin(double(i) * 0.05));
        {
            auto w = create_writer(device("a.wav"), kCodecADPCM, c.channels, 16, c.rate, 0, true);
            ASSERT_TRUE(w->status()->is_valid());
            w->consumer()->on_data(
                AudioBuffer(SharedBuffer(int32_t(more.size() * 2), more.data()), {c.channels, 16, c.rate}));
            EXPECT_EQ(uint32_t(w->status()->data_size()), before.size() / 2 / c.channels / spb * align + 3 * align);
        }
        FileReaderADPCM r(device("a.wav"));
        ASSERT_TRUE(r.is_valid());
        const uint32_t whole_before = uint32_t(before.size() / 2 / c.channels);
        // The old last block now plays whole, in the middle of the stream.
        EXPECT_EQ(static_cast<WaveHeaderADPCM&>(r.header()).fact_samples, whole_before + 3 * spb);
        EXPECT_LE(fact_before, whole_before);
        const Bytes after_sox = sox_raw(host("a.wav"));
        const Bytes after_ffmpeg = ffmpeg_s16(host("a.wav"));
        EXPECT_EQ(after_sox.size(), before.size() + more.size() * 2);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after_sox.begin()));
        // ffmpeg rounds its predictions differently, so it drifts a little.
        EXPECT_EQ(after_ffmpeg.size(), after_sox.size());
        EXPECT_GT(snr_db(after_sox, after_ffmpeg), 35.0);
        EXPECT_TRUE(decode("a.wav") == after_sox);
        const Bytes input(reinterpret_cast<const uint8_t*>(more.data()),
                          reinterpret_cast<const uint8_t*>(more.data() + more.size()));
        EXPECT_GT(snr_db(input, after_sox, 0, before.size() / 2), 20.0);
    }
}

TEST_F(AdpcmFiles, SeeksLandOnBlocksAndClamp) {
    ASSERT_TRUE(make_tone(host("src.wav"), 8000, 1, 1.0));
    ASSERT_TRUE(sh("sox " + quoted(host("src.wav")) + " -e ms-adpcm " + quoted(host("s.wav"))));
    const Bytes all = sox_raw(host("s.wav"));
    auto r = open_reader(device("s.wav"));
    ASSERT_TRUE(r);
    AudioSourceInfo* info = r->info();
    EXPECT_EQ(info->size(), 16);  // 8000 samples in blocks of 500
    EXPECT_EQ(info->time_to_position(0.5), 8);
    EXPECT_DOUBLE_EQ(info->position_to_time(8), 0.5);
    struct Case {
        int32_t to, lands;
    } cases[] = {{5, 5}, {-3, 0}, {INT32_MIN, 0}, {1000, 16}, {16, 16}};
    for (const Case& c : cases) {
        r->prepare_seek();
        info->seek(c.to);
        EXPECT_EQ(info->position(), c.lands) << c.to;
        const Bytes rest = pull_all(*r->producer());
        ASSERT_EQ(rest.size(), all.size() - size_t(c.lands) * 1000) << c.to;
        EXPECT_TRUE(std::equal(rest.begin(), rest.end(), all.begin() + c.lands * 1000)) << c.to;
        EXPECT_TRUE(info->at_end());
    }
}

// A recording cut off before its header was completed says 0 for the data
// size and the fact count: it still plays whole, and an append keeps it.
TEST_F(AdpcmFiles, InterruptedFilePlaysWholeAndAppendKeepsIt) {
    ASSERT_TRUE(make_tone(host("src.wav"), 8000, 1, 1.0));
    ASSERT_TRUE(sh("sox " + quoted(host("src.wav")) + " -e ms-adpcm " + quoted(host("i.wav"))));
    const Bytes audio = sox_raw(host("i.wav"));
    Bytes cut = read_bytes(host("i.wav"));
    for (size_t at : {size_t(4), size_t(78), size_t(86)})
        std::fill(cut.begin() + long(at), cut.begin() + long(at) + 4, 0);
    write_file(host("i.wav"), cut);
    auto r = open_reader(device("i.wav"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->info()->size(), 16);
    EXPECT_TRUE(pull_all(*r->producer()) == audio);
    r.reset();
    {
        auto w = create_writer(device("i.wav"), kCodecADPCM, 1, 16, 8000, 0, true);
        ASSERT_TRUE(w->status()->is_valid());
        EXPECT_EQ(w->status()->data_size(), 16 * 256);
        const std::vector<int16_t> more(500, 1000);
        w->consumer()->on_data(AudioBuffer(SharedBuffer(1000, more.data()), {1, 16, 8000}));
    }
    const Bytes after = sox_raw(host("i.wav"));
    ASSERT_EQ(after.size(), audio.size() + 1000);
    EXPECT_TRUE(std::equal(audio.begin(), audio.end(), after.begin()));
    const Bytes file = read_bytes(host("i.wav"));
    EXPECT_EQ(get_u32(file, 78), 17u * 500);
    EXPECT_EQ(get_u32(file, 86), 17u * 256);
}

// Headers that would make the decoder lay blocks out wrongly are refused.
TEST_F(AdpcmFiles, CraftedHeadersAreRefused) {
    ASSERT_TRUE(make_tone(host("src.wav"), 8000, 1, 0.2));
    ASSERT_TRUE(sh("sox " + quoted(host("src.wav")) + " -e ms-adpcm " + quoted(host("good.wav"))));
    const Bytes good = read_bytes(host("good.wav"));
    struct Case {
        const char* what;
        size_t at;
        uint16_t value;
        bool valid;
        size_t at2 = 0;  // a second field, changed with the first
        uint16_t value2 = 0;
    } cases[] = {
        {"as made", 0, 0, true},
        {"block align 0", 32, 0, false},
        {"samples per block 0", 38, 0, false},
        {"samples per block too many", 38, 501, false},
        {"samples per block too few", 38, 499, false},
        {"block align too small for its headers", 32, 6, false},
        {"block align of another layout", 32, 512, false},
        {"3 channels", 22, 3, false},
        {"8 bits", 34, 8, false},
        {"6 pairs", 40, 6, false},
        {"rate 0", 24, 0, false},
        {"rate above 768 kHz", 26, 0x00FF, false},
        {"block align of 16,384 bytes a channel", 32, 16384, false, 38, (16384 - 7) * 2 + 2},
        {"block align of 8,192 bytes a channel", 32, 8192, true, 38, (8192 - 7) * 2 + 2},
    };
    for (const Case& c : cases) {
        Bytes b = good;
        if (c.at) {
            b[c.at] = uint8_t(c.value);
            b[c.at + 1] = uint8_t(c.value >> 8);
        }
        if (c.at2) {
            b[c.at2] = uint8_t(c.value2);
            b[c.at2 + 1] = uint8_t(c.value2 >> 8);
        }
        write_file(host("c.wav"), b);
        FileReaderADPCM r(device("c.wav"));
        EXPECT_EQ(r.is_valid(), c.valid) << c.what;
        auto any = open_reader(device("c.wav"));
        if (!c.valid && any) {
            EXPECT_NE(any->codec_name(), kCodecADPCM) << c.what;
        }
    }
}

TEST_F(AdpcmFiles, TruncatedOrGarbledFilesEndEarlyWithoutHarm) {
    ASSERT_TRUE(make_tone(host("src.wav"), 8000, 1, 0.5));
    ASSERT_TRUE(sh("sox " + quoted(host("src.wav")) + " -e ms-adpcm " + quoted(host("t.wav"))));
    const Bytes whole = read_bytes(host("t.wav"));
    // Cut inside the fourth block: three whole blocks play.
    write_file(host("cut.wav"), Bytes(whole.begin(), whole.begin() + 90 + 3 * 256 + 100));
    EXPECT_EQ(decode("cut.wav").size(), 3u * 500 * 2);
    // Its header still counts the blocks of the whole file: size, duration
    // and seeks go by the blocks that are there.
    {
        auto r = open_reader(device("cut.wav"));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->info()->size(), 3);
        EXPECT_DOUBLE_EQ(r->info()->duration(), 3 * 500 / 8000.0);
        r->prepare_seek();
        r->info()->seek(r->info()->size() * 2 / 3);
        EXPECT_EQ(pull_all(*r->producer()).size(), 500u * 2);
    }
    // Cut inside the header: no reader of this kind.
    write_file(host("head.wav"), Bytes(whole.begin(), whole.begin() + 60));
    EXPECT_FALSE(FileReaderADPCM(device("head.wav")).is_valid());
    // Noise over the blocks: every block still decodes to something of the
    // right length; damaged predictor indexes give silence.
    Bytes noisy = whole;
    uint32_t x = 12345;
    for (size_t i = 90; i < noisy.size(); ++i) noisy[i] = uint8_t((x = x * 1103515245 + 12345) >> 16);
    write_file(host("noise.wav"), noisy);
    EXPECT_EQ(decode("noise.wav").size(), sox_raw(host("t.wav")).size());
}

}  // namespace
}  // namespace audio
