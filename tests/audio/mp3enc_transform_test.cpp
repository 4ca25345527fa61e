// The MP3 encoder's filter bank and transform against a double-precision
// evaluation of the standard's analysis formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "audio/mp3enc/state.h"
#include "audio/mp3enc/tables.h"
#include "mp3enc_test_support.h"

namespace {

// Spectral values of granule 1 of a frame at the start of buf, in units of
// full scale, by the textbook formulas. The forward MDCT carries 1/9 so that
// a standard decoder's unnormalised inverse gives the input back.
std::vector<double> reference_granule1(const std::vector<int16_t>& buf, int lowpass_band) {
    double c[512];
    for (int i = 0; i < 512; ++i) c[i] = mp3enc::tables::kSynthesisWindow[i] / 65536.0 / 32.0;
    auto granule = [&](int base) {
        std::vector<std::array<double, 32>> slots(18);
        for (int t = 0; t < 18; ++t) {
            double y[64] = {};
            for (int i = 0; i < 512; ++i) y[i % 64] += c[i] * buf[base + 32 * t + 511 - i] / 32768.0;
            for (int k = 0; k < 32; ++k) {
                double sum = 0;
                for (int i = 0; i < 64; ++i) sum += std::cos((2 * k + 1) * (i - 16) * M_PI / 64) * y[i];
                slots[t][k] = (t % 2 == 1 && k % 2 == 1) ? -sum : sum;
            }
        }
        return slots;
    };
    const auto g0 = granule(0);
    const auto g1 = granule(576);
    std::vector<double> xr(576, 0.0);
    for (int b = 0; b < lowpass_band; ++b) {
        for (int k = 0; k < 18; ++k) {
            double sum = 0;
            for (int i = 0; i < 36; ++i) {
                const double z = (i < 18 ? g0[i][b] : g1[i - 18][b]) * std::sin(M_PI / 36 * (i + 0.5));
                sum += z * std::cos(M_PI / 72 * (2 * i + 19) * (2 * k + 1));
            }
            xr[18 * b + k] = sum / 9.0;
        }
    }
    const double ci[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    for (int b = 1; b < 32; ++b) {
        for (int i = 0; i < 8; ++i) {
            const double cs = 1 / std::sqrt(1 + ci[i] * ci[i]);
            const double ca = ci[i] * cs;
            const double lo = xr[18 * b - 1 - i];
            const double up = xr[18 * b + i];
            xr[18 * b - 1 - i] = lo * cs + up * ca;
            xr[18 * b + i] = up * cs - lo * ca;
        }
    }
    return xr;
}

std::vector<double> fixed_granule1(mp3enc::Encoder* p, const std::vector<int16_t>& buf) {
    mp3enc::transform_granules(p->state.get(), buf.data(), buf.data());
    std::vector<double> xr(576);
    for (int i = 0; i < 576; ++i) xr[i] = p->state->gi[1][0].xr[i] / 4294967296.0;
    return xr;
}

struct SignalCase {
    const char* name;
    int kbps;  // decides the low-pass band at 44100 Hz
    bool noise;
};

TEST(Mp3EncTransform, MatchesTheDoubleReference) {
    const SignalCase cases[] = {{"SineFullBand", 320, false}, {"NoiseFullBand", 320, true}, {"NoiseBand20", 64, true}};
    for (const SignalCase& c : cases) {
        const auto p = mp3enc::create_encoder(44100, 1, c.kbps);
        ASSERT_NE(p, nullptr);
        std::vector<int16_t> buf(2014);
        std::mt19937 gen(5);
        std::uniform_int_distribution<int> dist(-20000, 20000);
        for (size_t i = 0; i < buf.size(); ++i) {
            buf[i] = c.noise ? static_cast<int16_t>(dist(gen))
                             : static_cast<int16_t>(std::lround(16384 * std::sin(0.54 * i)));
        }
        const auto got = fixed_granule1(p.get(), buf);
        const auto want = reference_granule1(buf, p->state->lowpass_band);
        double peak = 0, worst = 0;
        for (int i = 0; i < 576; ++i) {
            peak = std::max(peak, std::fabs(want[i]));
            worst = std::max(worst, std::fabs(got[i] - want[i]));
        }
        EXPECT_LT(worst, 2e-4 * peak) << c.name << " peak " << peak;
    }
}

// The two kernels alone, on many random inputs from full scale down to a
// quiet signal, against the textbook sums: the factorisations must not cost
// precision in any output or at any level.
struct KernelCase {
    const char* name;
    bool mdct;         // else the analysis window
    double amplitude;  // samples, or sub-band values for the MDCT
    double tolerance;  // of the peak output of each input
};

TEST(Mp3EncTransform, KernelsMatchTheTextbookSums) {
    const KernelCase cases[] = {
        {"analysis at full scale", false, 32767, 1e-4},
        {"analysis of a quiet signal", false, 30, 1e-4},
        {"MDCT of full-scale sub-band values", true, 1e11, 4e-4},
        {"MDCT of quiet sub-band values", true, 1e6, 4e-4},
    };
    std::mt19937 gen(17);
    for (const KernelCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::uniform_real_distribution<double> dist(-c.amplitude, c.amplitude);
        double worst = 0;
        for (int trial = 0; trial < 500; ++trial) {
            std::vector<double> want, got;
            if (!c.mdct) {
                int16_t x[512];
                for (auto& v : x) v = static_cast<int16_t>(std::lround(dist(gen)));
                int64_t out[32];
                mp3enc::analysis_window(x, out);
                double y[64] = {};
                for (int i = 0; i < 512; ++i) y[i % 64] += mp3enc::tables::kSynthesisWindow[i] * double(x[511 - i]);
                for (int k = 0; k < 32; ++k) {
                    double sum = 0;
                    for (int i = 0; i < 64; ++i) sum += std::cos((2 * k + 1) * (i - 16) * M_PI / 64) * y[i];
                    want.push_back(sum);
                    got.push_back(double(out[k]));
                }
            } else {
                int64_t in[36], out[18];
                for (auto& v : in) v = static_cast<int64_t>(dist(gen));
                mp3enc::mdct18(in, out);
                for (int k = 0; k < 18; ++k) {
                    double sum = 0;
                    for (int i = 0; i < 36; ++i)
                        sum +=
                            in[i] * std::sin(M_PI / 36 * (i + 0.5)) * std::cos(M_PI / 72 * (2 * i + 19) * (2 * k + 1));
                    want.push_back(sum / 9.0 / 16.0);  // 1/9, and the 2^4 from sub-band to spectral scale
                    got.push_back(double(out[k]));
                }
            }
            double peak = 0, err = 0;
            for (size_t k = 0; k < want.size(); ++k) {
                peak = std::max(peak, std::fabs(want[k]));
                err = std::max(err, std::fabs(got[k] - want[k]));
            }
            worst = std::max(worst, err / peak);
        }
        EXPECT_LT(worst, c.tolerance);
    }
}

TEST(Mp3EncTransform, SilenceGivesZeros) {
    const auto p = mp3enc::create_encoder(44100, 2, 128);
    std::vector<int16_t> buf(2014, 0);
    mp3enc::transform_granules(p->state.get(), buf.data(), buf.data());
    for (int gr = 0; gr < 2; ++gr)
        for (int ch = 0; ch < 2; ++ch)
            for (int64_t v : p->state->gi[gr][ch].xr) ASSERT_EQ(v, 0);
}

TEST(Mp3EncTransform, SineAt3790HzPeaksAtLine99) {
    const auto p = mp3enc::create_encoder(44100, 1, 64);
    std::vector<int16_t> buf(2014);
    for (size_t i = 0; i < buf.size(); ++i)
        buf[i] = static_cast<int16_t>(std::lround(16384 * std::sin(2 * M_PI * 3790 / 44100 * i)));
    const auto xr = fixed_granule1(p.get(), buf);
    int peak = 0;
    for (int i = 0; i < 576; ++i)
        if (std::fabs(xr[i]) > std::fabs(xr[peak])) peak = i;
    EXPECT_EQ(peak, 99);
    EXPECT_NEAR(std::fabs(xr[peak]), 0.485, 0.02);
}

TEST(Mp3EncTransform, LowPassBand22ZeroesLines404Up) {
    const auto p = mp3enc::create_encoder(22050, 1, 32);
    ASSERT_EQ(p->state->lowpass_band, 22);
    std::vector<int16_t> buf(2014);
    std::mt19937 gen(9);
    std::uniform_int_distribution<int> dist(-30000, 30000);
    bool boundary_nonzero = false;
    for (int frame = 0; frame < 4; ++frame) {
        for (auto& v : buf) v = static_cast<int16_t>(dist(gen));
        mp3enc::transform_granules(p->state.get(), buf.data(), buf.data());
        const int64_t* xr = p->state->gi[0][0].xr;
        for (int i = 404; i < 576; ++i) ASSERT_EQ(xr[i], 0) << i;
        for (int i = 396; i < 404; ++i) boundary_nonzero |= xr[i] != 0;
    }
    // The butterflies also cross into the first cut band.
    EXPECT_TRUE(boundary_nonzero);
}

}  // namespace
