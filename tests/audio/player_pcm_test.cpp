#include "audio/player_pcm.h"

#include "audio/wav_pcm.h"
#include "tests/audio/wave_device_fixture.h"
#include "tests/support/death_test_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace audio {
namespace {

using namespace wav_fixtures;

class PlayerTest : public ::testing::Test {
protected:
    void start_device(const std::map<std::string, std::string>& extra = {}) {
        dev = std::make_unique<testing_support::TempDevice>(file_audio_profile(extra));
        std::filesystem::create_directories(dev->host("Temp"));
    }
    std::unique_ptr<FileReaderWAV> reader_of(const char* name, const Layout& l, const Bytes& samples) {
        write_file(dev->host(std::string("Temp/") + name), wav(l, samples));
        std::u16string path = u"\\Temp\\";
        for (const char* c = name; *c; ++c) path += char16_t(*c);
        auto r = std::make_unique<FileReaderWAV>(path);
        EXPECT_TRUE(r->is_valid());
        return r;
    }
    std::filesystem::path speaker() { return dev->root() / ".device" / "speaker.wav"; }
    std::unique_ptr<testing_support::TempDevice> dev;
};

// 16-bit mono whose every sample has the magnitude `peak`.
Bytes square16(size_t n, int16_t peak) {
    Bytes b;
    for (size_t i = 0; i < n; ++i) put_u16(b, uint16_t(i % 2 ? peak : int16_t(-peak)));
    return b;
}

TEST_F(PlayerTest, PlaysTheFileBitExactly) {
    start_device();
    Layout l;
    l.rate = 22050;
    const Bytes audio = ramp16(22050);  // 1 s
    auto r = reader_of("a.wav", l, audio);
    PlayerPCM player;
    connect(r.get(), &player);
    EXPECT_TRUE(player.is_finished());
    ASSERT_TRUE(player.play());
    EXPECT_FALSE(player.is_finished());
    bool pending_below_zero = false;
    ASSERT_TRUE(wait_for([&] {
        pending_below_zero |= player.pending_frames() < 0;
        return player.is_finished();
    }));
    EXPECT_FALSE(pending_below_zero);
    EXPECT_EQ(player.pending_frames(), 0);
    connect(r.get(), nullptr);
    EXPECT_EQ(wav_samples(speaker()), audio);
}

TEST_F(PlayerTest, LevelsOfWhatIsHeard) {
    start_device();
    PlayerPCM player;
    auto r = reader_of("m.wav", Layout{}, square16(8000 * 3, 16384));
    connect(r.get(), &player);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(wait_for([&] { return player.level(0) > 0.0; }));
    EXPECT_DOUBLE_EQ(player.level(0), 0.5);
    EXPECT_DOUBLE_EQ(player.level(1), 0.5);  // mono: both channels
    EXPECT_DOUBLE_EQ(player.level(-1), player.level(0));
    player.stop();
    ASSERT_TRUE(wait_for([&] { return player.level(0) == 0.0 && player.level(1) == 0.0; }));  // closed
    connect(r.get(), nullptr);

    Layout st;
    st.channels = 2;
    Bytes lr;
    for (int i = 0; i < 8000 * 3; ++i) {
        put_u16(lr, uint16_t(int16_t(i % 2 ? 8192 : -8192)));
        put_u16(lr, uint16_t(int16_t(i % 2 ? -16384 : 16384)));
    }
    auto s = reader_of("s.wav", st, lr);
    connect(s.get(), &player);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(wait_for([&] { return player.level(1) > 0.0; }));
    EXPECT_DOUBLE_EQ(player.level(0), 0.25);
    EXPECT_DOUBLE_EQ(player.level(5), 0.5);
    player.stop();
    connect(s.get(), nullptr);
}

TEST_F(PlayerTest, VolumeIsClamped) {
    start_device();
    PlayerPCM player;
    EXPECT_EQ(player.volume(), 1.0);
    const std::pair<double, double> cases[] = {{1.7, 1.0}, {0.5, 0.5}, {-2.0, 0.0}, {0.25, 0.25}};
    for (const auto& [set, stored] : cases) {
        player.set_volume(set);
        EXPECT_EQ(player.volume(), stored) << set;
    }
}

TEST_F(PlayerTest, VolumeReachesTheDeviceInBothHalves) {
    // The device applies its volume word as a gain per channel: what the
    // speaker gets shows which word the player set.
    const struct {
        double volume;
        int32_t word_half;  // expected low and high 16 bits
    } cases[] = {{1.7, 65535}, {0.5, 32767}, {0.25, 16383}};
    for (const auto& c : cases) {
        start_device();
        PlayerPCM player;
        player.set_volume(c.volume);
        Layout st;
        st.channels = 2;
        const Bytes audio = ramp16(4000);
        auto r = reader_of("v.wav", st, audio);
        connect(r.get(), &player);
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(wait_for([&] { return player.is_finished(); }));
        connect(r.get(), nullptr);
        const Bytes heard = wav_samples(speaker());
        ASSERT_EQ(heard.size(), audio.size()) << c.volume;
        const double gain = c.word_half / 65535.0;
        for (size_t k = 0; k + 1 < audio.size(); k += 2) {
            const int16_t in = int16_t(get_u16(audio, k));
            const int16_t out = int16_t(get_u16(heard, k));
            ASSERT_EQ(out, int16_t(std::lround(in * gain))) << c.volume << " at byte " << k;
        }
    }
}

TEST_F(PlayerTest, EmptySourceFinishesWithoutOpeningTheDevice) {
    start_device();
    PlayerPCM player;
    auto r = reader_of("e.wav", Layout{}, Bytes{});
    connect(r.get(), &player);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(wait_for([&] { return player.is_finished(); }));
    connect(r.get(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(speaker()));
}

TEST_F(PlayerTest, DeviceThatDoesNotOpenEndsThePlayback) {
    const struct {
        const char* name;
        const char* key;
    } cases[] = {
        {"open fails", "wave_out_open_fails"},
        // The device opens but never says so: without a limit the player
        // would stay "playing" for ever.
        {"open never confirmed", "wave_out_open_silent"},
    };
    for (const auto& c : cases) {
        start_device({{c.key, "true"}});
        PlayerPCM player;
        auto r = reader_of("f.wav", Layout{}, ramp16(8000));
        connect(r.get(), &player);
        ASSERT_TRUE(player.play()) << c.name;
        EXPECT_TRUE(wait_for([&] { return player.is_finished(); }, 5)) << c.name;
        EXPECT_TRUE(player.device_failed()) << c.name;
        EXPECT_EQ(player.pending_frames(), 0) << c.name;
        connect(r.get(), nullptr);
    }
}

TEST_F(PlayerTest, StopThenPlayAtOnceHearsOnlyTheNewFile) {
    start_device();
    PlayerPCM player;
    auto old_file = reader_of("old.wav", Layout{}, square16(8000 * 10, 1000));
    const Bytes fresh = ramp16(8000);
    auto new_file = reader_of("new.wav", Layout{}, fresh);

    connect(old_file.get(), &player);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(wait_for([&] { return player.level(0) > 0.0; }));  // the old file is being heard

    // As the Document switches files: stop, relink, play, with no pause.
    const int32_t heard_before_stop = old_file->position() / 2 - player.pending_frames();
    player.stop();
    connect(old_file.get(), nullptr);
    connect(new_file.get(), &player);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(wait_for([&] { return player.is_finished(); }));
    connect(new_file.get(), nullptr);

    // The speaker file keeps everything of one format: the old file's part,
    // then the new file whole. Of the old file only what had been heard by
    // the stop may be there (a buffer finishing meanwhile at most), not the
    // pulled audio still waiting at the player.
    const Bytes heard = wav_samples(speaker());
    ASSERT_GE(heard.size(), fresh.size());
    EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), heard.end() - long(fresh.size())));
    const int32_t old_frames = int32_t(heard.size() - fresh.size()) / 2;
    EXPECT_LE(old_frames, heard_before_stop + 2 * 1600);
}

// Hands out a fixed list of buffers, then nothing.
class ListSource : public Producer {
public:
    AudioBuffer get_data(int32_t) override {
        std::lock_guard<std::mutex> l(m);
        return next < list.size() ? list[next++] : AudioBuffer::empty();
    }
    std::mutex m;
    std::vector<AudioBuffer> list;
    size_t next = 0;
};

// Formats a crafted file may claim, beyond what the wave device takes: the
// playback ends unopened and says the device failed, and no buffer is sized
// by the format first (1,000 channels would have taken 115 MB).
TEST_F(PlayerTest, FormatTheDeviceDoesNotTakeEndsThePlaybackUnopened) {
    start_device();
    PlayerPCM player;
    const AudioFormat refused[] = {{3, 16, 8000}, {1, 24, 8000}, {1, 16, 96000}, {1, 16, 4000}, {1000, 16, 48000}};
    for (const AudioFormat& f : refused) {
        ListSource source;
        source.list.emplace_back(SharedBuffer(frame_bytes(f) * 100), f);
        const long before = peak_rss_kb();
        connect(&source, &player);
        ASSERT_TRUE(player.play());
        EXPECT_TRUE(wait_for([&] { return player.is_finished(); }, 5))
            << f.channels << "x" << f.bits << " at " << f.rate;
        EXPECT_TRUE(player.device_failed()) << f.channels << "x" << f.bits << " at " << f.rate;
        EXPECT_LT(peak_rss_kb() - before, 32 * 1024) << f.channels << "x" << f.bits << " at " << f.rate;
        connect(&source, nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(speaker()));
    // The next file of a format the device takes plays as usual.
    auto r = reader_of("ok.wav", Layout{}, ramp16(800));
    connect(r.get(), &player);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(wait_for([&] { return player.is_finished(); }));
    EXPECT_FALSE(player.device_failed());
    connect(r.get(), nullptr);
    EXPECT_EQ(wav_samples(speaker()), ramp16(800));
}

TEST_F(PlayerTest, NewFormatPlaysWholeOnAFreshDevice) {
    start_device();
    ListSource source;
    for (int i = 0; i < 3; ++i) {
        const Bytes b = ramp16(1600, i * 1600);
        source.list.emplace_back(SharedBuffer(int32_t(b.size()), b.data()), AudioFormat{1, 16, 8000});
    }
    Bytes second;
    for (int i = 0; i < 2; ++i) {
        const Bytes b = ramp16(3200, 7777 + i * 3200);
        second.insert(second.end(), b.begin(), b.end());
        source.list.emplace_back(SharedBuffer(int32_t(b.size()), b.data()), AudioFormat{1, 16, 16000});
    }
    PlayerPCM player;
    connect(&source, &player);
    ASSERT_TRUE(player.play());
    // The speaker starts its file afresh for the new format: in the end it
    // holds the second part, none of it lost at the change.
    ASSERT_TRUE(wait_for([&] { return wav_samples(speaker()).size() >= second.size() && player.is_finished(); }));
    ASSERT_TRUE(wait_for([&] { return player.pending_frames() == 0; }));
    connect(&source, nullptr);
    EXPECT_EQ(wav_samples(speaker()), second);
    EXPECT_EQ(ffprobe(speaker(), "sample_rate"), "16000");
}

TEST_F(PlayerTest, PendingFramesRightAfterOpening) {
    start_device({{"audio_speed", "1"}});
    PlayerPCM player;
    Layout l;
    l.rate = 44100;
    auto r = reader_of("p.wav", l, ramp16(44100 * 2));
    connect(r.get(), &player);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(wait_for([&] { return player.pending_frames() > 0; }));
    EXPECT_LE(player.pending_frames(), 4 * PlayerPCM::kPullFrames);  // never more than was pulled
    player.stop();
    ASSERT_TRUE(wait_for([&] { return player.pending_frames() == 0; }));
    connect(r.get(), nullptr);
}

TEST_F(PlayerTest, PauseHoldsThePlaceAndPlayResumes) {
    start_device();
    PlayerPCM player;
    const Bytes audio = ramp16(8000 * 3);
    auto r = reader_of("pause.wav", Layout{}, audio);
    connect(r.get(), &player);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(wait_for([&] { return player.level(0) > 0.0; }));
    ASSERT_TRUE(player.pause());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int32_t pending = player.pending_frames();
    const int32_t position = r->position();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // 1.2 s of device time
    EXPECT_EQ(player.pending_frames(), pending);
    EXPECT_EQ(r->position(), position);
    EXPECT_FALSE(player.is_finished());
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(wait_for([&] { return player.is_finished(); }));
    connect(r.get(), nullptr);
    EXPECT_EQ(wav_samples(speaker()), audio);  // nothing lost or repeated around the pause
}

TEST(PlayerPCMDeathTest, PushingEndsTheProcess) {
    const testing_support::ScopedDeathTestStyle style("threadsafe");
    testing_support::TempDevice dev(file_audio_profile({}));
    EXPECT_DEATH(
        {
            PlayerPCM player;
            player.on_data(AudioBuffer::empty());
        },
        "");
}

}  // namespace
}  // namespace audio
