// The sdl backend on SDL's dummy driver, which has no hardware behind it:
// capture hears silence and playback plays into nothing, at SDL's pace.
#include "tests/platform/wave_test_support.h"

#include <algorithm>
#include <cstdlib>

namespace {

using namespace wave_testing;
using testing_support::TempDevice;

class SdlDummyDriver : public testing::Test {
protected:
    void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { ::unsetenv("SDL_AUDIODRIVER"); }
    TempDevice device_{wave_profile({{"audio", "sdl"}})};
};

TEST_F(SdlDummyDriver, CaptureFillsBuffersWithSilence) {
    const Format f{1, 8, 8000};
    const auto wf = f.wave();
    ce::HWAVEIN h = nullptr;
    ASSERT_EQ(ce::waveInOpen(&h, ce::WAVE_MAPPER, &wf, 0, 0, ce::CALLBACK_NULL), ce::MMSYSERR_NOERROR);
    Buffers buffers({Bytes(400, 1), Bytes(400, 1)});  // not silence before capture
    for (auto& x : buffers.headers) {
        ASSERT_EQ(ce::waveInPrepareHeader(h, &x, sizeof x), ce::MMSYSERR_NOERROR);
        ASSERT_EQ(ce::waveInAddBuffer(h, &x, sizeof x), ce::MMSYSERR_NOERROR);
    }
    ASSERT_EQ(ce::waveInStart(h), ce::MMSYSERR_NOERROR);
    ASSERT_TRUE(eventually([&] { return buffers.all_done(); }));
    Bytes got = buffers.recorded();
    EXPECT_EQ(got.size(), 800u);
    EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](std::uint8_t b) { return b == 0x80; }));
    ASSERT_EQ(ce::waveInReset(h), ce::MMSYSERR_NOERROR);
    EXPECT_EQ(ce::waveInClose(h), ce::MMSYSERR_NOERROR);
}

TEST_F(SdlDummyDriver, PlaybackReturnsEveryBuffer) {
    const Format f{2, 16, 44100};
    const auto wf = f.wave();
    ce::HWAVEOUT h = nullptr;
    ASSERT_EQ(ce::waveOutOpen(&h, ce::WAVE_MAPPER, &wf, 0, 0, ce::CALLBACK_NULL), ce::MMSYSERR_NOERROR);
    Buffers buffers({random_bytes(4410 * 4, 1), random_bytes(4410 * 4, 2)});
    for (auto& x : buffers.headers) {
        ASSERT_EQ(ce::waveOutPrepareHeader(h, &x, sizeof x), ce::MMSYSERR_NOERROR);
        ASSERT_EQ(ce::waveOutWrite(h, &x, sizeof x), ce::MMSYSERR_NOERROR);
    }
    ASSERT_TRUE(eventually([&] { return buffers.all_done(); }));
    ce::MMTIME t{ce::TIME_SAMPLES, {}};
    ASSERT_EQ(ce::waveOutGetPosition(h, &t, sizeof t), ce::MMSYSERR_NOERROR);
    EXPECT_EQ(t.u.sample, 8820u);
    EXPECT_EQ(ce::waveOutClose(h), ce::MMSYSERR_NOERROR);
}

}  // namespace
