// Appending as the application does it: open_reader tells the codec, format
// and bit rate of the file, that reader is deleted, and create_writer gets
// the codec name and the reported bit rate with the append flag. Files of
// our own writers, of lame and of ffmpeg; what results must stay one stream for the
// standard tools, or be left untouched when the append is refused.
#include "audio/codec_registry.h"
#include "audio/mp3_writer.h"
#include "audio/recorder_pcm.h"
#include "tests/audio/mp3enc_test_support.h"
#include "tests/audio/pcm_source.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace audio {
namespace {

using mp3test::Pcm;
using Bytes = std::vector<uint8_t>;

using Source = audio_fixtures::PcmSource;

double ffprobe_duration(const std::filesystem::path& p) {
    std::string out;
    mp3test::run({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", p.string()}, &out);
    return std::atof(out.c_str());
}

// mp3val's lines that report something, but the missing tag.
std::string mp3val_problems(const std::filesystem::path& p) {
    std::string out, line, bad;
    mp3test::run({"mp3val", p.string()}, &out);
    std::istringstream in(out);
    while (std::getline(in, line))
        if ((line.find("WARNING") != std::string::npos || line.find("ERROR") != std::string::npos) &&
            line.find("No supported tags") == std::string::npos)
            bad += line + "\n";
    return bad;
}

// The check sum of an encoder's extension to an "Info" summary, computed
// here from the frame as players check it: true when the frame has none.
bool summary_sum_holds(const Bytes& s) {
    const size_t frame = size_t(mp3test::frame_length(s.data()));
    const std::string head(s.begin(), s.begin() + long(std::min(frame, s.size())));
    const size_t t = head.find("Info");
    if (t == std::string::npos || t + 8 > frame) return true;
    const uint32_t flags = uint32_t(s[t + 4]) << 24 | uint32_t(s[t + 5]) << 16 | uint32_t(s[t + 6]) << 8 | s[t + 7];
    const size_t crc_at =
        t + 8 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) + ((flags & 8) ? 4 : 0) + 34;
    if (crc_at + 2 > frame) return true;
    uint16_t crc = 0;
    for (size_t i = 0; i < crc_at; ++i) {
        crc ^= s[i];
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc == (s[crc_at] << 8 | s[crc_at + 1]);
}

class AppendRoad : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"mp3val", "ffmpeg", "ffprobe", "lame", "sox"})
            if (!mp3test::have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
        std::filesystem::create_directories(dev.host("Temp"));
    }

    static constexpr char16_t kPath[] = u"\\Temp\\note";
    std::filesystem::path host() { return dev.host("Temp/note"); }

    // A recording of pcm through create_writer, as the recorder makes it.
    void record(const std::u16string& codec, const Pcm& pcm, int32_t rate, int32_t bit_rate) {
        auto w = create_writer(kPath, codec, 1, 16, rate, bit_rate, false);
        ASSERT_NE(w, nullptr);
        Source src;
        connect(&src, w->consumer());
        src.push_pcm(pcm, rate, 1);
        connect(&src, nullptr);
    }

    struct Appended {
        std::u16string codec;
        int32_t reported_bit_rate = 0;
        bool valid_before = false, valid_after = false;
        std::string error;  // why an MP3 writer refused
    };
    // The application's append: learn the file, let go of it, write on.
    Appended append(const Pcm& pcm) {
        Appended a;
        int32_t channels = 0, bits = 0, rate = 0;
        {
            auto r = open_reader(kPath);
            EXPECT_NE(r, nullptr);
            if (!r) return a;
            a.codec = r->codec_name();
            channels = r->info()->channels();
            bits = r->info()->bits();
            rate = r->info()->sample_rate();
            a.reported_bit_rate = r->info()->bit_rate();
        }
        auto w = create_writer(kPath, a.codec, channels, bits, rate, a.reported_bit_rate, true);
        EXPECT_NE(w, nullptr);
        if (!w) return a;
        a.valid_before = w->status()->is_valid();
        Source src;
        connect(&src, w->consumer());
        src.push_pcm(pcm, rate, channels);
        a.valid_after = w->status()->is_valid();
        if (auto* mp3 = dynamic_cast<FileWriterMP3*>(w->status())) {
            const std::u16string e = mp3->error();
            a.error.assign(e.begin(), e.end());
        }
        connect(&src, nullptr);
        return a;
    }

    testing_support::TempDevice dev;
};

// --- MP3 ----------------------------------------------------------------------

struct Mp3Case {
    const char* name;
    // How the file is made: "lame OPTIONS" or "ffmpeg OPTIONS" from a WAV
    // file, or null for a recording of our own.
    const char* maker;
    int32_t rate;
    int32_t kbps;
    const char* title = nullptr;  // of the file's ID3v1 tag, when lame wrote one
    int32_t channels = 1;
};

class Mp3AppendRoad : public AppendRoad, public ::testing::WithParamInterface<Mp3Case> {};

TEST_P(Mp3AppendRoad, AppendedAudioContinuesTheStream) {
    const Mp3Case& c = GetParam();
    const Pcm first = mp3test::sine(c.rate, 1, 1.3, 330, 0.4);
    if (c.maker) {
        const auto wav = dev.host("Temp/src.wav");
        ASSERT_EQ(mp3test::run({"sox", "-n", "-r", std::to_string(c.rate), "-c", std::to_string(c.channels), "-b", "16",
                                wav.string(), "synth", "1.3", "sine", "330", "vol", "0.4"}),
                  0);
        const std::string maker = c.maker;
        std::vector<std::string> command;
        if (maker.rfind("lame ", 0) == 0) {
            command = {"lame", "--quiet"};
            for (const auto& w : testing_support::words(maker.substr(5))) command.push_back(w);
            command.insert(command.end(), {wav.string(), host().string()});
        } else {
            command = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav.string()};
            for (const auto& w : testing_support::words(maker.substr(7))) command.push_back(w);
            command.insert(command.end(), {"-f", "mp3", host().string()});
        }
        ASSERT_EQ(mp3test::run(command), 0) << maker;
    } else {
        record(kCodecMP3, first, c.rate, c.kbps * 1000);
    }
    const Bytes before = testing_support::read_bytes(host());
    const double before_seconds = ffprobe_duration(host());
    ASSERT_GT(before_seconds, 1.2);
    const bool sum_held = summary_sum_holds(before);

    // From 64 kbit/s on, long enough that the file writer writes a full
    // buffer before the rest.
    const Appended a = append(mp3test::sine(c.rate, c.channels, 2.5, 550, 0.4));
    EXPECT_EQ(a.codec, std::u16string(kCodecMP3));
    // The reader reports bit/s, which the writer expects.
    EXPECT_EQ(a.reported_bit_rate, c.kbps * 1000);
    EXPECT_TRUE(a.valid_before && a.valid_after);

    const Bytes after = testing_support::read_bytes(host());
    ASSERT_GT(after.size(), before.size());
    // Only the counts of an encoder's summary in the first frame may change,
    // and a tag stays last.
    const size_t tag = c.title ? 128 : 0;
    const size_t first_frame = size_t(mp3test::frame_length(before.data()));
    const size_t old_end = before.size() - tag;
    EXPECT_TRUE(std::equal(before.begin() + long(first_frame), before.begin() + long(old_end),
                           after.begin() + long(first_frame)));
    EXPECT_TRUE(std::equal(before.begin() + long(old_end), before.end(), after.end() - long(tag)));
    const Bytes added(after.begin() + long(old_end), after.end() - long(tag));
    const auto added_frames = mp3test::frames_of(added);
    ASSERT_FALSE(added_frames.empty());
    EXPECT_EQ(added_frames.front().offset, 0u);

    EXPECT_EQ(mp3val_problems(host()), "");
    // A check sum that held still holds; one that did not is left alone.
    EXPECT_EQ(summary_sum_holds(after), sum_held);
    std::string out;
    EXPECT_EQ(mp3test::run({"ffmpeg", "-nostdin", "-v", "error", "-i", host().string(), "-f", "null", "-"}, &out), 0);
    EXPECT_EQ(out, "");
    const int32_t samples_per_frame = c.rate > 24000 ? 1152 : 576;
    EXPECT_NEAR(ffprobe_duration(host()),
                before_seconds + double(added_frames.size() * size_t(samples_per_frame)) / c.rate, 0.03);
    // libmad is fed the frames only, as a player that knows tags does.
    const auto d = mp3test::decode_with_libmad(Bytes(after.begin(), after.end() - long(tag)));
    EXPECT_EQ(d.errors, 0);
    EXPECT_EQ(size_t(d.frames), mp3test::frames_of(after).size());
    // Our own reader plays on into the appended part.
    auto r = open_reader(kPath);
    ASSERT_NE(r, nullptr);
    // The audio frames' length: tags and an encoder's summary frame are no
    // audio (ffprobe counts a tag of a file without summary in).
    const Bytes frames_only(after.begin(), after.end() - long(tag));
    const std::string head(after.begin(), after.begin() + long(first_frame));
    const bool summary = head.find("Info") != std::string::npos || head.find("Xing") != std::string::npos;
    const size_t audio_frames = mp3test::frames_of(frames_only).size() - (summary ? 1 : 0);
    EXPECT_NEAR(r->info()->duration(), double(audio_frames * size_t(samples_per_frame)) / c.rate, 0.005);
    const std::string title = c.title ? c.title : "note";
    EXPECT_EQ(r->title(), std::u16string(title.begin(), title.end()));
}

const Mp3Case kMp3Cases[] = {
    {"Own22050At32", nullptr, 22050, 32},
    {"Own44100At64", nullptr, 44100, 64},
    {"Own44100At96", nullptr, 44100, 96},
    // lame puts no summary into frames as short as 104 bytes...
    {"Lame22050At32", "lame -b 32 -m m", 22050, 32},
    // ...and an "Info" summary with its own check sum into longer ones.
    {"Lame22050At64", "lame -b 64 -m m", 22050, 64},
    {"Lame22050At96", "lame -b 96 -m m", 22050, 96},
    {"Lame44100At64", "lame -b 64 -m m", 44100, 64},
    {"Lame44100At96", "lame -b 96 -m m", 44100, 96},
    {"Lame44100At96WithoutSummary", "lame -b 96 -m m -t", 44100, 96},
    {"Lame44100At64WithCheckWords", "lame -b 64 -m m -p", 44100, 64},
    // ffmpeg's summary carries a check sum that does not hold; its counts
    // are kept up to date all the same.
    {"Ffmpeg44100At64", "ffmpeg -c:a libmp3lame -b:a 64k -id3v2_version 0", 44100, 64},
    // The new frames go before an ID3v1 tag, which keeps the title.
    {"Lame22050At32Tagged", "lame -b 32 -m m --tt Memo --id3v1-only", 22050, 32, "Memo"},
    {"Lame44100At64TaggedWithSummary", "lame -b 64 -m m --tt Memo --id3v1-only", 44100, 64, "Memo"},
    // Joint stereo: the summary sits after 32 bytes of side information.
    {"Lame44100At128Stereo", "lame -b 128", 44100, 128, nullptr, 2},
};

INSTANTIATE_TEST_SUITE_P(Files, Mp3AppendRoad, ::testing::ValuesIn(kMp3Cases),
                         [](const auto& row) { return std::string(row.param.name); });

// Appends that cannot continue the stream leave the file as it was.
TEST_F(AppendRoad, RefusedMp3AppendLeavesTheFileUntouched) {
    struct Case {
        const char* name;
        const char* lame;
        int32_t rate;
        const char* reason;
    } cases[] = {
        // Short enough that the reader reports its first frame's table rate.
        {"VariableRate", "-V 4 -m m", 44100, "variable bit rate"},
        {"VariableRateLowRate", "-V 2 -m m", 22050, "variable bit rate"},
        // At 32 kbit/s our encoder would halve the rate.
        {"ConstantRateTheEncoderWouldResample", "-b 32 -m m --resample 44.1", 44100,
         "the encoder makes 22050 Hz frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto wav = dev.host("Temp/src.wav");
        ASSERT_EQ(mp3test::run({"sox", "-n", "-r", std::to_string(c.rate), "-c", "1", "-b", "16", wav.string(), "synth",
                                "1.5", "sine", "330", "vol", "0.4"}),
                  0);
        std::vector<std::string> lame{"lame", "--quiet"};
        for (const auto& w : testing_support::words(c.lame)) lame.push_back(w);
        lame.insert(lame.end(), {wav.string(), host().string()});
        ASSERT_EQ(mp3test::run(lame), 0);
        const Bytes before = testing_support::read_bytes(host());
        const Appended a = append(mp3test::sine(c.rate, 1, 0.7, 550, 0.4));
        EXPECT_EQ(a.codec, std::u16string(kCodecMP3));
        EXPECT_FALSE(a.valid_before);
        EXPECT_FALSE(a.valid_after);
        EXPECT_NE(a.error.find(c.reason), std::string::npos) << a.error;
        EXPECT_EQ(testing_support::read_bytes(host()), before);
    }
}

// A recording whose last frame was cut short (stopped by a full card, or
// killed in a write): the append goes over that piece of a frame, so the
// file stays whole frames, also before a tag.
TEST_F(AppendRoad, AppendReplacesAFrameCutShortAtTheEnd) {
    struct Case {
        const char* name;
        size_t kept;  // bytes of the last frame left
        bool tagged;
    } cases[] = {
        {"WholeFramesOnly", 0, false}, {"OneByte", 1, false},     {"PartOfTheHeader", 3, false},
        {"TheHeader", 4, false},       {"HalfAFrame", 50, false}, {"HalfAFrameBeforeATag", 50, true},
    };
    record(kCodecMP3, mp3test::sine(22050, 1, 1.3, 330, 0.4), 22050, 32000);
    const Bytes recorded = testing_support::read_bytes(host());
    const auto frames = mp3test::frames_of(recorded);
    ASSERT_GT(frames.size(), 2u);
    const size_t last = frames.back().offset;
    Bytes tag(128, 0);
    std::memcpy(tag.data(), "TAGMemo", 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file(recorded.begin(), recorded.begin() + long(last + c.kept));
        if (c.tagged) file.insert(file.end(), tag.begin(), tag.end());
        mp3test::write_file(host(), file.data(), file.size());
        const Appended a = append(mp3test::sine(22050, 1, 2.5, 550, 0.4));
        EXPECT_TRUE(a.valid_before && a.valid_after);
        Bytes after = testing_support::read_bytes(host());
        if (c.tagged) {
            ASSERT_GT(after.size(), tag.size());
            EXPECT_TRUE(std::equal(tag.begin(), tag.end(), after.end() - 128));
            after.resize(after.size() - 128);
        }
        EXPECT_TRUE(std::equal(recorded.begin(), recorded.begin() + long(last), after.begin()));
        const auto now = mp3test::frames_of(after);
        ASSERT_FALSE(now.empty());
        EXPECT_EQ(now.back().offset + size_t(now.back().length), after.size());
        EXPECT_GT(now.size(), frames.size() + 30);
        EXPECT_EQ(mp3val_problems(host()), "");
        std::string out;
        EXPECT_EQ(mp3test::run({"ffmpeg", "-nostdin", "-v", "error", "-i", host().string(), "-f", "null", "-"}, &out),
                  0);
        EXPECT_EQ(out, "");
        EXPECT_EQ(mp3test::decode_with_libmad(after).errors, 0);
    }
}

// --- WAV ----------------------------------------------------------------------

struct WavCase {
    const char* name;
    const char16_t* codec;
    int32_t rate;
    double tolerance;  // seconds: the last partial block of each part
};

class WavAppendRoad : public AppendRoad, public ::testing::WithParamInterface<WavCase> {};

TEST_P(WavAppendRoad, AppendedAudioContinuesTheStream) {
    const WavCase& c = GetParam();
    record(c.codec, mp3test::sine(c.rate, 1, 1.3, 330, 0.4), c.rate, 0);
    const double before_seconds = ffprobe_duration(host());
    ASSERT_NEAR(before_seconds, 1.3, c.tolerance);
    const Appended a = append(mp3test::sine(c.rate, 1, 0.7, 550, 0.4));
    EXPECT_EQ(a.codec, std::u16string(c.codec));
    EXPECT_TRUE(a.valid_before && a.valid_after);
    std::string out;
    EXPECT_EQ(mp3test::run({"ffmpeg", "-nostdin", "-v", "error", "-i", host().string(), "-f", "null", "-"}, &out), 0);
    EXPECT_EQ(out, "");
    EXPECT_NEAR(ffprobe_duration(host()), before_seconds + 0.7, c.tolerance);
    auto r = open_reader(kPath);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->codec_name(), std::u16string(c.codec));
    EXPECT_NEAR(r->info()->duration(), 2.0, 2 * c.tolerance);
}

const WavCase kWavCases[] = {
    {"PCM", kCodecPCM, 22050, 0.001},
    {"ADPCM", kCodecADPCM, 11025, 0.05},
    {"GSM", kCodecGSM, 8000, 0.021},
};

INSTANTIATE_TEST_SUITE_P(Files, WavAppendRoad, ::testing::ValuesIn(kWavCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace audio
