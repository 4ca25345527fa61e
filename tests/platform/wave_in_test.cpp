#include "tests/platform/wave_test_support.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using namespace wave_testing;
using testing_support::TempDevice;

// Opens the microphone, records into `count` buffers of `bytes` each and
// returns them once every buffer is done.
struct Recording {
    ce::HWAVEIN device = nullptr;
    Buffers buffers;

    Recording(const Format& f, std::size_t count, std::size_t bytes) : buffers(count, bytes) {
        auto wf = f.wave();
        EXPECT_EQ(ce::waveInOpen(&device, ce::WAVE_MAPPER, &wf, 0, 0, ce::CALLBACK_NULL), ce::MMSYSERR_NOERROR);
        for (auto& h : buffers.headers) {
            EXPECT_EQ(ce::waveInPrepareHeader(device, &h, sizeof h), ce::MMSYSERR_NOERROR);
            EXPECT_EQ(ce::waveInAddBuffer(device, &h, sizeof h), ce::MMSYSERR_NOERROR);
        }
    }
    bool run() {
        EXPECT_EQ(ce::waveInStart(device), ce::MMSYSERR_NOERROR);
        return eventually([&] { return buffers.all_done(); });
    }
    ~Recording() {
        if (!device) return;
        ce::waveInReset(device);
        for (auto& h : buffers.headers) ce::waveInUnprepareHeader(device, &h, sizeof h);
        EXPECT_EQ(ce::waveInClose(device), ce::MMSYSERR_NOERROR);
    }
};

class WaveInCapture : public testing::TestWithParam<Format> {};

TEST_P(WaveInCapture, FileMicrophoneGivesTheFileSamplesInOrderThenSilence) {
    const Format f = GetParam();
    const std::size_t file_frames = std::size_t(f.rate) / 2;  // half a second
    const Bytes samples = random_bytes(file_frames * f.frame_bytes(), unsigned(f.rate + f.bits));
    TempDevice device(wave_profile({{"mic", "\\My Documents\\source.wav"}}));
    write_file(device.host("My Documents/source.wav"), wav_bytes(f, samples));

    // Four 0.2 s buffers: the file ends inside the third.
    const std::size_t bytes = std::size_t(f.rate / 5) * f.frame_bytes();
    Recording rec(f, 4, bytes);
    ASSERT_TRUE(rec.run());
    for (const auto& h : rec.buffers.headers) {
        EXPECT_EQ(h.dwBytesRecorded, bytes);
        EXPECT_FALSE(ce::wave_header_flags(&h) & ce::WHDR_INQUEUE);
    }
    Bytes got = rec.buffers.recorded();
    ASSERT_EQ(got.size(), 4 * bytes);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), got.begin())) << "audio differs from the file";
    const std::uint8_t silence = f.bits == 8 ? 0x80 : 0x00;
    EXPECT_TRUE(std::all_of(got.begin() + std::ptrdiff_t(samples.size()), got.end(),
                            [&](std::uint8_t b) { return b == silence; }));
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveInCapture,
                         testing::Values(Format{1, 16, 8000}, Format{2, 16, 22050}, Format{1, 8, 11025},
                                         Format{2, 8, 48000}, Format{1, 16, 44100}),
                         [](const auto& row) { return name_of(row.param); });

TEST(WaveIn, LoopingMicrophoneStartsTheFileAgain) {
    const Format f{1, 16, 8000};
    const Bytes samples = random_bytes(800 * 2, 7);  // 0.1 s
    TempDevice device(wave_profile({{"mic", "\\loop.wav"}, {"mic_loop", "1"}}));
    // A stray byte after the last frame must not shift the next round.
    Bytes data = samples;
    data.push_back(0xAB);
    write_file(device.host("loop.wav"), wav_bytes(f, data));
    Recording rec(f, 1, 2000 * 2);
    ASSERT_TRUE(rec.run());
    Bytes got = rec.buffers.recorded();
    ASSERT_EQ(got.size(), 4000u);
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], samples[i % samples.size()]) << "byte " << i;
}

// A file written by a real tool, with a LIST chunk before its audio, read
// back by a real tool for the expected samples.
TEST(WaveIn, MicrophoneReadsAToolMadeFileWithExtraChunks) {
    TempDevice device(wave_profile({{"mic", "\\tool.wav"}}));
    const auto file = device.host("tool.wav");
    const auto made = testing_support::run_tool({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                 "sine=frequency=300:duration=0.3:sample_rate=16000", "-ac", "1",
                                                 "-c:a", "pcm_s16le", "-metadata", "title=t", file.string()});
    ASSERT_EQ(made.status, 0) << made.out;
    std::string expected = run_output({"sox", file.string(), "-t", "raw", "-"});
    ASSERT_EQ(expected.size(), 4800u * 2);
    Recording rec(Format{1, 16, 16000}, 3, 3200 * 2);
    ASSERT_TRUE(rec.run());
    Bytes got = rec.buffers.recorded();
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got.begin(),
                           [](char a, std::uint8_t b) { return std::uint8_t(a) == b; }));
}

// When the device format differs from the file, the microphone converts:
// stereo becomes the mean of both channels, half the rate takes every
// other frame, 16 bits become unsigned 8.
TEST(WaveIn, MicrophoneConvertsAFileOfAnotherFormat) {
    const Format source{2, 16, 16000};
    Bytes samples;
    std::vector<int> left, right;
    for (int i = 0; i < 1600; ++i) {
        left.push_back(i * 17 - 12000);
        right.push_back(3000 - i * 5);
        put16(samples, std::uint16_t(left.back()));
        put16(samples, std::uint16_t(right.back()));
    }
    TempDevice device(wave_profile({{"mic", "\\stereo.wav"}}));
    write_file(device.host("stereo.wav"), wav_bytes(source, samples));
    Recording rec(Format{1, 8, 8000}, 1, 800);
    ASSERT_TRUE(rec.run());
    Bytes got = rec.buffers.recorded();
    ASSERT_EQ(got.size(), 800u);
    for (int i = 0; i < 800; ++i) {
        int mean = (left[2 * i] + right[2 * i]) / 2;
        ASSERT_EQ(got[i], std::uint8_t((mean >> 8) + 128)) << "frame " << i;
    }
}

TEST(WaveIn, GeneratedSources) {
    // 0.2 s at 8000 Hz: a tone of F Hz crosses zero 0.4 F times.
    struct Case {
        const char* mic;
        int bits;
        int min_peak, max_peak;  // distance from silence, in 16-bit units
        int crossings;
    } cases[] = {
        {"tone", 16, 16000, 16383, 176},
        {"tone:1000", 8, 15000, 16384, 400},
        {"silence", 16, 0, 0, 0},
        {"silence", 8, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mic) + " " + std::to_string(c.bits));
        TempDevice device(wave_profile({{"mic", c.mic}}));
        const Format f{1, c.bits, 8000};
        Recording rec(f, 1, 1600 * f.frame_bytes());
        ASSERT_TRUE(rec.run());
        Bytes got = rec.buffers.recorded();
        int peak = 0, crossings = 0, previous = 0;
        for (std::size_t i = 0; i < got.size(); i += f.frame_bytes()) {
            int v = c.bits == 8 ? (int(got[i]) - 128) * 256 : std::int16_t(got[i] | (got[i + 1] << 8));
            peak = std::max(peak, std::abs(v));
            if ((v > 0 && previous < 0) || (v < 0 && previous > 0)) ++crossings;
            if (v != 0) previous = v;
        }
        EXPECT_GE(peak, c.min_peak);
        EXPECT_LE(peak, c.max_peak);
        EXPECT_NEAR(crossings, c.crossings, 2);
    }
}

TEST(WaveIn, StopReturnsThePartlyFilledBufferAndKeepsTheEmptyOnes) {
    // The device runs at real speed here so that the test can stop it in
    // the middle of its first 2 s buffer.
    TempDevice device(wave_profile({{"audio_speed", "1"}, {"mic", "tone"}}));
    const Format f{1, 16, 8000};
    Recording rec(f, 3, 16000 * 2);
    ASSERT_EQ(ce::waveInStart(rec.device), ce::MMSYSERR_NOERROR);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(ce::waveInStop(rec.device), ce::MMSYSERR_NOERROR);
    auto& h = rec.buffers.headers;
    EXPECT_EQ(ce::wave_header_flags(&h[0]) & (ce::WHDR_DONE | ce::WHDR_INQUEUE), ce::WHDR_DONE);
    EXPECT_GT(h[0].dwBytesRecorded, 0u);
    EXPECT_LT(h[0].dwBytesRecorded, h[0].dwBufferLength);
    EXPECT_EQ(h[0].dwBytesRecorded % 2, 0u) << "whole frames only";
    for (int i : {1, 2}) EXPECT_EQ(ce::wave_header_flags(&h[i]) & (ce::WHDR_DONE | ce::WHDR_INQUEUE), ce::WHDR_INQUEUE);
    EXPECT_EQ(ce::waveInClose(rec.device), ce::WAVERR_STILLPLAYING) << "buffers are still queued";

    ASSERT_EQ(ce::waveInReset(rec.device), ce::MMSYSERR_NOERROR);
    for (const auto& x : h) EXPECT_EQ(ce::wave_header_flags(&x) & (ce::WHDR_DONE | ce::WHDR_INQUEUE), ce::WHDR_DONE);
    ce::MMTIME t{ce::TIME_SAMPLES, {}};
    EXPECT_EQ(ce::waveInGetPosition(rec.device, &t, sizeof t), ce::MMSYSERR_NOERROR);
    EXPECT_EQ(t.u.sample, 0u) << "reset starts the position again";
}

TEST(WaveIn, FramesWithoutABufferAreLost) {
    const Format f{1, 16, 8000};
    const Bytes samples = random_bytes(8000 * 2, 3);
    TempDevice device(wave_profile({{"mic", "\\a.wav"}}));
    write_file(device.host("a.wav"), wav_bytes(f, samples));
    Recording rec(f, 1, 800 * 2);
    ASSERT_TRUE(rec.run());
    // The device keeps running with nothing queued for a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ce::MMTIME t{ce::TIME_SAMPLES, {}};
    ASSERT_EQ(ce::waveInGetPosition(rec.device, &t, sizeof t), ce::MMSYSERR_NOERROR);
    ASSERT_GT(t.u.sample, 800u);
    auto& h = rec.buffers.headers[0];
    ASSERT_EQ(ce::waveInUnprepareHeader(rec.device, &h, sizeof h), ce::MMSYSERR_NOERROR);
    ASSERT_EQ(ce::waveInPrepareHeader(rec.device, &h, sizeof h), ce::MMSYSERR_NOERROR);
    ASSERT_EQ(ce::waveInAddBuffer(rec.device, &h, sizeof h), ce::MMSYSERR_NOERROR);
    ASSERT_TRUE(eventually([&] { return rec.buffers.all_done(); }));
    // The buffer holds audio from later in the file, not where it stopped.
    EXPECT_FALSE(std::equal(h.lpData, h.lpData + 1600, samples.begin() + 1600,
                            [](char a, std::uint8_t b) { return std::uint8_t(a) == b; }));
}

// The result of each call, in order, on one device: formats first, then
// the life of one buffer, then a handle that was closed.
TEST(WaveIn, ErrorCodes) {
    TempDevice device(wave_profile());
    ce::HWAVEIN h = nullptr;
    Bytes block(320);
    ce::WAVEHDR hdr{};
    hdr.lpData = reinterpret_cast<char*>(block.data());
    hdr.dwBufferLength = 320;
    const auto wf = Format{1, 16, 8000}.wave();
    // A format query agrees with an open, and a device that opens is closed again.
    const auto format = [&](ce::WAVEFORMATEX f) {
        return [&h, f] {
            const ce::MMRESULT query = ce::waveInOpen(nullptr, ce::WAVE_MAPPER, &f, 0, 0, ce::WAVE_FORMAT_QUERY);
            const ce::MMRESULT r = ce::waveInOpen(&h, ce::WAVE_MAPPER, &f, 0, 0, ce::CALLBACK_NULL);
            EXPECT_EQ(query, r) << "the query";
            if (r == ce::MMSYSERR_NOERROR) {
                EXPECT_EQ(ce::waveInClose(h), ce::MMSYSERR_NOERROR);
            }
            return r;
        };
    };
    const struct Step {
        const char* what;
        std::function<ce::MMRESULT()> call;
        ce::MMRESULT expected;
    } steps[] = {
        {"mono 16", format(Format{1, 16, 8000}.wave()), ce::MMSYSERR_NOERROR},
        {"3 channels", format({1, 3, 8000, 48000, 6, 16, 0}), ce::WAVERR_BADFORMAT},
        {"0 channels", format({1, 0, 8000, 0, 0, 16, 0}), ce::WAVERR_BADFORMAT},
        {"24 bits", format({1, 1, 8000, 24000, 3, 24, 0}), ce::WAVERR_BADFORMAT},
        {"4 bits", format({1, 1, 8000, 4000, 1, 4, 0}), ce::WAVERR_BADFORMAT},
        {"7999 Hz", format(Format{1, 16, 7999}.wave()), ce::WAVERR_BADFORMAT},
        {"48001 Hz", format(Format{1, 16, 48001}.wave()), ce::WAVERR_BADFORMAT},
        {"48000 Hz", format(Format{2, 16, 48000}.wave()), ce::MMSYSERR_NOERROR},
        {"not PCM", format({2, 1, 8000, 4096, 256, 4, 32}), ce::WAVERR_BADFORMAT},
        {"wrong block align", format({1, 2, 8000, 32000, 2, 16, 0}), ce::WAVERR_BADFORMAT},
        {"wrong byte rate", format({1, 1, 8000, 8000, 2, 16, 0}), ce::WAVERR_BADFORMAT},
        {"no such device", [&] { return ce::waveInOpen(&h, 3, &wf, 0, 0, ce::CALLBACK_NULL); },
         ce::MMSYSERR_BADDEVICEID},
        {"no format", [&] { return ce::waveInOpen(&h, 0, nullptr, 0, 0, ce::CALLBACK_NULL); }, ce::MMSYSERR_INVALPARAM},
        {"window callback", [&] { return ce::waveInOpen(&h, 0, &wf, 0, 0, ce::CALLBACK_WINDOW); },
         ce::MMSYSERR_INVALFLAG},
        {"open", [&] { return ce::waveInOpen(&h, 0, &wf, 0, 0, ce::CALLBACK_NULL); }, ce::MMSYSERR_NOERROR},
        {"add unprepared", [&] { return ce::waveInAddBuffer(h, &hdr, sizeof hdr); }, ce::WAVERR_UNPREPARED},
        {"prepare short header", [&] { return ce::waveInPrepareHeader(h, &hdr, sizeof hdr - 1); },
         ce::MMSYSERR_INVALPARAM},
        {"prepare no header", [&] { return ce::waveInPrepareHeader(h, nullptr, sizeof hdr); }, ce::MMSYSERR_INVALPARAM},
        {"prepare", [&] { return ce::waveInPrepareHeader(h, &hdr, sizeof hdr); }, ce::MMSYSERR_NOERROR},
        {"prepare twice is harmless", [&] { return ce::waveInPrepareHeader(h, &hdr, sizeof hdr); },
         ce::MMSYSERR_NOERROR},
        {"add", [&] { return ce::waveInAddBuffer(h, &hdr, sizeof hdr); }, ce::MMSYSERR_NOERROR},
        {"add queued", [&] { return ce::waveInAddBuffer(h, &hdr, sizeof hdr); }, ce::WAVERR_STILLPLAYING},
        {"unprepare queued", [&] { return ce::waveInUnprepareHeader(h, &hdr, sizeof hdr); }, ce::WAVERR_STILLPLAYING},
        {"close with buffers queued", [&] { return ce::waveInClose(h); }, ce::WAVERR_STILLPLAYING},
        {"reset", [&] { return ce::waveInReset(h); }, ce::MMSYSERR_NOERROR},
        {"unprepare",
         [&] {
             const ce::MMRESULT r = ce::waveInUnprepareHeader(h, &hdr, sizeof hdr);
             EXPECT_FALSE(ce::wave_header_flags(&hdr) & ce::WHDR_PREPARED);
             return r;
         },
         ce::MMSYSERR_NOERROR},
        {"close", [&] { return ce::waveInClose(h); }, ce::MMSYSERR_NOERROR},
        // A closed handle is no handle.
        {"start closed", [&] { return ce::waveInStart(h); }, ce::MMSYSERR_INVALHANDLE},
        {"close closed", [&] { return ce::waveInClose(h); }, ce::MMSYSERR_INVALHANDLE},
        {"reset null", [] { return ce::waveInReset(nullptr); }, ce::MMSYSERR_INVALHANDLE},
        {"prepare on a made-up handle",
         [&] { return ce::waveInPrepareHeader(reinterpret_cast<ce::HWAVEIN>(0x1234), &hdr, sizeof hdr); },
         ce::MMSYSERR_INVALHANDLE},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Each step relies on the ones before it.
        ASSERT_EQ(step.call(), step.expected);
    }
}

TEST(WaveIn, ProfileFaultsAndBackends) {
    const auto wf = Format{1, 16, 8000}.wave();
    struct Case {
        const char* key;
        const char* value;
        ce::MMRESULT open, start;
    } cases[] = {
        {"wave_in_open_fails", "1", ce::MMSYSERR_ALLOCATED, 0},
        {"wave_in_start_fails", "1", ce::MMSYSERR_NOERROR, ce::MMSYSERR_ERROR},
        {"audio", "nonesuch", ce::MMSYSERR_NODRIVER, 0},
        {"mic", "\\missing.wav", ce::MMSYSERR_NODRIVER, 0},
        {"mic", "\\..\\..\\etc\\passwd", ce::MMSYSERR_NODRIVER, 0},
        {"audio", "null", ce::MMSYSERR_NOERROR, ce::MMSYSERR_NOERROR},
        {"audio", "", ce::MMSYSERR_NOERROR, ce::MMSYSERR_NOERROR},  // empty: the default
        {"mic", "", ce::MMSYSERR_NOERROR, ce::MMSYSERR_NOERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        TempDevice device(wave_profile({{c.key, c.value}}));
        ce::HWAVEIN h = nullptr;
        ASSERT_EQ(ce::waveInOpen(&h, ce::WAVE_MAPPER, &wf, 0, 0, ce::CALLBACK_NULL), c.open);
        if (c.open != ce::MMSYSERR_NOERROR) continue;
        EXPECT_EQ(ce::waveInStart(h), c.start);
        EXPECT_EQ(ce::waveInClose(h), ce::MMSYSERR_NOERROR);
    }
}

TEST(WaveIn, StartFailsTheGivenNumberOfTimes) {
    TempDevice device(wave_profile({{"wave_in_start_failures", "2"}}));
    const auto wf = Format{1, 16, 8000}.wave();
    ce::HWAVEIN h = nullptr;
    ASSERT_EQ(ce::waveInOpen(&h, ce::WAVE_MAPPER, &wf, 0, 0, ce::CALLBACK_NULL), ce::MMSYSERR_NOERROR);
    for (ce::MMRESULT expected : {ce::MMSYSERR_ERROR, ce::MMSYSERR_ERROR, ce::MMSYSERR_NOERROR, ce::MMSYSERR_NOERROR})
        EXPECT_EQ(ce::waveInStart(h), expected);
    ASSERT_EQ(ce::waveInReset(h), ce::MMSYSERR_NOERROR);
    EXPECT_EQ(ce::waveInClose(h), ce::MMSYSERR_NOERROR);
}

// A slow microphone delivers at a fraction of its rate: at real speed and
// 1000 times slow, 8000 Hz gives 8 frames a second.
TEST(WaveIn, SlowMicrophoneFallsBehind) {
    TempDevice device(wave_profile({{"audio_speed", "1"}, {"wave_in_slow", "1000"}}));
    const Format f{1, 16, 8000};
    Recording rec(f, 1, 160 * 2);
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(ce::waveInStart(rec.device), ce::MMSYSERR_NOERROR);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ce::MMTIME t{ce::TIME_SAMPLES, {}};
    ASSERT_EQ(ce::waveInGetPosition(rec.device, &t, sizeof t), ce::MMSYSERR_NOERROR);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LE(t.u.sample, 8 * seconds + 1);
    EXPECT_FALSE(rec.buffers.all_done());
}

}  // namespace

namespace {

using namespace wave_testing;
using testing_support::TempDevice;

TEST(WaveIn, BuffersWithoutRoomForAFrameComeBackDone) {
    TempDevice device(wave_profile({{"mic", "tone"}}));
    const auto wf = Format{2, 16, 8000}.wave();
    ce::HWAVEIN h = nullptr;
    ASSERT_EQ(ce::waveInOpen(&h, ce::WAVE_MAPPER, &wf, 0, 0, ce::CALLBACK_NULL), ce::MMSYSERR_NOERROR);
    Buffers buffers({Bytes{}, Bytes(3), Bytes(400)});
    for (auto& x : buffers.headers) {
        ASSERT_EQ(ce::waveInPrepareHeader(h, &x, sizeof x), ce::MMSYSERR_NOERROR);
        ASSERT_EQ(ce::waveInAddBuffer(h, &x, sizeof x), ce::MMSYSERR_NOERROR);
    }
    ASSERT_EQ(ce::waveInStart(h), ce::MMSYSERR_NOERROR);
    ASSERT_TRUE(eventually([&] { return buffers.all_done(); }));
    EXPECT_EQ(buffers.headers[0].dwBytesRecorded, 0u);
    EXPECT_EQ(buffers.headers[1].dwBytesRecorded, 0u);
    EXPECT_EQ(buffers.headers[2].dwBytesRecorded, 400u);
    ASSERT_EQ(ce::waveInReset(h), ce::MMSYSERR_NOERROR);
    EXPECT_EQ(ce::waveInClose(h), ce::MMSYSERR_NOERROR);
}

}  // namespace
