#include "audio/wav_pcm.h"

#include "tests/audio/wav_fixtures.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <cstring>

namespace audio {
namespace {

using namespace wav_fixtures;

AudioBuffer buffer_of(const Bytes& b, AudioFormat f) {
    SharedBuffer s(int32_t(b.size()), b.data());
    return AudioBuffer(s, f);
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class WavFiles : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dev.host("Temp")); }
    std::filesystem::path host(const char* name) { return dev.host(std::string("Temp/") + name); }
    testing_support::TempDevice dev;
};

TEST_F(WavFiles, NewRecordingMatchesToolsBitExactly) {
    Bytes all;
    {
        FileWriterWAV w(u"\\Temp\\new.wav", false);
        for (int i = 0; i < 10; ++i) {
            const Bytes part = ramp16(2205, i * 2205);
            all = concat(all, part);
            w.on_data(buffer_of(part, {1, 16, 22050}));
        }
        EXPECT_TRUE(w.is_valid());
        EXPECT_EQ(w.data_size(), 44100);
        EXPECT_EQ(w.bit_rate(), 352800);
    }
    const Bytes file = read_bytes(host("new.wav"));
    ASSERT_EQ(file.size(), 44144u);
    EXPECT_EQ(get_u32(file, 4), 44136u);   // RIFF size
    EXPECT_EQ(get_u32(file, 40), 44100u);  // data size
    EXPECT_EQ(get_u32(file, 28), 44100u);  // average bytes per second
    EXPECT_EQ(get_u16(file, 32), 2u);      // block align
    EXPECT_EQ(sox_raw(host("new.wav")), all);
    EXPECT_EQ(ffprobe(host("new.wav"), "codec_name"), "pcm_s16le");
    EXPECT_EQ(ffprobe(host("new.wav"), "sample_rate"), "22050");
    EXPECT_EQ(ffprobe(host("new.wav"), "channels"), "1");
    EXPECT_EQ(tool_stdout({"soxi", "-D", host("new.wav").string()}), "1.000000\n");
}

TEST_F(WavFiles, EveryDeviceFormatRoundTripsThroughTheTools) {
    struct Case {
        AudioFormat format;
        const char* codec;
    } cases[] = {
        {{1, 16, 8000}, "pcm_s16le"}, {{2, 16, 44100}, "pcm_s16le"}, {{1, 8, 11025}, "pcm_u8"},
        {{2, 8, 48000}, "pcm_u8"},    {{1, 24, 22050}, "pcm_s24le"},
    };
    for (const Case& c : cases) {
        const int32_t frame = frame_bytes(c.format);
        Bytes all;
        {
            FileWriterWAV w(u"\\Temp\\fmt.wav", false);
            for (int i = 0; i < 5; ++i) {
                Bytes part(size_t(frame) * 999);
                for (size_t k = 0; k < part.size(); ++k) part[k] = uint8_t((k * 7 + size_t(i) * 13) % 251);
                all.insert(all.end(), part.begin(), part.end());
                w.on_data(buffer_of(part, c.format));
            }
            EXPECT_TRUE(w.is_valid());
        }
        const auto file = host("fmt.wav");
        EXPECT_EQ(sox_raw(file), all) << c.codec;
        EXPECT_EQ(ffprobe(file, "codec_name"), c.codec);
        EXPECT_EQ(ffprobe(file, "channels"), std::to_string(c.format.channels)) << c.codec;
        EXPECT_EQ(ffprobe(file, "sample_rate"), std::to_string(c.format.rate)) << c.codec;
        EXPECT_EQ(ffprobe(file, "duration_ts"), "4995") << c.codec;

        FileReaderWAV r(u"\\Temp\\fmt.wav");
        Bytes back;
        for (AudioBuffer b = r.get_data(700); b.length() > 0; b = r.get_data(700)) {
            EXPECT_TRUE(audio_format_equal(b.format, c.format)) << c.codec;
            back.insert(back.end(), b.bytes(), b.bytes() + b.length());
        }
        EXPECT_EQ(back, all) << c.codec;
    }
}

TEST_F(WavFiles, ReaderGivesWhatFfmpegWrote) {
    const auto file = host("ff.wav");
    const auto made =
        testing_support::run_tool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=523:d=0.5:r=22050",
                                   "-ac", "2", "-c:a", "pcm_s16le", file.string()});
    ASSERT_EQ(made.status, 0) << made.out;
    FileReaderWAV r(u"\\Temp\\ff.wav");
    ASSERT_TRUE(r.is_valid());
    EXPECT_GT(r.header().data_offset, 44u);  // ffmpeg puts a LIST chunk before the data
    Bytes back;
    for (AudioBuffer b = r.get_data(1000); b.length() > 0; b = r.get_data(1000))
        back.insert(back.end(), b.bytes(), b.bytes() + b.length());
    EXPECT_EQ(back, sox_raw(file));
    EXPECT_NEAR(r.duration(), 0.5, 1e-9);
}

TEST_F(WavFiles, BufferOfAnotherFormatIsSkipped) {
    {
        FileWriterWAV w(u"\\Temp\\mix.wav", false);
        w.on_data(AudioBuffer::empty());  // carries no format: opens nothing
        EXPECT_TRUE(w.is_valid());
        EXPECT_FALSE(std::filesystem::exists(host("mix.wav")));
        w.on_data(buffer_of(ramp16(100), {1, 16, 8000}));
        w.on_data(buffer_of(ramp16(100), {2, 16, 8000}));
        w.on_data(buffer_of(ramp16(100), {1, 16, 16000}));
        w.on_data(buffer_of(ramp16(50, 100), {1, 16, 8000}));
        EXPECT_TRUE(w.is_valid());
        EXPECT_EQ(w.data_size(), 300);
    }
    EXPECT_EQ(sox_raw(host("mix.wav")), ramp16(150));
}

TEST_F(WavFiles, NoBufferNoFile) {
    { FileWriterWAV w(u"\\Temp\\none.wav", false); }
    EXPECT_FALSE(std::filesystem::exists(host("none.wav")));
}

struct AppendCase {
    const char* name;
    Layout layout;
    Bytes trailer;       // after the data chunk
    Bytes partial = {};  // the start of a frame after the old audio, inside the data chunk
};

// Old audio must survive an append whatever the header says, and a foreign
// layout must stay readable.
TEST_F(WavFiles, AppendKeepsOldAudioAndLayout) {
    const Bytes old_audio = ramp16(478);  // 956 bytes: a 1,000-byte file
    const AppendCase cases[] = {
        {"plain, with data size 956", {}, {}},
        {"data size 0 (recording cut off)",
         [] {
             Layout l;
             l.data_size = 0;
             return l;
         }(),
         {}},
        {"data size 0xFFFFFFFF (written to a pipe)",
         [] {
             Layout l;
             l.data_size = 0xFFFFFFFF;
             l.riff_size = 0xFFFFFFFF;
             return l;
         }(),
         {}},
        {"data size beyond the file",
         [] {
             Layout l;
             l.data_size = 5000;
             return l;
         }(),
         {}},
        {"LIST before data",
         [] {
             Layout l;
             l.before_data = chunk("LIST", Bytes(26, 'i'));
             return l;
         }(),
         {}},
        {"fmt of 18 bytes",
         [] {
             Layout l;
             l.fmt_size = 18;
             return l;
         }(),
         {}},
        {"chunk after data is dropped", {}, chunk("id3 ", Bytes(10, 't'))},
        // New frames must start on the frame grid, or they decode as noise.
        {"data ends in half a frame", {}, {}, Bytes{0x5A}},
        {"data size 0, file ends in half a frame",
         [] {
             Layout l;
             l.data_size = 0;
             return l;
         }(),
         {},
         Bytes{0x5A}},
    };
    for (const AppendCase& c : cases) {
        const Bytes original = concat(wav(c.layout, concat(old_audio, c.partial)), c.trailer);
        write_file(host("app.wav"), original);
        const size_t header_bytes = original.size() - c.trailer.size() - old_audio.size() - c.partial.size();
        const Bytes fresh = ramp16(300, 5000);
        {
            FileWriterWAV w(u"\\Temp\\app.wav", true);
            ASSERT_TRUE(w.is_valid()) << c.name;
            EXPECT_EQ(w.data_size(), 956) << c.name;
            w.on_data(buffer_of(fresh, {1, 16, 8000}));
            EXPECT_EQ(w.data_size(), 956 + 600) << c.name;
        }
        const Bytes file = read_bytes(host("app.wav"));
        ASSERT_EQ(file.size(), header_bytes + 956 + 600) << c.name;
        // Header bytes other than the two sizes are untouched.
        for (size_t i = 8; i < header_bytes - 4; ++i) ASSERT_EQ(file[i], original[i]) << c.name << " byte " << i;
        EXPECT_EQ(get_u32(file, 4), file.size() - 8) << c.name;
        EXPECT_EQ(get_u32(file, header_bytes - 4), 1556u) << c.name;
        EXPECT_EQ(sox_raw(host("app.wav")), concat(old_audio, fresh)) << c.name;
        EXPECT_EQ(ffprobe(host("app.wav"), "duration_ts"), "778") << c.name;
    }
}

TEST_F(WavFiles, AppendToSomethingElseWritesNothing) {
    struct Case {
        const char* name;
        Bytes content;
    } cases[] = {
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}},
        {"ADPCM tag",
         [] {
             Layout l;
             l.tag = 2;
             l.bits = 4;
             return wav(l, Bytes(64, 1));
         }()},
        {"empty", Bytes{}},
    };
    for (const Case& c : cases) {
        write_file(host("other.wav"), c.content);
        {
            FileWriterWAV w(u"\\Temp\\other.wav", true);
            EXPECT_FALSE(w.is_valid()) << c.name;
            w.on_data(buffer_of(ramp16(10), {1, 16, 8000}));
        }
        EXPECT_EQ(read_bytes(host("other.wav")), c.content) << c.name;
    }
}

TEST_F(WavFiles, ReaderGivesTheSamplesAndEndsWithAnEmptyBufferOfItsFormat) {
    const Bytes audio = ramp16(3000);
    write_file(host("r.wav"), wav(Layout{}, audio));
    FileReaderWAV r(u"\\Temp\\r.wav");
    ASSERT_TRUE(r.is_valid());
    Bytes got;
    for (;;) {
        const AudioBuffer b = r.get_data(1000);
        if (b.length() == 0) {
            EXPECT_TRUE(audio_format_equal(b.format, {1, 16, 8000}));
            break;
        }
        got.insert(got.end(), b.bytes(), b.bytes() + b.length());
    }
    EXPECT_EQ(got, audio);
    EXPECT_TRUE(r.at_end());
    EXPECT_TRUE(r.is_valid());
}

struct SizeCase {
    const char* name;
    int64_t stated;
    int32_t size;
};

TEST_F(WavFiles, ReaderSizeFallsBackToTheFile) {
    const SizeCase cases[] = {
        {"as stated", 1000, 1000},
        {"0: to the end of the file", 0, 2000},
        {"more than the file", 0x7FFFFFF0, 2000},
        {"0xFFFFFFFF", 0xFFFFFFFF, 2000},
    };
    for (const SizeCase& c : cases) {
        Layout l;
        l.data_size = c.stated;
        write_file(host("s.wav"), wav(l, ramp16(1000)));
        FileReaderWAV r(u"\\Temp\\s.wav");
        ASSERT_TRUE(r.is_valid()) << c.name;
        EXPECT_EQ(r.size(), c.size) << c.name;
        int32_t total = 0;
        for (AudioBuffer b = r.get_data(300); b.length() > 0; b = r.get_data(300)) total += b.length();
        EXPECT_EQ(total, c.size) << c.name;
        EXPECT_TRUE(r.is_valid()) << c.name;  // read to the end, no short read
    }
}

TEST_F(WavFiles, ReaderPositionsAndTimes) {
    Layout l;
    l.channels = 2;
    write_file(host("st.wav"), wav(l, ramp16(8000)));  // 4,000 stereo frames
    FileReaderWAV r(u"\\Temp\\st.wav");
    ASSERT_TRUE(r.is_valid());
    struct Seek {
        int32_t to, at;
    } seeks[] = {{1003, 1000}, {0, 0}, {-7, 0}, {3, 0}, {16000, 16000}, {900000, int32_t(16044)}};
    for (const Seek& s : seeks) {
        r.seek(s.to);
        EXPECT_EQ(r.position(), s.at) << "seek " << s.to;
    }
    EXPECT_EQ(r.time_to_position(0.25), 8000);
    EXPECT_DOUBLE_EQ(r.position_to_time(16000), 0.5);
    EXPECT_DOUBLE_EQ(r.duration(), 0.5);
    EXPECT_EQ(r.bit_rate(), 256000);

    Layout mono;
    write_file(host("m.wav"), wav(mono, ramp16(100)));
    FileReaderWAV m(u"\\Temp\\m.wav");
    EXPECT_EQ(m.time_to_position(1.5), 24000);
}

TEST_F(WavFiles, ReaderOfAMissingOrBrokenFileIsInvalid) {
    FileReaderWAV missing(u"\\Temp\\nothing.wav");
    EXPECT_FALSE(missing.is_valid());
    EXPECT_TRUE(missing.at_end());
    EXPECT_EQ(missing.get_data(100).length(), 0);

    write_file(host("b.wav"), Bytes{'R', 'I', 'F', 'F', 1, 2});
    FileReaderWAV broken(u"\\Temp\\b.wav");
    EXPECT_FALSE(broken.is_valid());
}

}  // namespace
}  // namespace audio
