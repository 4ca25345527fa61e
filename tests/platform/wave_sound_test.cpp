#include "platform/system/memory_status.h"
#include "tests/platform/wave_test_support.h"

namespace {

using namespace wave_testing;
using testing_support::TempDevice;

TEST(SndPlaySound, PlaysADeviceFileToTheSpeakerAndWaitsForIt) {
    TempDevice device(wave_profile());
    const Format f{1, 16, 22050};
    const Bytes audio = random_bytes(22050 * 2, 8);  // 1 s: 50 ms at 20 times speed
    write_file(device.host("Program Files/Voxtrel/RecEnd.wav"), wav_bytes(f, audio));

    auto started = std::chrono::steady_clock::now();
    // Names are found without regard to case, and either separator works.
    EXPECT_TRUE(ce::sndPlaySound(u"\\program files\\VOXTREL/recend.WAV", ce::SND_SYNC));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_GE(seconds, 1.0 / 20) << "returned before the sound was heard";

    Bytes speaker = read_file(device.host(".device/speaker.wav"));
    ASSERT_GE(speaker.size(), 44u);
    EXPECT_TRUE(Bytes(speaker.begin() + 44, speaker.end()) == audio);
}

TEST(SndPlaySound, RefusesWhatItCannotPlay) {
    TempDevice device(wave_profile());
    write_file(device.host("Windows/broken.wav"), {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
    write_file(device.host("Windows/adpcm.wav"), [] {
        Bytes b = wav_bytes(Format{1, 16, 8000}, Bytes(100));
        b[20] = 2;  // format tag
        return b;
    }());
    write_file(device.host("Windows/quad.wav"), wav_bytes(Format{4, 16, 8000}, Bytes(800)));
    for (const char16_t* name : {u"\\Windows\\missing.wav", u"\\Windows\\broken.wav", u"\\Windows\\adpcm.wav",
                                 u"\\Windows\\quad.wav", u"\\..\\..\\etc\\passwd"}) {
        EXPECT_FALSE(ce::sndPlaySound(name, ce::SND_SYNC));
    }
    EXPECT_TRUE(ce::sndPlaySound(nullptr, ce::SND_SYNC)) << "stopping a sound that does not play succeeds";
}

TEST(SndPlaySound, PlaysWhileAnotherOutputDeviceIsOpen) {
    TempDevice device(wave_profile());
    write_file(device.host("beep.wav"), wav_bytes(Format{1, 8, 8000}, random_bytes(800, 1)));
    const auto wf = Format{2, 16, 44100}.wave();
    ce::HWAVEOUT h = nullptr;
    ASSERT_EQ(ce::waveOutOpen(&h, ce::WAVE_MAPPER, &wf, 0, 0, ce::CALLBACK_NULL), ce::MMSYSERR_NOERROR);
    EXPECT_TRUE(ce::sndPlaySound(u"\\beep.wav", ce::SND_SYNC));
    EXPECT_EQ(ce::waveOutClose(h), ce::MMSYSERR_NOERROR);
}

TEST(GlobalMemoryStatus, ReportsTheMachineOrTheProfile) {
    {
        TempDevice device(wave_profile());
        ce::MEMORYSTATUS m{};
        ce::GlobalMemoryStatus(&m);
        EXPECT_EQ(m.dwLength, sizeof m);
        EXPECT_GT(m.dwTotalPhys, 0u);
        EXPECT_GT(m.dwAvailPhys, 0u);
        EXPECT_LE(m.dwAvailPhys, m.dwTotalPhys);
        EXPECT_LE(m.dwMemoryLoad, 100u);
        EXPECT_LE(m.dwAvailVirtual, m.dwTotalVirtual);
    }
    struct Case {
        const char* avail;
        const char* total;
        std::size_t expect_avail, expect_total;
        unsigned load;
    } cases[] = {
        {"999999", "4000000", 999999, 4000000, 75},
        {"0", "1000", 0, 1000, 100},
        {"5000", "1000", 5000, 5000, 0},  // never more free than there is
    };
    for (const auto& c : cases) {
        TempDevice device(wave_profile({{"memory_avail_phys", c.avail}, {"memory_total_phys", c.total}}));
        ce::MEMORYSTATUS m{};
        ce::GlobalMemoryStatus(&m);
        EXPECT_EQ(m.dwAvailPhys, c.expect_avail);
        EXPECT_EQ(m.dwTotalPhys, c.expect_total);
        EXPECT_EQ(m.dwMemoryLoad, c.load);
    }
}

}  // namespace
