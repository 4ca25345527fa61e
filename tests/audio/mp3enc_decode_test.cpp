// Streams of the MP3 encoder through standard decoders: timing, level,
// and clean decoding of every recording format by mp3val, ffmpeg, mpg123
// and libmad. Fixtures are made at test time in a temporary folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "mp3enc_test_support.h"

namespace {

using mp3test::Pcm;

struct RoundTrip {
    const char* name;
    uint32_t rate;
    int channels;
    int kbps;
    double freq;
};

// The chords of the three-quarter power lie below the curve by up to 4.3 %,
// so a dominant line comes back a few per cent low (about 0.947 for any
// level); a chord of the wrong interval gives well over 1.
constexpr double kMinGain = 0.93;
constexpr double kMaxGain = 1.0;

class Mp3EncRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(Mp3EncRoundTrip, SineComesBackAtItsLevel) {
    const RoundTrip& c = GetParam();
    for (double amplitude : {0.5, 0.002}) {  // -6 and -54 dBFS
        const Pcm pcm = mp3test::sine(static_cast<int>(c.rate), c.channels, 1.5, c.freq, amplitude);
        const auto s = mp3test::encode(pcm, c.rate, c.channels, c.kbps);
        const auto d = mp3test::decode_with_libmad(s);
        ASSERT_EQ(d.errors, 0) << c.name;
        // Compare at the stream's rate: the resampled cases against a sine of
        // the same frequency.
        const Pcm ref = mp3test::sine(d.rate, 1, 1.5, c.freq, amplitude);
        Pcm decoded = d.left;
        const int lag = mp3test::best_lag(ref, decoded, 900, 1300, 2000, 4000);
        const double g = mp3test::gain_at(ref, decoded, lag, 2000, static_cast<size_t>(d.rate));
        EXPECT_GE(g, kMinGain) << c.name << " amplitude " << amplitude;
        EXPECT_LE(g, kMaxGain) << c.name << " amplitude " << amplitude;
        if (c.channels == 2) {
            const double gr = mp3test::gain_at(ref, d.right, lag, 2000, static_cast<size_t>(d.rate));
            EXPECT_NEAR(gr, g, 0.01) << c.name;
        }
    }
}

const RoundTrip kRoundTrips[] = {
    {"Mono44100At64", 44100, 1, 64, 3790},      {"Mono44100At96", 44100, 1, 96, 3790},
    {"Mono22050At32", 22050, 1, 32, 1000},      {"Stereo44100At128", 44100, 2, 128, 3790},
    {"Mono8000At8", 8000, 1, 8, 700},           {"Resampled44100At32", 44100, 1, 32, 1000},
    {"Resampled48000At40", 48000, 1, 40, 1000},
};

INSTANTIATE_TEST_SUITE_P(Formats, Mp3EncRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& row) { return std::string(row.param.name); });

// Input sample p comes out at p + 1105: 576 samples of the encoder and 529
// of the decoder. Noise leaves no doubt about the alignment.
TEST(Mp3EncTiming, DecodedSignalIsDelayedBy1105Samples) {
    struct Row {
        uint32_t rate;
        int channels;
        int kbps;
    };
    const Row rows[] = {{44100, 1, 64}, {44100, 1, 96}, {22050, 1, 32}, {44100, 2, 128}, {8000, 1, 8}};
    for (const Row& r : rows) {
        Pcm pcm = mp3test::noise(static_cast<int>(r.rate), r.channels, 1.0, 0.3);
        const auto s = mp3test::encode(pcm, r.rate, r.channels, r.kbps);
        const auto d = mp3test::decode_with_libmad(s);
        ASSERT_EQ(d.errors, 0);
        Pcm left(pcm.size() / r.channels);
        for (size_t i = 0; i < left.size(); ++i) left[i] = pcm[i * r.channels];
        EXPECT_EQ(mp3test::best_lag(left, d.left, 1000, 1200, 1000, 3000), 1105) << r.rate << " " << r.kbps;
    }
}

// ---- Every recording format through every decoder ----

struct Format {
    const char* name;
    uint32_t rate;
    int channels;
    int kbps;
};

const Format kFormats[] = {
    {"Mono22050At32", 22050, 1, 32},     {"Mono44100At64", 44100, 1, 64},   {"Mono44100At96", 44100, 1, 96},
    {"Stereo22050At32", 22050, 2, 32},   {"Stereo44100At64", 44100, 2, 64}, {"Stereo44100At96", 44100, 2, 96},
    {"Stereo44100At128", 44100, 2, 128},
};

// Speech from espeak-ng when it is installed, else a voiced synthetic
// signal: a 120 Hz pulse train with moving formants and syllable pauses.
Pcm speech(const mp3test::TempDir& dir, uint32_t rate, int channels) {
    if (mp3test::have_tool("espeak-ng") && mp3test::have_tool("sox")) {
        const auto wav = dir / "speech.wav";
        const auto raw = dir / "speech.raw";
        if (mp3test::run({"espeak-ng", "-w", wav.string(), "Recording a short voice note, at nine fifteen."}) == 0 &&
            mp3test::run({"sox", wav.string(), "-r", std::to_string(rate), "-c", std::to_string(channels), "-b", "16",
                          "-e", "signed", "-t", "raw", raw.string()}) == 0) {
            const auto bytes = testing_support::read_bytes(raw);
            Pcm pcm(bytes.size() / 2);
            std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
            if (!pcm.empty()) return pcm;
        }
    }
    const size_t n = rate * 2;
    Pcm pcm(n * channels);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f0 = 120 + 20 * std::sin(2 * M_PI * 3 * t);
        phase += f0 / rate;
        const double frac = phase - std::floor(phase);
        const double envelope = std::max(0.0, std::sin(2 * M_PI * 4 * t));
        const double f1 = 700 + 300 * std::sin(2 * M_PI * 1.3 * t);
        const double v = envelope * std::exp(-frac * 8) * std::sin(2 * M_PI * f1 * frac / f0);
        for (int c = 0; c < channels; ++c) {
            pcm[i * channels + c] = static_cast<int16_t>(std::lround(12000 * v));
        }
    }
    return pcm;
}

struct Signal {
    const char* name;
    Pcm (*make)(const mp3test::TempDir&, uint32_t, int);
};

const Signal kSignals[] = {
    {"speech", speech},
    {"tone-6dB",
     [](const mp3test::TempDir&, uint32_t r, int ch) { return mp3test::sine(static_cast<int>(r), ch, 1.5, 440, 0.5); }},
    {"tone-54dB", [](const mp3test::TempDir&, uint32_t r,
                     int ch) { return mp3test::sine(static_cast<int>(r), ch, 1.5, 440, 0.002); }},
    {"noise",
     [](const mp3test::TempDir&, uint32_t r, int ch) { return mp3test::noise(static_cast<int>(r), ch, 1.5, 0.7); }},
};

// Lines of a tool's output that report a problem.
std::string problems(const std::string& output, const std::vector<std::string>& allowed) {
    std::istringstream in(output);
    std::string line, bad;
    while (std::getline(in, line)) {
        bool ok = true;
        for (const char* word :
             {"rror", "RROR", "arning", "ARNING", "Note:", "llegal", "kipped", "invalid", "Invalid"}) {
            if (line.find(word) != std::string::npos) ok = false;
        }
        for (const auto& a : allowed) {
            if (line.find(a) != std::string::npos) ok = true;
        }
        if (!ok) bad += line + "\n";
    }
    return bad;
}

class Mp3EncDecoders : public ::testing::TestWithParam<Format> {};

TEST_P(Mp3EncDecoders, EverySignalDecodesCleanly) {
    const Format& f = GetParam();
    for (const char* tool : {"mp3val", "ffmpeg", "mpg123"}) {
        if (!mp3test::have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    mp3test::TempDir dir;
    for (const Signal& sig : kSignals) {
        const Pcm pcm = sig.make(dir, f.rate, f.channels);
        const auto s = mp3test::encode(pcm, f.rate, f.channels, f.kbps);
        ASSERT_FALSE(s.empty());
        const auto path = dir / (std::string(sig.name) + ".mp3");
        mp3test::write_file(path, s.data(), s.size());
        const std::string what = std::string(f.name) + " " + sig.name;

        std::string out;
        EXPECT_EQ(mp3test::run({"mp3val", path.string()}, &out), 0) << what;
        EXPECT_EQ(problems(out, {"No supported tags"}), "") << what;
        EXPECT_NE(out.find("INFO"), std::string::npos) << what << out;

        EXPECT_EQ(mp3test::run({"ffmpeg", "-nostdin", "-v", "error", "-i", path.string(), "-f", "null", "-"}, &out), 0)
            << what;
        EXPECT_EQ(out, "") << what;

        EXPECT_EQ(mp3test::run({"mpg123", "-t", path.string()}, &out), 0) << what;
        EXPECT_EQ(problems(out, {}), "") << what;

        const auto d = mp3test::decode_with_libmad(s);
        EXPECT_EQ(d.errors, 0) << what;
        EXPECT_EQ(static_cast<size_t>(d.frames), mp3test::frames_of(s).size()) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, Mp3EncDecoders, ::testing::ValuesIn(kFormats),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
