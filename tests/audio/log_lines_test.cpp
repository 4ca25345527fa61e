// The diagnostic lines of the recording queue and the recorder, with the
// log switched on as a user would.
#include "audio/recorder_pcm.h"
#include "audio/recording_queue.h"
#include "foundation/log.h"
#include "foundation/registry.h"
#include "tests/audio/wave_device_fixture.h"
#include "tests/support/device_log.h"

#include <gtest/gtest.h>

#include <atomic>

namespace audio {
namespace {

using namespace wav_fixtures;

class LogOn : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dev.host("Temp"));
        ASSERT_TRUE(write_registry_dword(u"HKEY_CURRENT_USER\\Software\\QUARN", u"Log", 1));
        get_log() << "";  // the log file is made anew now
    }
    void TearDown() override {
        write_registry_dword(u"HKEY_CURRENT_USER\\Software\\QUARN", u"Log", 0);
        get_log() << "";  // back to the null log before this device goes away
    }
    // Read from the host side: the log holds its file open for writing.
    std::u16string log_text() {
        std::u16string device_path = log_file_path();
        std::string relative;
        for (char16_t c : device_path.substr(1)) relative += c == u'\\' ? '/' : char(c);
        return testing_support::read_device_log_units(dev.host(relative));
    }
    testing_support::TempDevice dev{file_audio_profile({{"mic", "tone"}, {"wave_in_open_fails", "true"}})};
};

TEST_F(LogOn, QueueRefusalsAreLogged) {
    struct Case {
        uint64_t available;
        int32_t first;
        const char16_t* line;
    } cases[] = {
        {1u << 30, 10000001, u"ActiveBuffer::invalid1 size=10000001\n"},
        {999999, 8, u"ActiveBuffer::invalid2 status.dwAvailPhys=999999\n"},
    };
    for (const Case& c : cases) {
        // A writer that holds the first buffer until the end keeps the rest queued.
        struct Stuck : Consumer {
            void on_data(const AudioBuffer&) override {
                entered = true;
                while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::atomic<bool> entered{false}, released{false};
        } writer;
        ActiveBuffer q([&] { return c.available; });
        connect(&q, &writer);
        if (c.available >= ActiveBuffer::kMinAvailablePhys) {
            q.on_data(AudioBuffer(SharedBuffer(2), {1, 16, 8000}));
            ASSERT_TRUE(wait_for([&] { return writer.entered.load(); }));
        }
        q.on_data(AudioBuffer(SharedBuffer(c.first), {1, 16, 8000}));
        q.on_data(AudioBuffer(SharedBuffer(2), {1, 16, 8000}));
        EXPECT_FALSE(q.is_valid());
        writer.released = true;
        ASSERT_TRUE(wait_for([&] { return q.queued_count() == 0; }));
        connect(&q, nullptr);
        EXPECT_NE(log_text().find(c.line), std::u16string::npos)
            << std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line) - 1);
    }
}

TEST_F(LogOn, RecorderThatCannotOpenSaysSo) {
    {
        RecorderPCM rec(1, 8000, 16);
        EXPECT_FALSE(rec.is_ok());
    }
    const std::u16string text = log_text();
    EXPECT_NE(text.find(u"recorder bad open!!!!! waveInOpen=4\n"), std::u16string::npos);
    EXPECT_NE(text.find(u"recorder ~RecorderPCMImpl "), std::u16string::npos);
}

}  // namespace
}  // namespace audio
