// Quantisation, bit counting, table choice, gain search and reservoir of the
// MP3 encoder, on injected values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "audio/mp3enc/state.h"
#include "mp3enc_test_support.h"

namespace {

struct EncoderFixture {
    std::unique_ptr<mp3enc::Encoder> p;
    explicit EncoderFixture(uint32_t rate = 44100, int channels = 1, int kbps = 64)
        : p(mp3enc::create_encoder(rate, channels, kbps)) {
        mp3enc::region_table_init(p->state.get());
    }
    mp3enc::State* s() const { return p->state.get(); }
};

TEST(Mp3EncStepTable, TruncatedPowersOfTwo) {
    const int64_t* t = mp3enc::step_table();
    EXPECT_EQ(t[0], 11680892270171214LL);  // floor(2^53.375)
    EXPECT_EQ(t[209], 18657);              // floor(2^14.1875)
    EXPECT_EQ(t[210], -16384);
    EXPECT_EQ(t[255], -5680159);  // -floor(2^22.4375)
    EXPECT_EQ(t[226], -131072);   // 2^17 exactly
}

// Relative error of the chords against exact 2^8 v^(3/4), per row of
// magnitudes [4^r, 4^(r+1)) (the first from 1). A chord of this concave
// curve lies below it by at most 4.4 %; a chord of the wrong interval is far
// off.
TEST(Mp3EncPow34, EveryRowIsWithinItsChordError) {
    for (int row = 0; row < 16; ++row) {
        const double lo = row == 0 ? 1.0 : std::pow(4.0, row);
        const double hi = std::pow(4.0, row + 1);
        double worst = 0;
        for (int k = 0; k <= 4000; ++k) {
            auto v = static_cast<uint64_t>(lo + (hi - lo) * k / 4000.0);
            if (v >= static_cast<uint64_t>(hi)) v = static_cast<uint64_t>(hi) - 1;
            const double exact = 256.0 * std::pow(static_cast<double>(v), 0.75);
            const double got = static_cast<double>(mp3enc::pow34(v));
            worst = std::max(worst, std::fabs(got - exact) / exact);
        }
        // Row 0 is dominated by the integer result at tiny v.
        EXPECT_LT(worst, row == 0 ? 0.06 : 0.044) << "row " << row;
        EXPECT_GT(worst, 0.04) << "row " << row;
    }
}

TEST(Mp3EncPow34, EndsAndLimits) {
    EXPECT_EQ(mp3enc::pow34(0), 99u);
    EXPECT_EQ(mp3enc::pow34((uint64_t{1} << 32) - 1), (14121 * ((uint64_t{1} << 32) - 1) + 0x8D62888A9A5ull) >> 14);
    EXPECT_EQ(mp3enc::pow34(uint64_t{1} << 32), uint64_t{1} << 32);
    EXPECT_EQ(mp3enc::pow34(uint64_t{1} << 40), uint64_t{1} << 32);
    // Row ends meet the curve: 2^8 v^(3/4) at v = 4^r is 2^(8 + 1.5 r).
    for (int r = 1; r < 16; ++r) {
        const uint64_t v = uint64_t{1} << (2 * r);
        const double exact = std::pow(2.0, 8 + 1.5 * r);
        // Within the truncation of the integer result.
        EXPECT_NEAR(static_cast<double>(mp3enc::pow34(v)), exact, std::max(2.0, exact * 1e-4)) << r;
    }
}

// The zero shortcut and the full arithmetic agree at every gain.
TEST(Mp3EncQuantize, ShortcutsAgreeWithFullArithmetic) {
    std::mt19937_64 gen(3);
    const int64_t* steps = mp3enc::step_table();
    std::vector<uint64_t> p(576);
    std::vector<uint32_t> ix(576);
    for (int g = 0; g < 256; g += 3) {
        const int64_t e = steps[g];
        for (auto& v : p) v = gen() >> (gen() % 64);
        // The quantiser runs only on values below the bit counter's limit.
        const uint64_t limit =
            e > 0 ? 0x0803800000000000ull / static_cast<uint64_t>(e) : static_cast<uint64_t>(-e) * 0x80380000ull;
        for (auto& v : p) v = std::min<uint64_t>({v, uint64_t{1} << 32, limit});
        mp3enc::quantize_granule(p.data(), ix.data(), e);
        for (int i = 0; i < 576; ++i) {
            uint64_t q;
            if (e > 0) {
                const auto t =
                    static_cast<uint64_t>((static_cast<unsigned __int128>(p[i]) * static_cast<uint64_t>(e)) >> 32);
                q = (t + 6642) >> 14;
            } else {
                q = ((p[i] / static_cast<uint64_t>(-e) >> 4) + 6642) >> 14;
            }
            ASSERT_EQ(ix[i], q) << "gain " << g << " p " << p[i];
        }
    }
}

// Three-quarter powers that quantise to exactly q at global gain 210.
std::vector<uint64_t> powers_for(const std::vector<uint32_t>& q) {
    std::vector<uint64_t> p(576, 0);
    for (size_t i = 0; i < q.size(); ++i) p[i] = uint64_t{q[i]} << 32;
    return p;
}

struct CountCase {
    const char* name;
    std::vector<uint32_t> q;
    int bits;
    int big_values;
    int count1;
    int count1table_select;
    int table_select0;
};

TEST(Mp3EncCountBits, InjectedGranules) {
    const CountCase cases[] = {
        // Pairs (3,1) (0,2): table 5 needs 6+6+3, table 6 5+5+3 bits; the
        // quadruple 1011 needs 6+3 in table A and 4+3 in table B.
        {"PairsAndQuadruple", {3, 1, 0, 2, 1, 0, 1, 1}, 13 + 7, 4, 8, 1, 6},
        // (16, 0): table 16 with one linbit (9+1+1) beats table 24 (8+4+1).
        {"EscapeOneLinbit", {16, 0}, 11, 2, 2, 0, 16},
        // (20, 0): tables 18 (9+3+1) and 24 (8+4+1) tie, the first wins.
        {"EscapeTieKeepsFirst", {20, 0}, 13, 2, 2, 0, 18},
        // (15, 15): table 16 counted with one linbit per 15 (8+2+2) beats 13
        // (16+2) and 15 (13+2); it is chosen as 14.
        {"FifteenAsTable16", {15, 15}, 12, 2, 2, 0, 14},
        {"Silence", {}, 0, 0, 0, 0, 0},
    };
    EncoderFixture f;
    for (const CountCase& c : cases) {
        mp3enc::GranuleInfo gi{};
        mp3enc::reset_granule(&gi);
        const auto p = powers_for(c.q);
        std::vector<uint32_t> ix(576);
        EXPECT_EQ(mp3enc::count_granule_bits(f.s(), ix.data(), p.data(), &gi), c.bits) << c.name;
        EXPECT_EQ(gi.big_values, c.big_values) << c.name;
        EXPECT_EQ(gi.count1, c.count1) << c.name;
        EXPECT_EQ(gi.count1table_select, c.count1table_select) << c.name;
        EXPECT_EQ(gi.table_select[0], c.table_select0) << c.name;
        for (size_t i = 0; i < c.q.size(); ++i) EXPECT_EQ(ix[i], c.q[i]) << c.name << " " << i;
    }
}

TEST(Mp3EncCountBits, AllOnesUseQuadruplesOfTableB) {
    EncoderFixture f;
    mp3enc::GranuleInfo gi{};
    mp3enc::reset_granule(&gi);
    const auto p = powers_for(std::vector<uint32_t>(576, 1));
    std::vector<uint32_t> ix(576);
    // 144 quadruples of 1111: table A 6 + 4, table B 4 + 4 bits each.
    EXPECT_EQ(mp3enc::count_granule_bits(f.s(), ix.data(), p.data(), &gi), 144 * 8);
    EXPECT_EQ(gi.big_values, 0);
    EXPECT_EQ(gi.count1, 576);
    EXPECT_EQ(gi.count1table_select, 1);
}

TEST(Mp3EncCountBits, TooLargeValuesCost100000) {
    EncoderFixture f;
    mp3enc::GranuleInfo gi{};
    mp3enc::reset_granule(&gi);
    gi.global_gain = 0;
    std::vector<uint64_t> p(576, 0);
    p[10] = uint64_t{1} << 32;
    std::vector<uint32_t> ix(576);
    EXPECT_EQ(mp3enc::count_granule_bits(f.s(), ix.data(), p.data(), &gi), 100000);
}

TEST(Mp3EncRegions, RegionTableAt44100) {
    EncoderFixture f;
    struct Row {
        int n, region0, region1;
    };
    // Band boundaries at 44100 Hz: 0 4 8 12 16 20 24 30 36 44 52 62 74 90 110 ...
    const Row rows[] = {{2, 0, 0}, {20, 0, 1}, {100, 3, 4}, {576, 6, 7}, {36, 1, 2}};
    for (const Row& r : rows) {
        EXPECT_EQ(f.s()->region_table[r.n - 2], r.region0) << r.n;
        EXPECT_EQ(f.s()->region_table[r.n - 1], r.region1) << r.n;
    }
}

// Noise granule whose bit count falls strictly with the gain around the
// search start, so that the search's path is determined.
struct SearchFixture : EncoderFixture {
    std::vector<uint64_t> p = std::vector<uint64_t>(576);
    int bits_at(int gain) {
        mp3enc::GranuleInfo gi{};
        mp3enc::reset_granule(&gi);
        gi.global_gain = gain;
        std::vector<uint32_t> ix(576);
        return mp3enc::count_granule_bits(s(), ix.data(), p.data(), &gi);
    }
    SearchFixture() {
        std::mt19937 gen(11);
        std::normal_distribution<double> dist(0, 0.3);
        for (auto& v : p) {
            v = mp3enc::pow34(static_cast<uint64_t>(std::min(std::fabs(dist(gen)), 1.0) * 4294967296.0));
        }
    }
};

TEST(Mp3EncSearch, FindsTheGainThatFitsAndRemembersIt) {
    struct Row {
        int fit_gain;
        int next_step;
    };
    const Row rows[] = {{196, 4}, {193, 4}, {186, 4}, {181, 2}, {179, 2}, {170, 4}};
    for (const Row& r : rows) {
        SearchFixture f;
        for (int g = 160; g < 200; ++g) ASSERT_GT(f.bits_at(g), f.bits_at(g + 1)) << g;
        const int target = f.bits_at(r.fit_gain);
        mp3enc::GranuleInfo gi{};
        mp3enc::reset_granule(&gi);
        mp3enc::search_step(f.s(), &gi, f.p.data(), 0, target);
        EXPECT_EQ(gi.global_gain, r.fit_gain) << r.fit_gain;
        EXPECT_EQ(gi.part2_3_length, target) << r.fit_gain;
        EXPECT_EQ(f.s()->last_gain[0], r.fit_gain) << r.fit_gain;
        EXPECT_EQ(f.s()->search_step, r.next_step) << r.fit_gain;
        EXPECT_EQ(f.s()->last_gain[1], 180) << "the other channel keeps its gain";
    }
}

TEST(Mp3EncSearch, BudgetBelowEveryCountEndsAtTheQuietestGain) {
    SearchFixture f;
    mp3enc::GranuleInfo gi{};
    mp3enc::reset_granule(&gi);
    mp3enc::search_step(f.s(), &gi, f.p.data(), 0, 0);
    EXPECT_EQ(gi.part2_3_length, 0);
    EXPECT_LE(gi.global_gain, 255);
    for (uint32_t v : gi.ix) EXPECT_EQ(v, 0u);
}

TEST(Mp3EncReservoir, MaximumAndTargets) {
    {
        EncoderFixture f(44100, 1, 64);
        for (int frame_bits : {1664, 1672}) {
            mp3enc::reservoir_begin(f.p.get(), (frame_bits - 168) / 2, frame_bits);
            EXPECT_EQ(f.s()->reservoir_max, 4088);
        }
        // An empty reservoir gives 0.9 of the mean.
        f.s()->reservoir_size = 0;
        int t = 0, x = 0;
        mp3enc::reservoir_targets(f.p.get(), 748, &t, &x);
        EXPECT_EQ(t, 673);
        EXPECT_EQ(x, 0);
        // Above 0.9 of the maximum the excess is spent at once.
        f.s()->reservoir_size = 4000;
        mp3enc::reservoir_targets(f.p.get(), 748, &t, &x);
        EXPECT_EQ(t, 748 + (4000 - 3679));
        EXPECT_EQ(x, 2452 - (4000 - 3679));
    }
    {
        EncoderFixture f(44100, 2, 320);
        mp3enc::reservoir_begin(f.p.get(), 4000, 8352);
        EXPECT_EQ(f.s()->reservoir_max, 0);
    }
    {
        EncoderFixture f(22050, 1, 32);
        mp3enc::reservoir_begin(f.p.get(), 728, 832);
        EXPECT_EQ(f.s()->reservoir_max, 2040);
    }
}

TEST(Mp3EncReservoir, IntegerTargetEqualsTheDoubleFormula) {
    EncoderFixture f(44100, 1, 64);
    f.s()->reservoir_size = 0;
    for (int m = 0; m <= 11520; ++m) {
        int t = 0, x = 0;
        mp3enc::reservoir_targets(f.p.get(), m, &t, &x);
        ASSERT_EQ(t, static_cast<int>(m - 0.1 * m)) << m;
    }
}

TEST(Mp3EncReservoir, StuffingKeepsTheSizeAByteMultipleWithinTheMaximum) {
    EncoderFixture f(44100, 2, 128);
    f.s()->reservoir_max = 1000;
    struct Row {
        int size, mean, stuffing, after;
    };
    const Row rows[] = {{100, 10, 4, 96}, {101, 11, 6, 96}, {1013, 10, 13, 1000}, {0, 3, 1, 0}};
    for (const Row& r : rows) {
        f.s()->reservoir_size = r.size;
        mp3enc::reservoir_end(f.p.get(), r.mean);
        EXPECT_EQ(f.s()->stuffing, r.stuffing) << r.size;
        EXPECT_EQ(f.s()->reservoir_size, r.after) << r.size;
    }
}

TEST(Mp3EncTargets, MidSideRescaleKeepsTheMaximum) {
    int t[2] = {3000, 1000};
    mp3enc::ms_rescale(t, 2000);
    EXPECT_EQ(t[0], 1500);
    EXPECT_EQ(t[1], 500);
    int u[2] = {700, 300};
    mp3enc::ms_rescale(u, 2000);
    EXPECT_EQ(u[0], 700);
    EXPECT_EQ(u[1], 300);
}

}  // namespace
