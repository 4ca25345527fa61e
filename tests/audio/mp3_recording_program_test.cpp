// The whole recording chain into MP3, as a separate program runs it: the
// file microphone plays a known tone, bench-record takes it through the
// recorder, meters, queue and the "mp3" writer, and the standard tools must
// accept the file and decode the length that was recorded.
#include "tests/audio/mp3enc_test_support.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// Lines of a tool's output that report a problem, except the allowed one.
std::string problems(const std::string& output, const char* allowed) {
    std::istringstream in(output);
    std::string line, bad;
    while (std::getline(in, line)) {
        bool ok = true;
        for (const char* word : {"rror", "RROR", "arning", "ARNING", "llegal", "kipped", "nvalid"})
            if (line.find(word) != std::string::npos) ok = false;
        if (allowed && line.find(allowed) != std::string::npos) ok = true;
        if (!ok) bad += line + "\n";
    }
    return bad;
}

ce::DeviceProfile file_microphone(const std::filesystem::path& wav) {
    ce::DeviceProfile p = ce::default_device_profile();
    p.set("audio", "file");
    p.set("mic", wav.string());
    p.set("audio_speed", "5");
    return p;
}

TEST(Mp3RecordingProgram, ToneFromTheFileMicrophoneBecomesAValidStreamOfItsLength) {
    const std::string program = std::string(VOXTREL_BIN_DIR) + "/bench-record";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "bench-record is not built";
    for (const char* tool : {"sox", "mp3val", "ffmpeg", "ffprobe", "mpg123"})
        if (!mp3test::have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
    mp3test::TempDir dir;
    const auto wav = dir / "tone.wav";
    // Longer than the recording, so the microphone never runs dry.
    ASSERT_EQ(mp3test::run({"sox", "-n", "-r", "22050", "-c", "1", "-b", "16", wav.string(), "synth", "4", "sine",
                            "440", "vol", "0.5"}),
              0);
    testing_support::TempDevice dev(file_microphone(wav));
    const auto out = dir / "out.mp3";

    std::string report;
    ASSERT_EQ(
        mp3test::run({program, out.string(), "--seconds", "3", "--codec", "mp3", "--rate", "22050", "--bitrate", "32"},
                     &report),
        0)
        << report;
    const size_t at = report.find("recorded");
    ASSERT_NE(at, std::string::npos) << report;
    const double recorded = std::atof(report.c_str() + at + std::strlen("recorded"));
    ASSERT_GE(recorded, 3.0) << report;
    ASSERT_LT(recorded, 3.5) << report;
    EXPECT_EQ(report.find("dropped     0 "), report.find("dropped")) << report;

    std::string text;
    EXPECT_EQ(mp3test::run({"mp3val", out.string()}, &text), 0);
    EXPECT_EQ(problems(text, "No supported tags"), "");
    EXPECT_EQ(mp3test::run({"ffmpeg", "-nostdin", "-v", "error", "-i", out.string(), "-f", "null", "-"}, &text), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(mp3test::run({"mpg123", "-t", out.string()}, &text), 0);
    EXPECT_EQ(problems(text, nullptr), "");

    const auto bytes = testing_support::read_bytes(out);
    const auto d = mp3test::decode_with_libmad(bytes);
    EXPECT_EQ(d.errors, 0);
    EXPECT_EQ(d.rate, 22050);
    EXPECT_EQ(d.channels, 1);
    EXPECT_EQ(size_t(d.frames), mp3test::frames_of(bytes).size());
    // All that was recorded, after the encoder's delay of 1105 samples, and
    // no more than the frames that hold its tail.
    const double recorded_samples = recorded * 22050;
    EXPECT_GE(double(d.left.size()), recorded_samples + 1105);
    EXPECT_LE(double(d.left.size()), recorded_samples + 1105 + 3 * 576);
    text.clear();
    mp3test::run({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", out.string()}, &text);
    EXPECT_NEAR(std::atof(text.c_str()), double(d.left.size()) / 22050, 0.03);
    // What plays is the tone the microphone delivered.
    const mp3test::Pcm tone = mp3test::sine(22050, 1, 3.0, 440, 0.5);
    const int lag = mp3test::best_lag(tone, d.left, 0, 2000, 4000, 4000);
    EXPECT_NEAR(mp3test::gain_at(tone, d.left, lag, 4000, 40000), 1.0, 0.1);
}

}  // namespace
