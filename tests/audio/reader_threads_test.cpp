// The player thread pulls while the GUI thread asks for the position and
// seeks (with prepare_seek first, as the Document does): every reader and
// decoder must take that without a crash, a deadlock or data from nowhere.
#include "audio/codec_registry.h"

#include "tests/audio/decode_fixtures.h"
#include "tests/audio/wave_device_fixture.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace audio {
namespace {

using namespace wav_fixtures;
using namespace decode_fixtures;

TEST(ReaderThreads, PullsAndSeeksFromTwoThreads) {
    testing_support::TempDevice dev;
    const auto host = [&](const std::string& n) { return dev.host("Temp/" + n); };
    std::filesystem::create_directories(dev.host("Temp"));
    ASSERT_TRUE(make_tone(host("s8.wav"), 8000, 1, 3.0));
    ASSERT_TRUE(make_tone(host("s44.wav"), 44100, 2, 3.0));
    const std::string s8 = quoted(host("s8.wav")), s44 = quoted(host("s44.wav"));
    ASSERT_TRUE(sh("sox " + s8 + " -e ms-adpcm " + quoted(host("adpcm.wav"))));
    ASSERT_TRUE(sh("sox " + s8 + " -e gsm-full-rate " + quoted(host("gsm.wav"))));
    ASSERT_TRUE(sh("lame --quiet -b 128 " + s44 + " " + quoted(host("a.mp3"))));
    ASSERT_TRUE(sh("oggenc -Q -o " + quoted(host("a.ogg")) + " " + s44));
    ASSERT_TRUE(sh("mpcenc --silent --overwrite " + s44 + " " + quoted(host("a.mpc"))));
    for (const char* name : {"s44.wav", "adpcm.wav", "gsm.wav", "a.mp3", "a.ogg", "a.mpc"}) {
        SCOPED_TRACE(name);
        auto r = open_reader(u"\\Temp\\" + std::u16string(name, name + std::char_traits<char>::length(name)));
        ASSERT_TRUE(r);
        AudioSourceInfo* info = r->info();
        const int32_t size = info->size();
        const int32_t frame = info->channels() * 2;
        std::atomic<bool> done{false};
        std::atomic<long> pulled{0};
        std::thread player([&] {
            // Keeps playing from wherever the last seek put it.
            while (!done) {
                const AudioBuffer b = r->producer()->get_data(4096);
                if (b.length() % frame != 0) ADD_FAILURE() << "partial frame";
                pulled += b.length();
                if (b.length() == 0) std::this_thread::yield();
            }
        });
        // The seeks must meet a player that is really pulling; on a busy
        // machine the thread may not have run at all before they are done.
        if (!wait_for([&] { return pulled.load() > 0; }, 10)) {
            done = true;
            player.join();
            FAIL() << "the player never got data";
        }
        uint32_t x = 1;
        for (int i = 0; i < 300; ++i) {
            x = x * 1103515245 + 12345;
            r->prepare_seek();
            info->seek(int32_t(int64_t(size) * ((x >> 8) % 1000) / 1000) - (i % 7 == 0 ? size : 0));
            const int32_t p = info->position();
            EXPECT_GE(p, 0);
            EXPECT_GE(info->current_time(), 0.0);
            if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        done = true;
        player.join();
        EXPECT_GT(pulled.load(), 0);
        // After the storm of seeks playing from the start gives data again.
        r->prepare_seek();
        info->seek(0);
        long after = 0;
        for (int i = 0; i < 8 && after == 0; ++i) after += r->producer()->get_data(4096).length();
        EXPECT_GT(after, 0) << "no data after the seeks";
    }
}

}  // namespace
}  // namespace audio
