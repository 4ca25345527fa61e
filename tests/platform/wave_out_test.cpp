#include "tests/platform/wave_test_support.h"

#include <algorithm>
#include <functional>

namespace {

using namespace wave_testing;
using testing_support::TempDevice;

struct Playback {
    ce::HWAVEOUT device = nullptr;
    Buffers buffers;

    Playback(const Format& f, const std::vector<Bytes>& pieces) : buffers(pieces) {
        auto wf = f.wave();
        EXPECT_EQ(ce::waveOutOpen(&device, ce::WAVE_MAPPER, &wf, 0, 0, ce::CALLBACK_NULL), ce::MMSYSERR_NOERROR);
        for (auto& h : buffers.headers) EXPECT_EQ(ce::waveOutPrepareHeader(device, &h, sizeof h), ce::MMSYSERR_NOERROR);
    }
    void write_all() {
        for (auto& h : buffers.headers) EXPECT_EQ(ce::waveOutWrite(device, &h, sizeof h), ce::MMSYSERR_NOERROR);
    }
    std::uint64_t position(ce::UINT type = ce::TIME_SAMPLES) {
        ce::MMTIME t{type, {}};
        EXPECT_EQ(ce::waveOutGetPosition(device, &t, sizeof t), ce::MMSYSERR_NOERROR);
        return t.u.sample;
    }
    void close() {
        if (!device) return;
        ce::waveOutReset(device);
        for (auto& h : buffers.headers) ce::waveOutUnprepareHeader(device, &h, sizeof h);
        EXPECT_EQ(ce::waveOutClose(device), ce::MMSYSERR_NOERROR);
        device = nullptr;
    }
    ~Playback() { close(); }
};

// The speaker file's format and audio.
struct SpeakerFile {
    Format format{};
    Bytes data;
};

SpeakerFile read_speaker(const std::filesystem::path& path) {
    Bytes b = read_file(path);
    SpeakerFile s;
    if (b.size() < 44) return s;
    auto le16 = [&](std::size_t i) { return b[i] | (b[i + 1] << 8); };
    auto le32 = [&](std::size_t i) { return std::uint32_t(le16(i) | (le16(i + 2) << 16)); };
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(le32(4), b.size() - 8);
    EXPECT_EQ(le32(40), b.size() - 44);
    s.format = {le16(22), le16(34), int(le32(24))};
    s.data.assign(b.begin() + 44, b.end());
    return s;
}

class WaveOutPlayback : public testing::TestWithParam<Format> {};

TEST_P(WaveOutPlayback, SpeakerFileHoldsExactlyWhatWasWritten) {
    const Format f = GetParam();
    TempDevice device(wave_profile());
    const int fb = f.frame_bytes();
    // Buffers of different sizes, one of them with a stray partial frame
    // at its end that the device cannot play.
    std::vector<Bytes> pieces = {random_bytes(std::size_t(f.rate / 10) * fb, 1), random_bytes(std::size_t(fb) * 37, 2),
                                 random_bytes(std::size_t(f.rate / 7) * fb + (fb > 1 ? 1 : 0), 3)};
    Bytes expected;
    for (const auto& p : pieces)
        expected.insert(expected.end(), p.begin(), p.begin() + std::ptrdiff_t(p.size() / fb * fb));

    Playback play(f, pieces);
    play.write_all();
    ASSERT_TRUE(eventually([&] { return play.buffers.all_done(); }));
    EXPECT_EQ(play.position(), expected.size() / fb);
    play.close();

    const auto path = device.host(".device/speaker.wav");
    SpeakerFile s = read_speaker(path);
    EXPECT_EQ(s.format.channels, f.channels);
    EXPECT_EQ(s.format.bits, f.bits);
    EXPECT_EQ(s.format.rate, f.rate);
    EXPECT_TRUE(s.data == expected) << "speaker got " << s.data.size() << " bytes, expected " << expected.size();
    // A real tool agrees on what the file holds.
    EXPECT_EQ(std::stoul(run_output({"soxi", "-s", path.string()})), expected.size() / fb);
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveOutPlayback,
                         testing::Values(Format{1, 16, 8000}, Format{2, 16, 44100}, Format{1, 8, 22050},
                                         Format{2, 8, 11025}, Format{2, 16, 48000}),
                         [](const auto& row) { return name_of(row.param); });

TEST(WaveOut, PositionCountsPlayedFramesAndStopsWhenTheQueueRunsDry) {
    TempDevice device(wave_profile());
    const Format f{2, 16, 8000};
    Playback play(f, {random_bytes(4000 * 4, 9)});  // 0.5 s
    EXPECT_EQ(play.position(), 0u);
    play.write_all();
    std::uint64_t last = 0;
    while (!play.buffers.all_done()) {
        std::uint64_t p = play.position();
        ASSERT_GE(p, last) << "position went back";
        ASSERT_LE(p, 4000u);
        last = p;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(play.position(), 4000u) << "an empty queue plays nothing";

    struct Case {
        ce::UINT type;
        ce::UINT answered_type;
        ce::DWORD value;
    } cases[] = {
        {ce::TIME_SAMPLES, ce::TIME_SAMPLES, 4000},
        {ce::TIME_BYTES, ce::TIME_BYTES, 16000},
        {ce::TIME_MS, ce::TIME_MS, 500},
        {0x0008, ce::TIME_BYTES, 16000},
    };
    for (const auto& c : cases) {
        ce::MMTIME t{c.type, {}};
        ASSERT_EQ(ce::waveOutGetPosition(play.device, &t, sizeof t), ce::MMSYSERR_NOERROR);
        EXPECT_EQ(t.wType, c.answered_type);
        EXPECT_EQ(t.u.cb, c.value) << "type " << c.type;
    }
    ce::MMTIME t{ce::TIME_SAMPLES, {}};
    EXPECT_EQ(ce::waveOutGetPosition(play.device, &t, sizeof t - 1), ce::MMSYSERR_INVALPARAM);
}

TEST(WaveOut, PauseHoldsThePositionAndLosesNothing) {
    // 2 s at 4 times speed: half a second in which to pause.
    TempDevice device(wave_profile({{"audio_speed", "4"}}));
    const Format f{1, 16, 8000};
    const Bytes audio = random_bytes(16000 * 2, 4);
    Playback play(f, {audio});
    play.write_all();
    ASSERT_TRUE(eventually([&] { return play.position() > 0; }));
    ASSERT_EQ(ce::waveOutPause(play.device), ce::MMSYSERR_NOERROR);
    const std::uint64_t held = play.position();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(play.position(), held);
    EXPECT_LT(held, 16000u);
    EXPECT_EQ(read_speaker(device.host(".device/speaker.wav")).data.size(), held * 2)
        << "the speaker has heard what was played, no more";
    EXPECT_FALSE(play.buffers.all_done());

    ASSERT_EQ(ce::waveOutRestart(play.device), ce::MMSYSERR_NOERROR);
    ASSERT_TRUE(eventually([&] { return play.buffers.all_done(); }));
    EXPECT_EQ(play.position(), 16000u);
    EXPECT_TRUE(read_speaker(device.host(".device/speaker.wav")).data == audio);
}

TEST(WaveOut, WritesWhilePausedWaitForRestart) {
    TempDevice device(wave_profile());
    Playback play(Format{1, 16, 8000}, {random_bytes(400, 5)});
    ASSERT_EQ(ce::waveOutPause(play.device), ce::MMSYSERR_NOERROR);
    play.write_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(play.position(), 0u);
    ASSERT_EQ(ce::waveOutRestart(play.device), ce::MMSYSERR_NOERROR);
    ASSERT_TRUE(eventually([&] { return play.buffers.all_done(); }));
}

TEST(WaveOut, ResetReturnsEveryBufferDone) {
    // Real speed: the reset comes while the first of three 1 s buffers plays.
    TempDevice device(wave_profile({{"audio_speed", "1"}}));
    const Format f{1, 16, 8000};
    std::vector<Bytes> pieces = {random_bytes(16000, 1), random_bytes(16000, 2), random_bytes(16000, 3)};
    Playback play(f, pieces);
    play.write_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(ce::waveOutClose(play.device), ce::WAVERR_STILLPLAYING);
    EXPECT_EQ(ce::waveOutUnprepareHeader(play.device, &play.buffers.headers[0], sizeof(ce::WAVEHDR)),
              ce::WAVERR_STILLPLAYING);
    ASSERT_EQ(ce::waveOutReset(play.device), ce::MMSYSERR_NOERROR);
    for (const auto& h : play.buffers.headers) EXPECT_EQ(ce::wave_header_flags(&h), ce::WHDR_DONE | ce::WHDR_PREPARED);
    EXPECT_EQ(play.position(), 0u) << "reset starts the position again";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(play.position(), 0u) << "nothing plays after a reset";

    Bytes heard = read_speaker(device.host(".device/speaker.wav")).data;
    EXPECT_GT(heard.size(), 0u);
    EXPECT_LT(heard.size(), pieces[0].size());
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), pieces[0].begin())) << "what was heard is the start";

    for (auto& h : play.buffers.headers) EXPECT_EQ(ce::waveOutUnprepareHeader(play.device, &h, sizeof h), 0u);
    EXPECT_EQ(ce::waveOutClose(play.device), ce::MMSYSERR_NOERROR);
    play.device = nullptr;
}

TEST(WaveOut, VolumeScalesEachChannel) {
    TempDevice device(wave_profile());
    const Format f{2, 16, 8000};
    Bytes audio;
    const int samples[][2] = {{10000, 10000}, {-32768, 32767}, {-1, 1}};
    for (const auto& s : samples) {
        put16(audio, std::uint16_t(s[0]));
        put16(audio, std::uint16_t(s[1]));
    }
    Playback play(f, {audio});
    ce::DWORD v = 0;
    ASSERT_EQ(ce::waveOutGetVolume(play.device, &v), ce::MMSYSERR_NOERROR);
    EXPECT_EQ(v, 0xFFFFFFFFu) << "full volume at open";
    ASSERT_EQ(ce::waveOutSetVolume(play.device, 0x40007FFF), ce::MMSYSERR_NOERROR);
    ASSERT_EQ(ce::waveOutGetVolume(play.device, &v), ce::MMSYSERR_NOERROR);
    EXPECT_EQ(v, 0x40007FFFu);
    play.write_all();
    ASSERT_TRUE(eventually([&] { return play.buffers.all_done(); }));
    play.close();

    Bytes heard = read_speaker(device.host(".device/speaker.wav")).data;
    ASSERT_EQ(heard.size(), audio.size());
    // Left at 32767/65535, right at 16384/65535.
    const int expected[][2] = {{5000, 2500}, {-16384, 8192}, {0, 0}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(std::int16_t(heard[4 * i + 2 * c] | (heard[4 * i + 2 * c + 1] << 8)), expected[i][c])
                << "frame " << i << " channel " << c;
}

// The result of each call, in order, on one device: formats first, then
// the life of one buffer, then a handle that was closed.
TEST(WaveOut, ErrorCodes) {
    TempDevice device(wave_profile());
    ce::HWAVEOUT h = nullptr;
    Bytes block(16000);
    ce::WAVEHDR hdr{};
    hdr.lpData = reinterpret_cast<char*>(block.data());
    hdr.dwBufferLength = ce::DWORD(block.size());
    const auto wf = Format{1, 16, 8000}.wave();
    // A refused format is refused by a query and by an open alike.
    const auto bad_format = [&](ce::WAVEFORMATEX f) {
        return [&h, f] {
            EXPECT_EQ(ce::waveOutOpen(nullptr, ce::WAVE_MAPPER, &f, 0, 0, ce::WAVE_FORMAT_QUERY), ce::WAVERR_BADFORMAT)
                << "the query";
            return ce::waveOutOpen(&h, ce::WAVE_MAPPER, &f, 0, 0, ce::CALLBACK_NULL);
        };
    };
    const struct Step {
        const char* what;
        std::function<ce::MMRESULT()> call;
        ce::MMRESULT expected;
    } steps[] = {
        {"3 channels", bad_format({1, 3, 8000, 48000, 6, 16, 0}), ce::WAVERR_BADFORMAT},
        {"96000 Hz", bad_format({1, 1, 96000, 192000, 2, 16, 0}), ce::WAVERR_BADFORMAT},
        {"24 bits", bad_format({1, 1, 8000, 24000, 3, 24, 0}), ce::WAVERR_BADFORMAT},
        {"not PCM", bad_format({2, 1, 8000, 4096, 256, 4, 32}), ce::WAVERR_BADFORMAT},
        {"wrong block align", bad_format({1, 1, 8000, 16000, 1, 16, 0}), ce::WAVERR_BADFORMAT},
        {"query mono 16", [&] { return ce::waveOutOpen(nullptr, ce::WAVE_MAPPER, &wf, 0, 0, ce::WAVE_FORMAT_QUERY); },
         ce::MMSYSERR_NOERROR},
        {"no such device", [&] { return ce::waveOutOpen(&h, 1, &wf, 0, 0, ce::CALLBACK_NULL); },
         ce::MMSYSERR_BADDEVICEID},
        {"function callback", [&] { return ce::waveOutOpen(&h, 0, &wf, 0, 0, ce::CALLBACK_FUNCTION); },
         ce::MMSYSERR_INVALFLAG},
        {"open", [&] { return ce::waveOutOpen(&h, 0, &wf, 0, 0, ce::CALLBACK_NULL); }, ce::MMSYSERR_NOERROR},
        {"write unprepared", [&] { return ce::waveOutWrite(h, &hdr, sizeof hdr); }, ce::WAVERR_UNPREPARED},
        {"write no header", [&] { return ce::waveOutWrite(h, nullptr, sizeof hdr); }, ce::MMSYSERR_INVALPARAM},
        {"prepare", [&] { return ce::waveOutPrepareHeader(h, &hdr, sizeof hdr); }, ce::MMSYSERR_NOERROR},
        {"write", [&] { return ce::waveOutWrite(h, &hdr, sizeof hdr); }, ce::MMSYSERR_NOERROR},
        {"write queued", [&] { return ce::waveOutWrite(h, &hdr, sizeof hdr); }, ce::WAVERR_STILLPLAYING},
        {"volume to nowhere", [&] { return ce::waveOutGetVolume(h, nullptr); }, ce::MMSYSERR_INVALPARAM},
        {"reset", [&] { return ce::waveOutReset(h); }, ce::MMSYSERR_NOERROR},
        {"unprepare", [&] { return ce::waveOutUnprepareHeader(h, &hdr, sizeof hdr); }, ce::MMSYSERR_NOERROR},
        {"close", [&] { return ce::waveOutClose(h); }, ce::MMSYSERR_NOERROR},
        // A closed handle is no handle.
        {"pause closed", [&] { return ce::waveOutPause(h); }, ce::MMSYSERR_INVALHANDLE},
        {"restart closed", [&] { return ce::waveOutRestart(h); }, ce::MMSYSERR_INVALHANDLE},
        {"reset closed", [&] { return ce::waveOutReset(h); }, ce::MMSYSERR_INVALHANDLE},
        {"volume of closed", [&] { return ce::waveOutSetVolume(h, 0); }, ce::MMSYSERR_INVALHANDLE},
        {"close closed", [&] { return ce::waveOutClose(h); }, ce::MMSYSERR_INVALHANDLE},
        {"write closed", [&] { return ce::waveOutWrite(h, &hdr, sizeof hdr); }, ce::MMSYSERR_INVALHANDLE},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Each step relies on the ones before it.
        ASSERT_EQ(step.call(), step.expected);
    }
}

TEST(WaveOut, ProfileFaultsAndBackends) {
    const auto wf = Format{1, 16, 8000}.wave();
    struct Case {
        const char* key;
        const char* value;
        ce::MMRESULT open;
    } cases[] = {
        {"wave_out_open_fails", "yes", ce::MMSYSERR_ALLOCATED},
        {"wave_out_open_fails", "no", ce::MMSYSERR_NOERROR},
        {"audio", "nonesuch", ce::MMSYSERR_NODRIVER},
        {"audio", "null", ce::MMSYSERR_NOERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        TempDevice device(wave_profile({{c.key, c.value}}));
        ce::HWAVEOUT h = nullptr;
        ASSERT_EQ(ce::waveOutOpen(&h, ce::WAVE_MAPPER, &wf, 0, 0, ce::CALLBACK_NULL), c.open);
        if (c.open == ce::MMSYSERR_NOERROR) {
            EXPECT_EQ(ce::waveOutClose(h), ce::MMSYSERR_NOERROR);
        }
    }
}

TEST(WaveOut, SlowSpeakerFallsBehind) {
    TempDevice device(wave_profile({{"audio_speed", "1"}, {"wave_out_slow", "1000"}}));
    Playback play(Format{1, 16, 8000}, {random_bytes(320, 1)});
    auto started = std::chrono::steady_clock::now();
    play.write_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::uint64_t p = play.position();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LE(p, 8 * seconds + 1);
    EXPECT_FALSE(play.buffers.all_done());
}

TEST(WaveOut, SpeakerFileAcrossOpens) {
    TempDevice device(wave_profile());
    const auto speaker = device.host(".device/speaker.wav");
    auto play_once = [](const Format& f, const Bytes& data) {
        Playback play(f, {data});
        play.write_all();
        EXPECT_TRUE(eventually([&] { return play.buffers.all_done(); }));
    };
    const Bytes a = random_bytes(800, 1), b = random_bytes(600, 2), c = random_bytes(400, 3);
    play_once(Format{1, 16, 8000}, a);
    play_once(Format{1, 16, 8000}, b);
    Bytes ab = a;
    ab.insert(ab.end(), b.begin(), b.end());
    EXPECT_TRUE(read_speaker(speaker).data == ab) << "the same format appends";
    play_once(Format{2, 16, 8000}, c);
    SpeakerFile s = read_speaker(speaker);
    EXPECT_EQ(s.format.channels, 2);
    EXPECT_TRUE(s.data == c) << "another format starts the file again";
}

TEST(WaveOut, DevicesOpenAtOnceWriteSeparateFiles) {
    TempDevice device(wave_profile());
    const Bytes a = random_bytes(1600, 1), b = random_bytes(882, 2);
    {
        Playback first(Format{1, 16, 8000}, {a});
        Playback second(Format{1, 8, 22050}, {b});
        first.write_all();
        second.write_all();
        ASSERT_TRUE(eventually([&] { return first.buffers.all_done() && second.buffers.all_done(); }));
    }
    EXPECT_TRUE(read_speaker(device.host(".device/speaker.wav")).data == a);
    EXPECT_TRUE(read_speaker(device.host(".device/speaker-2.wav")).data == b);
}

}  // namespace

namespace {

using namespace wave_testing;
using testing_support::TempDevice;

// Buffers too small for one frame come back at once, in their place in the
// queue, and play nothing.
TEST(WaveOut, BuffersWithoutAWholeFrameComeBackDone) {
    TempDevice device(wave_profile());
    const Bytes audio = random_bytes(320, 6);
    Playback play(Format{1, 16, 8000}, {Bytes{}, Bytes(1, 0x55), audio, Bytes{}});
    play.write_all();
    ASSERT_TRUE(eventually([&] { return play.buffers.all_done(); }));
    EXPECT_EQ(play.position(), 160u);
    play.close();
    EXPECT_TRUE(read_speaker(device.host(".device/speaker.wav")).data == audio);
}

}  // namespace
