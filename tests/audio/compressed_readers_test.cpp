// The readers of compressed files, Musepack and Vorbis, against files their
// own encoders make and the samples a reference decoder makes of them.
#include "audio/mpc_reader.h"
#include "audio/vorbis_reader.h"

#include "tests/audio/decode_fixtures.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <climits>

namespace audio {
namespace {

using namespace wav_fixtures;
using namespace decode_fixtures;

struct Format {
    int rate, channels;
    double seconds;
};

struct CompressedCodec {
    const char* name;
    const char16_t* codec;
    const char* extension;
    // The registry's row for the codec, to open a file as nothing else.
    std::unique_ptr<AudioFileReader> (*open)(const std::u16string& path);
    // The encoder's command line from a WAV file to the output.
    std::string (*encode)(const std::string& wav, const std::string& out);
    // The reference decoder's samples of a file (scratch: a file it may use).
    Bytes (*reference)(const std::filesystem::path& file, const std::filesystem::path& scratch);
    // Largest sample difference from the reference decoder.
    int max_difference;
    // Bytes per channel by which the reference's length may differ from
    // the stream's own (ffmpeg trims the last Vorbis page its own way).
    double reference_length_slack;
    // Least signal-to-difference ratio against ffmpeg, and the samples
    // by which ffmpeg's output may lag (it plays Musepack's start-up too).
    double min_snr_db;
    size_t ffmpeg_lag;
    int32_t frames_per_pull;
    // Whether position() counts what was decoded rather than handed out.
    bool position_counts_decoded;
    Format formats[3];
};

void PrintTo(const CompressedCodec& codec, std::ostream* os) {
    *os << codec.name;
}

std::string mpcenc(const std::string& wav, const std::string& out) {
    return "mpcenc --silent --overwrite " + wav + " " + out;
}
std::string oggenc(const std::string& wav, const std::string& out) {
    return "oggenc -Q -q 4 -o " + out + " " + wav;
}

// What the library's own command-line decoder makes of the file.
Bytes mpcdec(const std::filesystem::path& file, const std::filesystem::path& scratch) {
    if (!sh("mpcdec " + quoted(file) + " " + quoted(scratch))) return {};
    return sox_raw(scratch);
}
Bytes ffmpeg(const std::filesystem::path& file, const std::filesystem::path&) {
    return ffmpeg_s16(file);
}

const CompressedCodec kCodecs[] = {
    {"Mpc",
     kCodecMPC,
     "mpc",
     open_mpc_reader,
     mpcenc,
     mpcdec,
     1,
     0.0,
     50.0,
     3000,
     1000,
     true,
     {{44100, 2, 1.3}, {48000, 1, 0.7}, {32000, 2, 0.6}}},
    // Tremor is integer and ffmpeg float: the same samples within rounding.
    {"Vorbis",
     kCodecVorbis,
     "ogg",
     open_vorbis_reader,
     oggenc,
     ffmpeg,
     8,
     2048.0,
     60.0,
     0,
     16384,
     false,
     {{44100, 2, 1.2}, {16000, 1, 0.8}, {48000, 2, 0.5}}},
};

class CompressedReaders : public ::testing::TestWithParam<CompressedCodec> {
protected:
    void SetUp() override { std::filesystem::create_directories(dev.host("Temp")); }
    std::filesystem::path host(const std::string& name) { return dev.host("Temp/" + name); }
    static std::u16string device(const std::string& name) {
        return u"\\Temp\\" + std::u16string(name.begin(), name.end());
    }
    std::string file(const std::string& stem) { return stem + "." + GetParam().extension; }
    bool encode(const std::string& name, int rate, int channels, double seconds) {
        return make_tone(host("src.wav"), rate, channels, seconds) &&
               sh(GetParam().encode(quoted(host("src.wav")), quoted(host(name))));
    }
    Bytes reference(const std::string& name) { return GetParam().reference(host(name), host("dec.wav")); }
    testing_support::TempDevice dev;
};

TEST_P(CompressedReaders, DecodesLikeTheReferenceDecoderAndFfmpeg) {
    const CompressedCodec& codec = GetParam();
    for (const Format& f : codec.formats) {
        const std::string name = file(std::to_string(f.rate) + "-" + std::to_string(f.channels));
        SCOPED_TRACE(name);
        ASSERT_TRUE(encode(name, f.rate, f.channels, f.seconds));
        auto r = open_reader(device(name));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->codec_name(), codec.codec);
        EXPECT_EQ(r->info()->channels(), f.channels);
        EXPECT_EQ(r->info()->sample_rate(), f.rate);
        EXPECT_GT(r->info()->bit_rate(), 0);
        // The stream's own length is what the input had.
        const int32_t total = r->info()->size();
        EXPECT_EQ(total, int32_t(std::lround(f.seconds * f.rate)));
        EXPECT_NEAR(r->info()->duration(), f.seconds, 0.001);
        const size_t bytes = size_t(total) * 2 * f.channels;
        const Bytes ours = pull_all(*r->producer(), codec.frames_per_pull);
        EXPECT_EQ(ours.size(), bytes);
        EXPECT_TRUE(r->info()->at_end());
        EXPECT_EQ(r->info()->position(), total);

        const Bytes ref = reference(name);
        ASSERT_GT(ref.size(), 0u);
        EXPECT_NEAR(double(ref.size()), double(bytes), codec.reference_length_slack * f.channels);
        EXPECT_LE(max_difference(ref, ours), codec.max_difference);

        const Bytes ff = ffmpeg_s16(host(name));
        const size_t lag = best_shift(ours, ff, codec.ffmpeg_lag * size_t(f.channels), 4000);
        EXPECT_GT(snr_db(ff, ours, lag, 0), codec.min_snr_db);
    }
}

// A pull hands out what was asked of one decode, and no more than the rest
// of it; seeks clamp to the stream and play on from where they land.
TEST_P(CompressedReaders, SlicesOfADecodeAndSeeksThatClamp) {
    const CompressedCodec& codec = GetParam();
    const std::string name = file("s");
    ASSERT_TRUE(encode(name, 44100, 2, 2.0));
    auto r = codec.open(device(name));
    AudioSourceInfo& info = *r->info();
    Producer& producer = *r->producer();
    ASSERT_TRUE(info.is_valid());
    EXPECT_EQ(info.time_to_position(1.5), 66150);
    EXPECT_DOUBLE_EQ(info.position_to_time(44100), 1.0);

    const AudioBuffer a = producer.get_data(100);
    EXPECT_EQ(a.length(), 400);
    const int32_t after_first = info.position();
    if (codec.position_counts_decoded) {
        EXPECT_GT(after_first, 100);
        EXPECT_LE(after_first, 1152);
    } else {
        EXPECT_EQ(after_first, 100);
    }
    const AudioBuffer b = producer.get_data(20000);
    EXPECT_GT(b.length(), 0);
    EXPECT_LE(b.length(), FileReaderVorbis::kMaxFramesPerPull * 4);
    EXPECT_EQ(b.format.channels, 2);
    EXPECT_EQ(b.format.bits, 16);
    EXPECT_EQ(info.position(), 100 + b.length() / 4);
    if (codec.position_counts_decoded) {
        EXPECT_EQ(info.position(), after_first);
    }

    const Bytes ref = reference(name);
    struct Case {
        int32_t to, lands;
    } cases[] = {{66150, 66150},      {22050, 22050},      {-20, 0}, {-5, 0}, {INT32_MIN, 0},
                 {10'000'000, 88200}, {50'000'000, 88200}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        r->prepare_seek();
        info.seek(c.to);
        EXPECT_EQ(info.position(), c.lands);
        const Bytes rest = pull_all(producer);
        ASSERT_EQ(rest.size(), size_t(88200 - c.lands) * 4);
        EXPECT_LE(max_difference(ref, rest, size_t(c.lands) * 2, 0), codec.max_difference);
        EXPECT_GT(snr_db(ref, rest, size_t(c.lands) * 2, 0), codec.min_snr_db);
        EXPECT_TRUE(info.at_end());
    }
}

// A damaged file is refused, or it plays no more than there is, the same
// samples as the whole file up to the damage, and then ends.
TEST_P(CompressedReaders, OtherFilesAreRefusedAndDamageEndsEarly) {
    const CompressedCodec& codec = GetParam();
    for (const std::string text : {"MPCKnot real", "OggS not real", "not ogg"}) {
        SCOPED_TRACE(text);
        write_file(host("text.bin"), Bytes(text.begin(), text.end()));
        auto r = codec.open(device("text.bin"));
        EXPECT_FALSE(r->info()->is_valid());
        EXPECT_EQ(r->info()->channels(), 0);
    }
    EXPECT_FALSE(codec.open(device(file("missing")))->info()->is_valid());

    const std::string name = file("t");
    ASSERT_TRUE(encode(name, 44100, 2, 2.0));
    const Bytes whole = read_bytes(host(name));
    auto full_reader = open_reader(device(name));
    ASSERT_TRUE(full_reader);
    const Bytes full = pull_all(*full_reader->producer());
    ASSERT_EQ(full.size(), 88200u * 4);
    // Bytes of audio one decode may make beyond the byte that ends it.
    const size_t one_decode = FileReaderVorbis::kMaxFramesPerPull * 4;

    struct Damage {
        const char* what;
        size_t keep;   // bytes of the file kept; the rest is cut off
        size_t from;   // first damaged byte
        bool scatter;  // every seventh byte from there on, not 200 bytes
    };
    const size_t n = whole.size();
    const Damage damages[] = {
        {"cut to 10 bytes", 10, 10, false},
        {"cut to a third", n / 3, n / 3, false},
        {"cut to two thirds", n * 2 / 3, n * 2 / 3, false},
        {"last 5 bytes cut", n - 5, n - 5, false},
        {"noise from byte 200", n, 200, true},
        {"noise in the middle", n, n / 2, false},
        {"noise at three quarters", n, n * 3 / 4, false},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        Bytes damaged(whole.begin(), whole.begin() + long(d.keep));
        uint32_t x = 3;
        for (size_t i = d.from; i < damaged.size() && (d.scatter || i < d.from + 200); i += d.scatter ? 7 : 1)
            damaged[i] = d.scatter ? uint8_t((x = x * 1103515245 + 12345) >> 16) : uint8_t(damaged[i] ^ 0x5A);
        write_file(host(file("damaged")), damaged);
        auto r = open_reader(device(file("damaged")));
        const bool refused = !r || r->codec_name() != codec.codec;
        // Ten bytes hold no stream to play.
        if (d.keep == 10) {
            EXPECT_TRUE(refused);
        }
        if (refused) continue;
        const Bytes played = pull_all(*r->producer());
        EXPECT_EQ(r->producer()->get_data(1000).length(), 0) << "a stream that ended stays ended";
        // The audio before the damage, in proportion to the bytes before it.
        const size_t intact = full.size() * d.from / n;
        EXPECT_LE(played.size(), d.keep < n ? intact + one_decode : full.size());
        if (d.keep < n) {
            EXPECT_LT(played.size(), full.size());
        }
        const size_t same = std::min(played.size(), intact > one_decode ? intact - one_decode : 0);
        EXPECT_EQ(max_difference(full, Bytes(played.begin(), played.begin() + long(same))), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, CompressedReaders, ::testing::ValuesIn(kCodecs),
                         [](const ::testing::TestParamInfo<CompressedCodec>& row) { return row.param.name; });

}  // namespace
}  // namespace audio
