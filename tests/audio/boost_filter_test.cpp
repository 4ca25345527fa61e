#include "audio/boost_filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace audio {
namespace {

class Collect : public Consumer {
public:
    void on_data(const AudioBuffer& b) override {
        const auto* p = reinterpret_cast<const int16_t*>(b.bytes());
        if (b.format.bits == 16) samples.insert(samples.end(), p, p + b.length() / 2);
        ++pushes;
        bytes += b.length();
    }
    std::vector<int16_t> samples;
    int pushes = 0;
    int32_t bytes = 0;
};

AudioBuffer pcm16(const std::vector<int16_t>& s, int32_t rate, int32_t channels = 1) {
    SharedBuffer b(int32_t(s.size() * 2));
    if (!s.empty()) std::memcpy(b.writable_data(), s.data(), s.size() * 2);
    return AudioBuffer(b, {channels, 16, rate});
}

// 1 kHz at 8 kHz with peaks of exactly 1,000.
std::vector<int16_t> tone(size_t n, size_t phase = 0) {
    static const int16_t period[8] = {0, 707, 1000, 707, 0, -707, -1000, -707};
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = period[(i + phase) % 8];
    return s;
}

struct CurveCase {
    int factor;
    int32_t x2, y2, x3, y3;
};

TEST(BoostFilter, CurveForEachFactor) {
    const CurveCase cases[] = {
        {1, 2000, 2000, 30000, 30000}, {2, 2000, 2000, 16000, 30000}, {3, 2000, 2625, 11125, 30000},
        {4, 2000, 3250, 8687, 30000},  {8, 2000, 5750, 5031, 30000},  {0, 2000, 2000, 30000, 30000},  // below 2 is off
    };
    for (const CurveCase& c : cases) {
        BoostFilter f;
        f.set_factor(c.factor);
        const BoostFilter::Curve k = f.curve();
        EXPECT_EQ(k.x1, 750);
        EXPECT_EQ(k.y1, 750);
        EXPECT_EQ(k.x2, c.x2) << "F=" << c.factor;
        EXPECT_EQ(k.y2, c.y2) << "F=" << c.factor;
        EXPECT_EQ(k.x3, c.x3) << "F=" << c.factor;
        EXPECT_EQ(k.y3, c.y3) << "F=" << c.factor;
    }
}

struct GainCase {
    int factor;
    int32_t value;
    int32_t gain;
};

TEST(BoostFilter, GainsOfPeaks) {
    const GainCase cases[] = {
        {8, 1000, 28672}, {8, -1000, 28672}, {2, 3000, 21845},  {1, 700, 16384}, {2, 749, 16384},
        {4, 1, 16384},    {8, 749, 16384},   {8, 32767, 16384}, {8, 0, 16384},  // no peak counted yet: unity, no fade-in from silence
    };
    for (const GainCase& c : cases) {
        BoostFilter f;
        f.set_factor(c.factor);
        EXPECT_EQ(f.gain(c.value), c.gain) << "F=" << c.factor << " v=" << c.value;
    }
}

TEST(BoostFilter, FactorsBelowTwoSwitchOff) {
    for (int factor : {-3, 0, 1}) {
        BoostFilter f;
        f.set_factor(8);
        f.set_factor(factor);
        EXPECT_EQ(f.factor(), 1);
    }
}

TEST(BoostFilter, PassesUnchangedWhenOffOrNotMono16) {
    struct Case {
        int factor;
        AudioFormat format;
    } cases[] = {{1, {1, 16, 8000}}, {8, {1, 8, 8000}}, {8, {2, 16, 8000}}};
    for (const Case& c : cases) {
        BoostFilter f;
        Collect out;
        connect(&f, &out);
        f.set_factor(c.factor);
        const std::vector<int16_t> in = tone(1600);
        AudioBuffer b = pcm16(in, 8000);
        b.format = c.format;
        f.on_data(b);
        EXPECT_EQ(out.bytes, 3200);
        EXPECT_EQ(f.held_samples(), 0);
        if (c.format.bits == 16) {
            EXPECT_EQ(out.samples, in);
        }
        connect(&f, nullptr);
    }
}

TEST(BoostFilter, SilenceIsReleasedUnchangedAfterMoreThanOneSecond) {
    BoostFilter f;
    Collect out;
    connect(&f, &out);
    f.set_factor(8);
    const std::vector<int16_t> quiet(1600, 0);
    for (int i = 1; i <= 5; ++i) {
        f.on_data(pcm16(quiet, 8000));
        EXPECT_EQ(out.bytes, 0) << "after " << i * 1600 << " samples";
    }
    f.on_data(pcm16(quiet, 8000));  // 9,600 waiting > 8,000
    EXPECT_EQ(out.samples.size(), 9600u);
    EXPECT_EQ(f.held_samples(), 0);
    for (int16_t s : out.samples) ASSERT_EQ(s, 0);
    connect(&f, nullptr);
}

TEST(BoostFilter, ToneIsRaisedByCurveAndLast100msWait) {
    BoostFilter f;
    Collect out;
    connect(&f, &out);
    f.set_factor(8);
    std::vector<int16_t> in;
    for (int call = 0; call < 5; ++call) {
        const std::vector<int16_t> part = tone(1600, in.size());
        in.insert(in.end(), part.begin(), part.end());
        f.on_data(pcm16(part, 8000));
        EXPECT_EQ(f.held_samples(), 800) << "call " << call;
    }
    ASSERT_EQ(out.samples.size(), in.size() - 800);
    for (size_t i = 0; i < out.samples.size(); ++i)
        ASSERT_EQ(out.samples[i], int16_t(int32_t(in[i]) * 28672 / 16384)) << "sample " << i;
    EXPECT_EQ(out.samples[2], 1750);
    EXPECT_EQ(out.samples[3], 1237);
    connect(&f, nullptr);
}

TEST(BoostFilter, SwitchingOffHandsHeldSamplesOnAtOnce) {
    BoostFilter f;
    Collect out;
    connect(&f, &out);
    f.set_factor(8);
    const std::vector<int16_t> a = tone(1600);
    f.on_data(pcm16(a, 8000));
    ASSERT_EQ(out.samples.size(), 800u);

    f.set_factor(1);  // the 800 held back follow at once, untouched
    ASSERT_EQ(out.samples.size(), 1600u);
    EXPECT_EQ(std::vector<int16_t>(out.samples.begin() + 800, out.samples.end()),
              std::vector<int16_t>(a.begin() + 800, a.end()));
    EXPECT_EQ(f.held_samples(), 0);

    const std::vector<int16_t> b(1600, 123);
    f.on_data(pcm16(b, 8000));
    f.set_factor(8);  // on again: nothing stale comes back
    const std::vector<int16_t> c = tone(1600);
    f.on_data(pcm16(c, 8000));
    EXPECT_EQ(out.samples.size(), 3200u + 800u);
    EXPECT_EQ(std::vector<int16_t>(out.samples.begin() + 1600, out.samples.begin() + 3200), b);
    EXPECT_EQ(out.samples[3200 + 2], 1750);  // the new tone, raised
    connect(&f, nullptr);
}

TEST(BoostFilter, ResetDropsTheTail) {
    BoostFilter f;
    Collect out;
    connect(&f, &out);
    f.set_factor(4);
    f.on_data(pcm16(tone(1600), 8000));
    const size_t before = out.samples.size();
    EXPECT_GT(f.held_samples(), 0);
    f.reset();
    EXPECT_EQ(f.held_samples(), 0);
    EXPECT_EQ(out.samples.size(), before);
    connect(&f, nullptr);
}

TEST(BoostFilter, LoudInputIsClippedNotWrapped) {
    // One long half-wave: its counted peak (1,000, gain 1.75) lies before
    // the last 100 ms, a far louder sample after it, still inside the same
    // half-wave, gets the same gain and must saturate instead of wrapping.
    BoostFilter f;
    f.set_factor(8);
    std::vector<int16_t> s(16000, 100);
    s[0] = 0;
    s[100] = 1000;
    s[15500] = 30000;
    for (size_t i = 15900; i < s.size(); ++i) s[i] = -100;
    f.process(s.data(), int32_t(s.size()), 8000);
    EXPECT_EQ(s[100], 1750);
    EXPECT_EQ(s[15500], 32767);
}

TEST(BoostFilter, ShortInputIsHeldWhole) {
    BoostFilter f;
    f.set_factor(8);
    std::vector<int16_t> s = tone(700);  // less than 100 ms at 8 kHz
    EXPECT_EQ(f.process(s.data(), int32_t(s.size()), 8000), 0);
    EXPECT_EQ(f.process(s.data(), 0, 8000), 0);
    EXPECT_EQ(f.process(s.data(), int32_t(s.size()), 0), 0);
}

}  // namespace
}  // namespace audio
