// MP3 recordings as the recorder makes them: PCM pushed in 200 ms buffers
// through the "mp3" writer of the codec registry into a file on the device,
// then checked by standard tools and decoders; appends, refused appends, and
// a card that fills up.
#include "audio/mp3_writer.h"
#include "audio/codec_registry.h"
#include "audio/recorder_pcm.h"
#include "foundation/log.h"
#include "foundation/registry.h"
#include "tests/audio/mp3enc_test_support.h"
#include "tests/audio/pcm_source.h"
#include "tests/support/device_log.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace audio {
namespace {

using mp3test::Pcm;
using Bytes = std::vector<uint8_t>;

using Source = audio_fixtures::PcmSource;

// What the encoder hands on: one entry per pushed buffer.
class Capture : public LockedConsumer {
public:
    void on_data(const AudioBuffer& b) override {
        sizes.push_back(b.length());
        bytes.insert(bytes.end(), b.bytes(), b.bytes() + b.length());
    }
    std::vector<int32_t> sizes;
    Bytes bytes;
};

std::string narrow(const std::u16string& s) {
    return std::string(s.begin(), s.end());
}

class Mp3Writer : public ::testing::Test {
protected:
    explicit Mp3Writer(const ce::DeviceProfile& profile = ce::default_device_profile()) : dev(profile) {}
    void SetUp() override { std::filesystem::create_directories(dev.host("Temp")); }

    struct Outcome {
        bool valid_before_push = false;
        bool valid_at_end = false;
        int32_t start_size = 0;
        std::string error;
    };
    // Records pcm into the device path through create_writer, as the
    // document does: push, then delete the writer after the last buffer.
    // bit_rate in bit/s, as the reader of an appended file reports it.
    Outcome record(const std::u16string& path, const Pcm& pcm, int32_t rate, int32_t channels, int32_t bit_rate,
                   bool append = false) {
        Outcome o;
        auto w = create_writer(path, kCodecMP3, channels, 16, rate, bit_rate, append);
        EXPECT_NE(w, nullptr);
        if (!w) return o;
        o.valid_before_push = w->status()->is_valid();
        o.start_size = w->status()->data_size();
        Source src;
        connect(&src, w->consumer());
        src.push_pcm(pcm, rate, channels);
        o.valid_at_end = w->status()->is_valid();
        if (auto* mp3 = dynamic_cast<FileWriterMP3*>(w->status())) o.error = narrow(mp3->error());
        connect(&src, nullptr);
        w.reset();
        return o;
    }
    std::filesystem::path host_of(const std::u16string& device_path) {
        std::string rel;
        for (char16_t c : device_path.substr(1)) rel += c == u'\\' ? '/' : char(c);
        return dev.host(rel);
    }

    testing_support::TempDevice dev;
};

// --- how input becomes frames ----------------------------------------------

struct Framing {
    const char* name;
    int32_t rate;
    int32_t kbps;
    std::vector<int32_t> buffers;  // bytes of 16-bit mono
    std::vector<int32_t> frames;   // frames encoded by each buffer
    int32_t waiting;               // bytes left waiting at the end
};

class Mp3EncoderFraming : public ::testing::TestWithParam<Framing> {};

TEST_P(Mp3EncoderFraming, WholeFramesOnlyAndTheRestWaits) {
    const Framing& c = GetParam();
    EncoderMP3 enc(c.kbps * 1000);
    Capture sink;
    connect(&enc, &sink);
    Source src;
    connect(&src, &enc);
    const Bytes silence(size_t(100000), 0);
    for (size_t i = 0; i < c.buffers.size(); ++i) {
        const size_t before = sink.sizes.size();
        src.push(silence.data(), c.buffers[i], AudioFormat{1, 16, c.rate});
        EXPECT_EQ(int32_t(sink.sizes.size() - before), c.frames[i]) << c.name << " buffer " << i;
    }
    EXPECT_EQ(enc.waiting_bytes(), c.waiting) << c.name;
    connect(&src, nullptr);
    connect(&enc, nullptr);
}

const Framing kFramings[] = {
    // 200 ms at 22050 Hz: 7 frames of 576 samples and 756 bytes kept, then 8.
    {"Buffers200ms", 22050, 32, {8820, 8820}, {7, 8}, 360},
    // 1000 + 100 wait; the third buffer completes one frame from 52 bytes.
    {"SmallBuffers", 22050, 32, {1000, 100, 100}, {0, 0, 1}, 48},
    // A frame completed exactly by the end of a buffer waits for the next.
    {"ExactFrameWaits", 44100, 64, {2304, 1}, {0, 1}, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, Mp3EncoderFraming, ::testing::ValuesIn(kFramings),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Mp3EncoderFormats, BuffersWithoutUsableSamplesAreIgnored) {
    EncoderMP3 enc(64000);
    Capture sink;
    connect(&enc, &sink);
    Source src;
    connect(&src, &enc);
    const Bytes data(size_t(50000), 0);
    const AudioFormat ignored[] = {{0, 16, 44100}, {3, 16, 44100}, {1, 0, 44100},
                                   {1, 16, 0},     {1, 24, 44100}, {2, 32, 44100}};
    for (const AudioFormat& f : ignored) src.push(data.data(), 40000, f);
    EXPECT_TRUE(sink.sizes.empty());
    EXPECT_EQ(enc.waiting_bytes(), 0);
    src.push(data.data(), 0, AudioFormat{1, 16, 44100});
    EXPECT_EQ(enc.waiting_bytes(), 0);
    connect(&src, nullptr);
    connect(&enc, nullptr);
}

// A change of channels or rate ends the stream so far (its tail pushed as
// one buffer) and starts a new one; 8-bit input is widened.
TEST(Mp3EncoderFormats, FormatChangeFlushesTheOldStream) {
    EncoderMP3 enc(64000);
    Capture sink;
    connect(&enc, &sink);
    Source src;
    connect(&src, &enc);
    const Pcm tone = mp3test::sine(44100, 1, 1.0, 440, 0.5);
    src.push_pcm(tone, 44100, 1);
    const size_t mono_bytes = sink.bytes.size();
    const size_t mono_pushes = sink.sizes.size();
    Bytes eight(size_t(22050 * 2), 128);
    src.push(eight.data(), int32_t(eight.size()), AudioFormat{2, 8, 22050});
    // One push with the mono tail, then frames of the new stream.
    ASSERT_GT(sink.sizes.size(), mono_pushes);
    const Bytes first(sink.bytes.begin(), sink.bytes.begin() + long(mono_bytes + size_t(sink.sizes[mono_pushes])));
    const auto frames = mp3test::frames_of(first);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().offset + size_t(frames.back().length), first.size());
    for (const auto& h : frames) EXPECT_EQ(h.mode, 3);
    // The new stream: joint stereo at 22050 Hz (MPEG-2), from its first byte.
    const Bytes rest(sink.bytes.begin() + long(first.size()), sink.bytes.end());
    const auto stereo = mp3test::frames_of(rest);
    ASSERT_FALSE(stereo.empty());
    EXPECT_EQ(stereo.front().offset, 0u);
    for (const auto& h : stereo) {
        EXPECT_EQ(h.mode, 1);
        EXPECT_EQ(h.version, 0);
        EXPECT_EQ(h.samplerate_index, 0);
    }
    connect(&src, nullptr);
    connect(&enc, nullptr);
}

// 8-bit samples m are coded as the 16-bit samples (m - 128) * 256, and the
// two channels of interleaved input stay in their places.
TEST(Mp3EncoderFormats, EightBitInputIsWidenedAndChannelsKeepTheirPlace) {
    // The whole stream, tail included: the encoder goes before its sink.
    auto encode = [](const Bytes& data, AudioFormat f) {
        Capture sink;
        {
            EncoderMP3 enc(64000);
            connect(&enc, &sink);
            Source src;
            connect(&src, &enc);
            src.push(data.data(), int32_t(data.size()), f);
            connect(&src, nullptr);
        }
        return sink.bytes;
    };
    for (int32_t channels : {1, 2}) {
        const size_t frames = 22050;
        Bytes eight(frames * size_t(channels));
        Pcm wide(eight.size());
        for (size_t i = 0; i < eight.size(); ++i) {
            // Left a loud tone, right (when there is one) a quiet one.
            const double amplitude = (i % size_t(channels)) == 0 ? 100.0 : 20.0;
            eight[i] = uint8_t(
                128 + std::lround(amplitude * std::sin(2 * M_PI * 440.0 * double(i / size_t(channels)) / 22050)));
            wide[i] = int16_t((eight[i] - 128) * 256);
        }
        Bytes wide_bytes(wide.size() * 2);
        std::memcpy(wide_bytes.data(), wide.data(), wide_bytes.size());
        const Bytes from8 = encode(eight, AudioFormat{channels, 8, 22050});
        const Bytes from16 = encode(wide_bytes, AudioFormat{channels, 16, 22050});
        ASSERT_FALSE(from8.empty());
        EXPECT_EQ(from8, from16) << channels;
        if (channels == 2) {
            const auto d = mp3test::decode_with_libmad(from16);
            ASSERT_EQ(d.channels, 2);
            const Pcm left = mp3test::sine(22050, 1, 1.0, 440, 100.0 * 256 / 32767);
            const int lag = mp3test::best_lag(left, d.left, 900, 1300, 2000, 4000);
            EXPECT_NEAR(mp3test::gain_at(left, d.left, lag, 2000, 8000), 0.95, 0.06);
            EXPECT_NEAR(mp3test::gain_at(left, d.right, lag, 2000, 8000), 0.19, 0.03);
        }
    }
}

// A whole frame's worth of samples that still waits when the recording
// stops is encoded before the encoder's tail: the last frame of sound is
// not lost. Here it is the only sound, after three silent frames.
TEST(Mp3EncoderFormats, WholeFrameWaitingAtTheStopIsEncoded) {
    struct Case {
        const char* name;
        int32_t rate, channels, kbps, frame;
    } cases[] = {
        {"Mpeg1Mono", 44100, 1, 64, 1152},
        {"Mpeg2Mono", 22050, 1, 32, 576},
        {"Mpeg1Stereo", 44100, 2, 128, 1152},
    };
    for (const Case& c : cases) {
        const size_t frame_samples = size_t(c.frame * c.channels);
        Pcm pcm(4 * frame_samples, 0);
        const Pcm tone = mp3test::sine(c.rate, c.channels, 1.0, 1000, 0.5);
        std::copy(tone.begin(), tone.begin() + long(frame_samples), pcm.begin() + long(3 * frame_samples));
        Capture sink;
        {
            EncoderMP3 enc(c.kbps * 1000);
            connect(&enc, &sink);
            Source src;
            connect(&src, &enc);
            src.push(reinterpret_cast<const uint8_t*>(pcm.data()), int32_t(pcm.size() * 2),
                     AudioFormat{c.channels, 16, c.rate});
            EXPECT_EQ(enc.waiting_bytes(), int32_t(frame_samples * 2)) << c.name;
            connect(&src, nullptr);
        }
        const auto d = mp3test::decode_with_libmad(sink.bytes);
        EXPECT_EQ(d.errors, 0) << c.name;
        int peak = 0;
        for (int16_t v : d.left) peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 8000) << c.name;
    }
}

// --- recordings through the writer pass the standard tools -----------------

struct Format {
    const char* name;
    int32_t rate;
    int32_t channels;
    int32_t kbps;
};

// Voiced bursts with a moving formant, loud and quiet: like a voice note.
Pcm speech_like(int32_t rate, int32_t channels, double seconds) {
    const size_t n = size_t(rate * seconds);
    Pcm pcm(n * size_t(channels));
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const double pitch = 110 + 25 * std::sin(2 * M_PI * 2.5 * t);
        phase += pitch / rate;
        const double frac = phase - std::floor(phase);
        const double syllable = std::max(0.0, std::sin(2 * M_PI * 3.5 * t));
        const double formant = 650 + 350 * std::sin(2 * M_PI * 0.9 * t);
        const double v = syllable * std::exp(-frac * 6) * std::sin(2 * M_PI * formant * frac / pitch);
        for (int32_t c = 0; c < channels; ++c) pcm[i * size_t(channels) + size_t(c)] = int16_t(std::lround(14000 * v));
    }
    return pcm;
}

struct Signal {
    const char* name;
    Pcm (*make)(int32_t rate, int32_t channels);
};
const Signal kSignals[] = {
    {"speech", [](int32_t r, int32_t ch) { return speech_like(r, ch, 2.0); }},
    {"tone-6dB", [](int32_t r, int32_t ch) { return mp3test::sine(r, ch, 2.0, 440, 0.5); }},
    {"tone-54dB", [](int32_t r, int32_t ch) { return mp3test::sine(r, ch, 2.0, 440, 0.002); }},
    {"noise", [](int32_t r, int32_t ch) { return mp3test::noise(r, ch, 2.0, 0.7); }},
};

// Lines of a tool's output that report a problem, except the allowed ones.
std::string problems(const std::string& output, const std::vector<std::string>& allowed) {
    std::istringstream in(output);
    std::string line, bad;
    while (std::getline(in, line)) {
        bool ok = true;
        for (const char* word : {"rror", "RROR", "arning", "ARNING", "Note:", "llegal", "kipped", "nvalid"})
            if (line.find(word) != std::string::npos) ok = false;
        for (const auto& a : allowed)
            if (line.find(a) != std::string::npos) ok = true;
        if (!ok) bad += line + "\n";
    }
    return bad;
}

// tag: bytes of a tag that ends the file, after the frames.
void expect_clean_stream(const std::filesystem::path& file, const std::string& what, size_t tag = 0) {
    std::string out;
    EXPECT_EQ(mp3test::run({"mp3val", file.string()}, &out), 0) << what;
    EXPECT_EQ(problems(out, {"No supported tags"}), "") << what;
    EXPECT_EQ(mp3test::run({"ffmpeg", "-nostdin", "-v", "error", "-i", file.string(), "-f", "null", "-"}, &out), 0)
        << what;
    EXPECT_EQ(out, "") << what;
    EXPECT_EQ(mp3test::run({"mpg123", "-t", file.string()}, &out), 0) << what;
    EXPECT_EQ(problems(out, {}), "") << what;
    Bytes s = testing_support::read_bytes(file);
    ASSERT_GE(s.size(), tag) << what;
    s.resize(s.size() - tag);
    const auto d = mp3test::decode_with_libmad(s);
    EXPECT_EQ(d.errors, 0) << what;
    const auto frames = mp3test::frames_of(s);
    ASSERT_FALSE(frames.empty()) << what;
    EXPECT_EQ(size_t(d.frames), frames.size()) << what;
    // Every byte belongs to a whole frame.
    EXPECT_EQ(frames.back().offset + size_t(frames.back().length), s.size()) << what;
}

class Mp3WriterFormats : public Mp3Writer, public ::testing::WithParamInterface<Format> {};

TEST_P(Mp3WriterFormats, EverySignalMakesAValidStream) {
    for (const char* tool : {"mp3val", "ffmpeg", "mpg123"})
        if (!mp3test::have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
    const Format& f = GetParam();
    for (const Signal& sig : kSignals) {
        const std::string what = std::string(f.name) + " " + sig.name;
        const Pcm pcm = sig.make(f.rate, f.channels);
        const std::u16string path = u"\\Temp\\rec.mp3";
        const Outcome o = record(path, pcm, f.rate, f.channels, f.kbps * 1000);
        EXPECT_TRUE(o.valid_before_push && o.valid_at_end) << what;
        expect_clean_stream(host_of(path), what);
        // Nothing of the input is lost: the decoded stream reaches past the
        // last input sample (1105 samples of delay).
        const auto d = mp3test::decode_with_libmad(testing_support::read_bytes(host_of(path)));
        EXPECT_EQ(d.rate, f.rate) << what;
        EXPECT_EQ(d.channels, f.channels) << what;
        EXPECT_GE(d.left.size(), pcm.size() / size_t(f.channels) + 1105) << what;
    }
}

const Format kFormats[] = {
    {"Mono22050At32", 22050, 1, 32},
    {"Mono44100At64", 44100, 1, 64},
    {"Mono44100At96", 44100, 1, 96},
    {"Stereo44100At128", 44100, 2, 128},
    // Tails beyond one 2500-byte area: three frames of 1045 bytes, four of 720.
    {"Stereo44100At320", 44100, 2, 320},
    {"Stereo16000At160", 16000, 2, 160},
};

INSTANTIATE_TEST_SUITE_P(Recordings, Mp3WriterFormats, ::testing::ValuesIn(kFormats),
                         [](const auto& row) { return std::string(row.param.name); });

// --- files ------------------------------------------------------------------

TEST_F(Mp3Writer, NewFileWithoutDataIsRemovedAnAppendedOneStays) {
    struct Case {
        bool existed;
        bool append;
        bool remains;
    } cases[] = {{false, false, false}, {true, true, true}, {true, false, false}};
    for (const Case& c : cases) {
        const auto host = dev.host("Temp/empty.mp3");
        if (c.existed) mp3test::write_file(host, "", 0);
        { auto w = create_writer(u"\\Temp\\empty.mp3", kCodecMP3, 1, 16, 44100, 64000, c.append); }
        EXPECT_EQ(std::filesystem::exists(host), c.remains) << c.existed << c.append;
        std::filesystem::remove(host);
    }
}

TEST_F(Mp3Writer, RecordingShorterThanAFrameStillEndsInWholeFrames) {
    const Pcm blip = mp3test::sine(22050, 1, 0.01, 440, 0.5);
    record(u"\\Temp\\short.mp3", blip, 22050, 1, 32000);
    const Bytes s = testing_support::read_bytes(dev.host("Temp/short.mp3"));
    const auto frames = mp3test::frames_of(s);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames.back().offset + size_t(frames.back().length), s.size());
}

TEST_F(Mp3Writer, BytesReachTheFileInOrderSmallOnesGathered) {
    // 100 bytes are buffered; 20000 go straight to the file after them.
    Bytes a(100), b(20000), c(300);
    for (size_t i = 0; i < a.size(); ++i) a[i] = uint8_t(i);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 7 + 1);
    for (size_t i = 0; i < c.size(); ++i) c[i] = uint8_t(i * 3 + 2);
    {
        FileWriterMP3 w(u"\\Temp\\raw.mp3", false);
        Source src;
        connect(&src, &w);
        src.push(a.data(), int32_t(a.size()), AudioFormat{});
        EXPECT_EQ(std::filesystem::file_size(dev.host("Temp/raw.mp3")), 0u);
        src.push(b.data(), int32_t(b.size()), AudioFormat{});
        EXPECT_EQ(std::filesystem::file_size(dev.host("Temp/raw.mp3")), 20100u);
        src.push(c.data(), int32_t(c.size()), AudioFormat{});
        EXPECT_EQ(w.data_size(), 20400);
        connect(&src, nullptr);
    }
    Bytes want = a;
    want.insert(want.end(), b.begin(), b.end());
    want.insert(want.end(), c.begin(), c.end());
    EXPECT_EQ(testing_support::read_bytes(dev.host("Temp/raw.mp3")), want);
}

TEST_F(Mp3Writer, AppendCountsFromTheOldLength) {
    mp3test::write_file(dev.host("Temp/big.mp3"), Bytes(1000000, 0).data(), 1000000);
    FileWriterMP3 w(u"\\Temp\\big.mp3", true);
    EXPECT_TRUE(w.is_valid());
    EXPECT_EQ(w.data_size(), 1000000);
}

// --- appending ----------------------------------------------------------------

TEST_F(Mp3Writer, AppendContinuesTheStream) {
    for (const char* tool : {"mp3val", "ffmpeg", "mpg123"})
        if (!mp3test::have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
    const Format cases[] = {{"Mono22050At32", 22050, 1, 32},
                            {"Mono44100At64", 44100, 1, 64},
                            {"Stereo44100At128", 44100, 2, 128},
                            {"Mono8000At8", 8000, 1, 8},
                            {"Mono48000At64", 48000, 1, 64}};
    for (const Format& f : cases) {
        const std::u16string path = u"\\Temp\\note.mp3";
        const auto host = host_of(path);
        record(path, speech_like(f.rate, f.channels, 1.0), f.rate, f.channels, f.kbps * 1000);
        const Bytes first = testing_support::read_bytes(host);
        const size_t first_frames = mp3test::frames_of(first).size();
        const Outcome o =
            record(path, mp3test::sine(f.rate, f.channels, 0.7, 440, 0.5), f.rate, f.channels, f.kbps * 1000, true);
        EXPECT_TRUE(o.valid_before_push && o.valid_at_end) << f.name;
        EXPECT_EQ(o.start_size, int32_t(first.size())) << f.name;
        const Bytes both = testing_support::read_bytes(host);
        ASSERT_GT(both.size(), first.size()) << f.name;
        EXPECT_TRUE(std::equal(first.begin(), first.end(), both.begin())) << f.name;
        expect_clean_stream(host, f.name);
        // The length is the sum of the two recordings' lengths.
        const Bytes second(both.begin() + long(first.size()), both.end());
        const size_t second_frames = mp3test::frames_of(second).size();
        EXPECT_EQ(mp3test::frames_of(both).size(), first_frames + second_frames) << f.name;
        const auto d = mp3test::decode_with_libmad(both);
        const size_t frame = f.rate > 24000 ? 1152 : 576;
        EXPECT_EQ(d.left.size(), (first_frames + second_frames) * frame) << f.name;
        std::string out;
        mp3test::run({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", host.string()},
                     &out);
        EXPECT_NEAR(std::atof(out.c_str()), double((first_frames + second_frames) * frame) / f.rate, 0.03) << f.name;
        std::filesystem::remove(host);
    }
}

// An ID3v1 tag with a title.
Bytes id3v1_tag(const std::string& title) {
    Bytes t(128, 0);
    std::memcpy(t.data(), "TAG", 3);
    std::copy(title.begin(), title.begin() + long(std::min<size_t>(title.size(), 30)), t.begin() + 3);
    return t;
}

struct Unwritten {
    const char* name;
    Format f;
    bool append_before_a_tag;
};

class Mp3WriterWhileRecording : public Mp3Writer, public ::testing::WithParamInterface<Unwritten> {
protected:
    static constexpr char16_t kPath[] = u"\\Temp\\note.mp3";
    // For an append: half a second recorded before, with a tag after it.
    void prepare() {
        const Unwritten& c = GetParam();
        if (!c.append_before_a_tag) return;
        record(kPath, speech_like(c.f.rate, c.f.channels, 0.5), c.f.rate, c.f.channels, c.f.kbps * 1000);
        Bytes b = testing_support::read_bytes(host_of(kPath));
        old_frames = mp3test::frames_of(b).size();
        b = concat(b, tag);
        mp3test::write_file(host_of(kPath), b.data(), b.size());
    }
    // Seconds of the new audio in the file now, by its whole frames.
    double seconds_in_file() {
        const Unwritten& c = GetParam();
        Bytes b = testing_support::read_bytes(host_of(kPath));
        if (c.append_before_a_tag) {
            EXPECT_GE(b.size(), tag.size());
            if (b.size() < tag.size()) return 0;
            EXPECT_TRUE(std::equal(tag.begin(), tag.end(), b.end() - long(tag.size()))) << "the tag stays last";
            b.resize(b.size() - tag.size());
        }
        const auto frames = mp3test::frames_of(b);
        if (!frames.empty()) {
            EXPECT_EQ(frames.back().offset + size_t(frames.back().length), b.size()) << "whole frames only";
        }
        return double(frames.size() - std::min(frames.size(), old_frames)) * samples_per_frame() / c.f.rate;
    }
    int samples_per_frame() const { return GetParam().f.rate > 24000 ? 1152 : 576; }
    // Seconds of audio in the whole frames that the encoder has handed to
    // the writer after each buffer of the recorder's size from pcm (up to
    // `bytes` of it): what the writer was given. The encoder itself holds
    // back its delay, a frame waiting for input and its reservoir.
    std::vector<double> given_to_writer(const Pcm& pcm, int32_t bytes) {
        const Unwritten& c = GetParam();
        std::vector<double> given;
        Capture sink;
        EncoderMP3 enc(c.f.kbps * 1000);
        connect(&enc, &sink);
        Source src;
        connect(&src, &enc);
        const auto* p = reinterpret_cast<const uint8_t*>(pcm.data());
        const int32_t step = RecorderPCM::buffer_bytes(c.f.channels, c.f.rate, 16);
        for (int32_t pos = 0; pos < bytes; pos += step) {
            src.push(p + pos, std::min(step, bytes - pos), AudioFormat{c.f.channels, 16, c.f.rate});
            size_t whole = 0;
            for (const auto& h : mp3test::frames_of(sink.bytes))
                if (h.offset + size_t(h.length) <= sink.bytes.size()) ++whole;
            given.push_back(double(whole) * samples_per_frame() / c.f.rate);
        }
        connect(&src, nullptr);
        connect(&enc, nullptr);
        return given;
    }
    static Bytes concat(Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    const Bytes tag = id3v1_tag("Memo");
    size_t old_frames = 0;
    // Seconds of what the writer was given that may be missing in the file.
    static constexpr double kUnwritten = 1.0;
};

// While recording, what the writer was given reaches the file at least once
// a second of audio, so that a recording killed at any moment loses at most
// its last second; an append keeps the tag last all the while.
TEST_P(Mp3WriterWhileRecording, AudioReachesTheFileAtLeastOnceASecond) {
    const Unwritten& c = GetParam();
    prepare();
    auto w = create_writer(kPath, kCodecMP3, c.f.channels, 16, c.f.rate, c.f.kbps * 1000, c.append_before_a_tag);
    ASSERT_TRUE(w->status()->is_valid());
    Source src;
    connect(&src, w->consumer());
    const Pcm pcm = speech_like(c.f.rate, c.f.channels, 6.0);
    const int32_t step = RecorderPCM::buffer_bytes(c.f.channels, c.f.rate, 16);
    const auto* bytes = reinterpret_cast<const uint8_t*>(pcm.data());
    const int32_t total = int32_t(pcm.size() * 2);
    const std::vector<double> given = given_to_writer(pcm, total);
    for (int32_t pos = 0, i = 0; pos < total; pos += step, ++i) {
        src.push(bytes + pos, std::min(step, total - pos), AudioFormat{c.f.channels, 16, c.f.rate});
        EXPECT_GE(seconds_in_file(), given[size_t(i)] - kUnwritten) << c.name << " after " << given[size_t(i)] << " s";
    }
    connect(&src, nullptr);
    w.reset();
    EXPECT_GE(seconds_in_file(), 6.0);
    expect_clean_stream(host_of(kPath), c.name, c.append_before_a_tag ? tag.size() : 0);
}

// The same recording in a process killed outright: the standard tools
// decode the file cleanly, up to within a second of what the writer was
// given.
TEST_P(Mp3WriterWhileRecording, KilledRecordingKeepsAllButItsLastSecond) {
    for (const char* tool : {"mp3val", "ffmpeg", "mpg123"})
        if (!mp3test::have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
    const Unwritten& c = GetParam();
    prepare();
    const Pcm pcm = mp3test::sine(c.f.rate, c.f.channels, 30.0, 440, 0.5);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const int32_t step = RecorderPCM::buffer_bytes(c.f.channels, c.f.rate, 16);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        auto w = create_writer(kPath, kCodecMP3, c.f.channels, 16, c.f.rate, c.f.kbps * 1000, c.append_before_a_tag);
        Source src;
        connect(&src, w->consumer());
        const auto* bytes = reinterpret_cast<const uint8_t*>(pcm.data());
        for (int32_t pos = 0; pos + step <= int32_t(pcm.size() * 2); pos += step) {
            src.push(bytes + pos, step, AudioFormat{c.f.channels, 16, c.f.rate});
            const int32_t given = pos + step;
            if (::write(report[1], &given, sizeof given) != sizeof given) ::_exit(1);
            ::usleep(20000);  // ten times faster than a recorder delivers
        }
        ::_exit(0);
    }
    ::close(report[1]);
    const int32_t enough = int32_t(3.6 * c.f.rate) * 2 * c.f.channels;
    int32_t given = 0, value = 0;
    while (given < enough && ::read(report[0], &value, sizeof value) == sizeof value) given = value;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    while (::read(report[0], &value, sizeof value) == sizeof value) given = value;
    ::close(report[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the recording ended before the kill";
    ASSERT_GE(given, enough);
    const double given_seconds = given_to_writer(pcm, given).back();
    EXPECT_GE(seconds_in_file(), given_seconds - kUnwritten) << c.name << ": " << given_seconds << " s given";
    expect_clean_stream(host_of(kPath), c.name, c.append_before_a_tag ? tag.size() : 0);
}

const Unwritten kUnwritten[] = {
    {"Mono22050At32", {"", 22050, 1, 32}, false},      {"Mono8000At8", {"", 8000, 1, 8}, false},
    {"Mono44100At64", {"", 44100, 1, 64}, false},      {"Stereo44100At128", {"", 44100, 2, 128}, false},
    {"AppendInFrontOfATag", {"", 22050, 1, 32}, true},
};

INSTANTIATE_TEST_SUITE_P(Recordings, Mp3WriterWhileRecording, ::testing::ValuesIn(kUnwritten),
                         [](const auto& row) { return std::string(row.param.name); });

class Mp3WriterLog : public Mp3Writer {
protected:
    explicit Mp3WriterLog(const ce::DeviceProfile& profile = ce::default_device_profile()) : Mp3Writer(profile) {}
    void SetUp() override {
        Mp3Writer::SetUp();
        ASSERT_TRUE(write_registry_dword(u"HKEY_CURRENT_USER\\Software\\QUARN", u"Log", 1));
        get_log() << "";
    }
    void TearDown() override {
        write_registry_dword(u"HKEY_CURRENT_USER\\Software\\QUARN", u"Log", 0);
        get_log() << "";
    }
    std::string log_text() { return testing_support::read_device_log(host_of(log_file_path())); }
};

TEST_F(Mp3WriterLog, AppendsThatWouldNotContinueTheStreamAreRefused) {
    struct Case {
        const char* name;
        Format file;       // how the file was recorded; channels 0: not an MP3 stream
        int32_t bit_rate;  // what the reader reports for the append, bit/s
        const char* reason;
    } cases[] = {
        {"VariableRateAverage", {"", 44100, 1, 64}, 118345, "is not a rate of the stream's table"},
        {"RateOfTheOtherTable", {"", 22050, 1, 32}, 192000, "is not a rate of the stream's table"},
        {"OddThousands", {"", 44100, 1, 64}, 64400, "is not a rate of the stream's table"},
        // 32 kbit/s makes the encoder halve 44100 Hz to 22050 Hz.
        {"EncoderWouldResample", {"", 44100, 1, 64}, 32000, "the encoder makes 22050 Hz frames"},
        {"EncoderWouldResampleStereo", {"", 44100, 2, 128}, 64000, "the encoder makes 22050 Hz frames"},
        {"LowerRateResample", {"", 22050, 1, 32}, 24000, "the encoder makes 16000 Hz frames"},
        {"NotAnMp3Stream", {"", 44100, 0, 64}, 64000, "no MPEG layer III stream"},
    };
    for (const Case& c : cases) {
        const std::u16string path = u"\\Temp\\old.mp3";
        const auto host = host_of(path);
        if (c.file.channels == 0) {
            const std::string text = "not audio at all, just a note\n";
            mp3test::write_file(host, text.data(), text.size());
        } else {
            record(path, speech_like(c.file.rate, c.file.channels, 0.5), c.file.rate, c.file.channels,
                   c.file.kbps * 1000);
        }
        const Bytes before = testing_support::read_bytes(host);
        const int32_t channels = std::max(c.file.channels, 1);
        const Outcome o =
            record(path, mp3test::sine(c.file.rate, channels, 0.5, 440, 0.5), c.file.rate, channels, c.bit_rate, true);
        EXPECT_FALSE(o.valid_before_push) << c.name;
        EXPECT_FALSE(o.valid_at_end) << c.name;
        EXPECT_NE(o.error.find(c.reason), std::string::npos) << c.name << ": " << o.error;
        EXPECT_EQ(testing_support::read_bytes(host), before) << c.name;
        EXPECT_NE(log_text().find("FileWriterMP3 refused: " + o.error + "\n"), std::string::npos) << c.name;
        std::filesystem::remove(host);
    }
}

// Frames that arrive in another format than the file's (a recorder that
// delivered another rate or channel count) are refused at the first frame,
// before a byte.
TEST_F(Mp3Writer, FramesOfAnotherStreamAreNotAppended) {
    struct Case {
        int32_t rate, channels;
    } cases[] = {{16000, 1}, {44100, 2}};  // 16000 Hz mono, 11025 Hz stereo frames
    for (const Case& c : cases) {
        const std::u16string path = u"\\Temp\\old.mp3";
        record(path, speech_like(22050, 1, 0.5), 22050, 1, 32000);
        const Bytes before = testing_support::read_bytes(host_of(path));
        auto w = create_writer(path, kCodecMP3, 1, 16, 22050, 32000, true);
        ASSERT_TRUE(w->status()->is_valid());
        Source src;
        connect(&src, w->consumer());
        src.push_pcm(mp3test::sine(c.rate, c.channels, 0.5, 440, 0.5), c.rate, c.channels);
        EXPECT_FALSE(w->status()->is_valid()) << c.rate;
        connect(&src, nullptr);
        w.reset();
        EXPECT_EQ(testing_support::read_bytes(host_of(path)), before) << c.rate;
    }
}

// --- the stream an append continues ------------------------------------------

// Frames with silent bodies: a header of (second byte, bit-rate index,
// sample-rate index, mono) and a body of zeros up to length.
Bytes frames(uint8_t second, int bitrate_index, int rate_index, bool mono, int length, int count,
             const char* summary = nullptr, size_t summary_at = 0) {
    Bytes out;
    for (int i = 0; i < count; ++i) {
        Bytes f(size_t(length), 0);
        f[0] = 0xFF;
        f[1] = second;
        f[2] = uint8_t(bitrate_index << 4 | rate_index << 2);
        f[3] = mono ? 0xC0 : 0x00;
        if (i == 0 && summary) std::memcpy(&f[summary_at], summary, 4);
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(Mp3Writer, StreamToContinueIsTheFirstLayerThreePair) {
    using Summary = Mp3StreamFormat::Summary;
    // 0xFB MPEG-1, 0xF3 MPEG-2, 0xE3 MPEG-2.5, 0xEB the reserved version,
    // 0xFD MPEG-1 layer II; all without check words.
    const Bytes mpeg1 = frames(0xFB, 9, 0, false, 417, 3);  // 128 kbit/s, 44100 Hz
    const Bytes false_sync = {0xFF, 0xFB, 0x90, 0x00};
    struct Case {
        const char* name;
        Bytes file;
        bool found;
        Mp3StreamFormat want;
    } cases[] = {
        {"AfterGarbage", cat(Bytes(100, 0x55), mpeg1), true, {1, false, 44100, 2, 100, 417}},
        // A header whose length does not lead to another one is skipped.
        {"FalseSyncFirst",
         cat(cat(Bytes(10, 0), cat(false_sync, Bytes(36, 0))), mpeg1),
         true,
         {1, false, 44100, 2, 50, 417}},
        // A frame of another rate does not pair with the next.
        {"RateChangesAfterTheFirstFrame",
         cat(frames(0xFB, 9, 0, false, 417, 1), frames(0xFB, 9, 1, false, 384, 3)),
         true,
         {1, false, 48000, 2, 417, 384}},
        {"Mpeg25", frames(0xE3, 4, 0, true, 208, 3), true, {0, true, 11025, 1, 0, 208}},
        {"ReservedVersion", frames(0xEB, 4, 0, true, 208, 3), false, {}},
        {"LayerTwo", frames(0xFD, 9, 0, false, 417, 3), false, {}},
        // Summaries sit after the side information: 9 bytes for MPEG-2
        // mono, 32 for MPEG-1 stereo.
        {"InfoMpeg2Mono",
         frames(0xF3, 8, 0, true, 208, 3, "Info", 13),
         true,
         {0, false, 22050, 1, 0, 208, Summary::constant_rate, 13}},
        {"XingMpeg1Stereo",
         frames(0xFB, 9, 0, false, 417, 3, "Xing", 36),
         true,
         {1, false, 44100, 2, 0, 417, Summary::variable_rate, 36}},
        {"XingAtTheMonoPlaceOfAStereoFrame",
         frames(0xFB, 9, 0, false, 417, 3, "Xing", 21),
         true,
         {1, false, 44100, 2, 0, 417}},
        {"VbriMpeg1Stereo",
         frames(0xFB, 9, 0, false, 417, 3, "VBRI", 36),
         true,
         {1, false, 44100, 2, 0, 417, Summary::variable_rate, 36}},
        // An ID3v2 tag is skipped by its size (synchsafe: 0x01 0x68 is 232),
        // even when it holds a pair of frames of another stream.
        {"AfterAnId3v2TagHoldingAFalsePair",
         cat(cat(Bytes{'I', 'D', '3', 3, 0, 0, 0, 0, 1, 104}, cat(frames(0xF3, 4, 0, true, 104, 2), Bytes(24, 0))),
             mpeg1),
         true,
         {1, false, 44100, 2, 242, 417}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mp3test::write_file(dev.host("Temp/s.mp3"), c.file.data(), c.file.size());
        FileStream file(u"\\Temp\\s.mp3", 0);
        Mp3StreamFormat got;
        ASSERT_EQ(find_mp3_stream(file, &got), c.found);
        if (!c.found) continue;
        EXPECT_EQ(got.version, c.want.version);
        EXPECT_EQ(got.mpeg25, c.want.mpeg25);
        EXPECT_EQ(got.sample_rate, c.want.sample_rate);
        EXPECT_EQ(got.channels, c.want.channels);
        EXPECT_EQ(got.first_frame, c.want.first_frame);
        EXPECT_EQ(got.first_frame_length, c.want.first_frame_length);
        EXPECT_EQ(got.summary, c.want.summary);
        if (c.want.summary != Summary::none) {
            EXPECT_EQ(got.summary_offset, c.want.summary_offset);
        }
    }
}

// --- a card that fills up -------------------------------------------------

class Mp3WriterFullCard : public Mp3WriterLog {
protected:
    static ce::DeviceProfile card_profile() {
        ce::DeviceProfile p = ce::default_device_profile();
        // 20,971 bytes: room for the first 16 KB write, not for the rest.
        p.set("storage_cards", "Card:0.02");
        return p;
    }
    Mp3WriterFullCard() : Mp3WriterLog(card_profile()) {}
    void SetUp() override {
        Mp3WriterLog::SetUp();
        std::filesystem::create_directories(dev.host("Card"));
    }
};

TEST_F(Mp3WriterFullCard, FailingLastWriteIsReported) {
    // 3 s at 64 kbit/s: about 24,000 bytes, so only the final write fails.
    const Pcm pcm = speech_like(44100, 1, 3.0);
    {
        FileWriterMP3 file(u"\\Card\\a.mp3", false);
        auto enc = std::make_unique<EncoderMP3>(64000);
        connect(enc.get(), &file);
        Source src;
        connect(&src, enc.get());
        src.push_pcm(pcm, 44100, 1);
        EXPECT_TRUE(file.is_valid());
        connect(&src, nullptr);
        enc.reset();  // its tail reaches the file writer's buffer
        EXPECT_TRUE(file.is_valid());
        EXPECT_FALSE(file.finish());
        EXPECT_FALSE(file.is_valid());
        EXPECT_NE(narrow(file.error()).find("write failed, error 112"), std::string::npos) << narrow(file.error());
        EXPECT_GT(file.data_size(), 20971);
    }
    EXPECT_NE(log_text().find("FileWriterMP3::finish error=112\n"), std::string::npos) << log_text();
}

TEST_F(Mp3WriterFullCard, FailingLastWriteOfTheFacadeIsLogged) {
    {
        auto w = create_writer(u"\\Card\\b.mp3", kCodecMP3, 1, 16, 44100, 64000, false);
        Source src;
        connect(&src, w->consumer());
        src.push_pcm(speech_like(44100, 1, 3.0), 44100, 1);
        EXPECT_TRUE(w->status()->is_valid());
        connect(&src, nullptr);
    }
    EXPECT_NE(log_text().find("FileWriterMP3::finish error=112\n"), std::string::npos) << log_text();
}

TEST_F(Mp3WriterFullCard, FailingWriteWhileRecordingStopsTheWriter) {
    auto w = create_writer(u"\\Card\\c.mp3", kCodecMP3, 1, 16, 44100, 64000, false);
    Source src;
    connect(&src, w->consumer());
    src.push_pcm(speech_like(44100, 1, 6.0), 44100, 1);
    EXPECT_FALSE(w->status()->is_valid());
    connect(&src, nullptr);
    w.reset();
    EXPECT_NE(log_text().find("FileWriterMP3::on_data1 error=112\n"), std::string::npos) << log_text();
}

}  // namespace
}  // namespace audio
