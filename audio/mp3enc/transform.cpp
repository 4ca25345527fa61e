// MP3 encoder: polyphase analysis filter bank, long-block MDCT and alias
// reduction in 64-bit fixed point.
//
// Scales: the analysis window is D * 65536 = C * 2^21 (exact), so sub-band
// samples carry 2^36 per unit of full scale; the MDCT brings them to the
// 2^32 of the spectral values. Constants have 14 fractional bits, and every
// product with one is shifted right by 14 at once.
//
// Both transforms run once per sub-band sample or line on a device without
// floating point, so they are factorised: the matrixing is a 32-point
// type-III cosine transform split recursively into halves (Lee's
// factorisation), the MDCT an 18-point type-IV cosine transform reduced to
// two 9-point type-II transforms whose only factors are cos(k pi / 18). The
// factors that the reductions need on their inputs are folded into the
// window, so the windowing costs nothing extra.
#include <cmath>

#include "audio/mp3enc/state.h"
#include "audio/mp3enc/tables.h"

namespace mp3enc {

namespace {

constexpr double kPi = 3.14159265358979323846;

int64_t q14(double v) {
    return static_cast<int64_t>(std::lround(v * 16384.0));
}

[[gnu::always_inline]] inline int64_t mul14(int64_t x, int64_t c) {
    return (x * c) >> 14;
}

// How many of the largest sizes of the matrixing divide by the sine in their
// upper half (see dct3).
constexpr int kStableSizes = 2;

struct TransformConstants {
    // The odd halves' factors of the matrixing for N = 32, 16, 8, 4, 2, one
    // run after the other (16 + 8 + 4 + 2 + 1 values): 1 / (2 cos((2k+1) pi /
    // 2N)), or 1 / (2 sin(...)) in the upper half of the stable sizes.
    int64_t lee[31];
    // The MDCT's window, times 16/9 (the forward transform's 1/9 with the 2^4
    // between the sub-band and spectral scales, less the 2^8 of the final
    // shift), times 1 / (2 cos((2m+1) pi / 72)) for the line m of the folded
    // 18-point input that sample i lands on.
    int64_t window[36];
    // 1 / (2 cos((2n+1) pi / 36)): the inputs of the odd half's 9-point
    // transform.
    int64_t odd9[9];
};

// The line m of the folded 18-point input that windowed sample i of the 36
// goes into: u[m] = -z[26-m] - z[27+m] for m < 9, u[m] = z[m-9] - z[26-m]
// for m >= 9.
int folded_line(int i) {
    if (i < 9) return i + 9;
    if (i < 27) return 26 - i;
    return i - 27;
}

TransformConstants make_constants() {
    TransformConstants c{};
    int at = 0;
    int level = 0;
    for (int n = 32; n >= 2; n /= 2, ++level) {
        for (int k = 0; k < n / 2; ++k) {
            const double theta = (2 * k + 1) * kPi / (2 * n);
            const bool by_sine = level < kStableSizes && k >= n / 4;
            c.lee[at++] = q14(1.0 / (2.0 * (by_sine ? std::sin(theta) : std::cos(theta))));
        }
    }
    for (int i = 0; i < 36; ++i) {
        const int m = folded_line(i);
        c.window[i] = q14(std::sin(kPi / 36 * (i + 0.5)) * 16.0 / 9.0 / (2.0 * std::cos((2 * m + 1) * kPi / 72)));
    }
    for (int n = 0; n < 9; ++n) c.odd9[n] = q14(1.0 / (2.0 * std::cos((2 * n + 1) * kPi / 36)));
    return c;
}

const TransformConstants& constants() {
    static const TransformConstants c = make_constants();
    return c;
}

// cos(k pi / 18), k = 1 to 8.
constexpr int64_t kC1 = 16135, kC2 = 15396, kC3 = 14189, kC4 = 12551;
constexpr int64_t kC5 = 10531, kC6 = 8192, kC7 = 5604, kC8 = 2845;

constexpr int64_t kCs[8] = {14049, 14446, 15559, 16111, 16311, 16370, 16382, 16384};
constexpr int64_t kCa[8] = {-8429, -7729, -5134, -2980, -1550, -671, -233, -61};

// Type-III cosine transform of size N, out[k] = sum_j cos((2k+1) j pi / 2N)
// in[j] (Lee's factorisation). The even inputs form the same transform of
// size N/2. The odd ones form a type-IV transform O of size N/2, and with
// theta_k = (2k+1) pi / 2N:
//   2 cos(theta_k) O[k] = C(w)[k],          w[m] = in[2m-1] + in[2m+1],
//   2 sin(theta_k) O[k] = (-1)^k C(v)[k],   v[j] = in[N-1-2j] - in[N+1-2j],
// C the type-III transform of size N/2 (terms beyond the inputs are 0).
// Dividing by the cosine alone would multiply the errors of the upper
// outputs by up to 1 / (2 cos(31 pi / 64)) = 10; in the Stable sizes the
// upper half divides by the sine instead, so no factor exceeds 1 / sqrt(2),
// at the price of the second half-size transform. The sizes are constants,
// so the compiler unrolls every loop.
template <int N, int Stable>
[[gnu::always_inline]] inline void dct3(const int64_t* in, int64_t* out, const int64_t* lee) {
    if constexpr (N == 1) {
        out[0] = in[0];
    } else {
        constexpr int H = N / 2;
        int64_t even_in[H], w[H], even_out[H], cos_out[H];
#pragma GCC unroll 16
        for (int m = 0; m < H; ++m) even_in[m] = in[2 * m];
        w[0] = in[1];
#pragma GCC unroll 16
        for (int m = 1; m < H; ++m) w[m] = in[2 * m - 1] + in[2 * m + 1];
        dct3<H, Stable - 1>(even_in, even_out, lee + H);
        dct3<H, Stable - 1>(w, cos_out, lee + H);
        if constexpr (Stable > 0) {
            int64_t v[H], sin_out[H];
            v[0] = in[N - 1];
#pragma GCC unroll 16
            for (int j = 1; j < H; ++j) v[j] = in[N - 1 - 2 * j] - in[N + 1 - 2 * j];
            dct3<H, Stable - 1>(v, sin_out, lee + H);
#pragma GCC unroll 16
            for (int k = 0; k < H; ++k) {
                int64_t o;
                if (k < H / 2) {
                    o = mul14(cos_out[k], lee[k]);
                } else {
                    o = mul14(sin_out[k], lee[k]);
                    if (k & 1) o = -o;
                }
                out[k] = even_out[k] + o;
                out[N - 1 - k] = even_out[k] - o;
            }
        } else {
#pragma GCC unroll 16
            for (int k = 0; k < H; ++k) {
                const int64_t o = mul14(cos_out[k], lee[k]);
                out[k] = even_out[k] + o;
                out[N - 1 - k] = even_out[k] - o;
            }
        }
    }
}

// Type-II cosine transform of size 9, out[p] = sum_n cos((2n+1) p pi / 18)
// x[n], through the symmetry of x[n] and x[8-n].
[[gnu::always_inline]] inline void dct2_9(const int64_t x[9], int64_t out[9]) {
    const int64_t a0 = x[0] + x[8], a1 = x[1] + x[7], a2 = x[2] + x[6], a3 = x[3] + x[5];
    const int64_t b0 = x[0] - x[8], b1 = x[1] - x[7], b2 = x[2] - x[6], b3 = x[3] - x[5];
    const int64_t x4 = x[4];
    const int64_t a1c6 = mul14(a1, kC6);
    const int64_t b1c3 = mul14(b1, kC3);
    out[0] = a0 + a1 + a2 + a3 + x4;
    out[2] = mul14(a0, kC2) + a1c6 - mul14(a2, kC8) - mul14(a3, kC4) - x4;
    out[4] = mul14(a0, kC4) - a1c6 - mul14(a2, kC2) + mul14(a3, kC8) + x4;
    out[6] = mul14(a0 + a2 + a3, kC6) - a1 - x4;
    out[8] = mul14(a0, kC8) - a1c6 + mul14(a2, kC4) - mul14(a3, kC2) + x4;
    out[1] = mul14(b0, kC1) + b1c3 + mul14(b2, kC5) + mul14(b3, kC7);
    out[3] = mul14(b0 - b2 - b3, kC3);
    out[5] = mul14(b0, kC5) - b1c3 - mul14(b2, kC7) + mul14(b3, kC1);
    out[7] = mul14(b0, kC7) - b1c3 + mul14(b2, kC1) - mul14(b3, kC5);
}

}  // namespace

void analysis_window(const int16_t* samples, int64_t out[32]) {
    const TransformConstants& c = constants();
    const int32_t* win = tables::kSynthesisWindow;
    // Y[i] = sum_j C[i + 64 j] X[i + 64 j], X[n] = samples[511 - n]; Y[48]
    // meets a zero of the matrixing and is never formed.
    int64_t y[64];
#pragma GCC unroll 64
    for (int i = 0; i < 64; ++i) {
        if (i == 48) continue;
        int64_t acc = 0;
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j) acc += int64_t{win[i + 64 * j]} * samples[511 - i - 64 * j];
        y[i] = acc;
    }
    // Folded with the cosine's symmetries onto the 32 inputs of a type-III
    // cosine transform: S[k] = sum_j cos((2k+1) j pi / 64) t[j].
    int64_t t[32];
    t[0] = y[16];
#pragma GCC unroll 16
    for (int j = 1; j <= 16; ++j) t[j] = y[16 + j] + y[16 - j];
#pragma GCC unroll 16
    for (int j = 17; j < 32; ++j) t[j] = y[16 + j] - y[80 - j];
    dct3<32, kStableSizes>(t, out, c.lee);
}

void mdct18(const int64_t in[36], int64_t out[18]) {
    const TransformConstants& c = constants();
    const int64_t* w = c.window;
    // y: the folded, windowed input, already scaled for the reduction of the
    // 18-point type-IV transform X to a type-II transform Y of the same size,
    // X[k] = Y[k] + Y[k+1].
    int64_t y[18];
#pragma GCC unroll 9
    for (int m = 0; m < 9; ++m) {
        y[m] = -mul14(in[26 - m], w[26 - m]) - mul14(in[27 + m], w[27 + m]);
        y[m + 9] = mul14(in[m], w[m]) - mul14(in[17 - m], w[17 - m]);
    }
    // The even lines of Y are a 9-point type-II transform of the sums; the odd
    // ones a 9-point type-IV transform of the differences, reduced the same
    // way to a type-II transform V, Y[2p+1] = V[p] + V[p+1].
    int64_t sum[9], diff[9], even[9], odd[9];
#pragma GCC unroll 9
    for (int n = 0; n < 9; ++n) {
        sum[n] = y[n] + y[17 - n];
        diff[n] = mul14(y[n] - y[17 - n], c.odd9[n]);
    }
    dct2_9(sum, even);
    dct2_9(diff, odd);
    int64_t full[19];
#pragma GCC unroll 9
    for (int p = 0; p < 9; ++p) {
        full[2 * p] = even[p];
        full[2 * p + 1] = odd[p] + (p < 8 ? odd[p + 1] : 0);
    }
    full[18] = 0;
#pragma GCC unroll 18
    for (int k = 0; k < 18; ++k) out[k] = (full[k] + full[k + 1]) >> 8;
}
void transform_granules(State* s, const int16_t* left, const int16_t* right) {
    for (int ch = 0; ch < s->out_channels; ++ch) {
        const int16_t* buf = ch == 0 ? left : right;
        for (int gr = 0; gr < s->granules; ++gr) {
            // Granule 0 writes the second block, granule 1 the first; the other
            // block holds the previous granule.
            const int cur = gr == 0 ? 1 : 0;
            const int prev = 1 - cur;
            int64_t(*block)[32] = s->subband[ch][cur];
            for (int t = 0; t < 18; ++t) {
                analysis_window(buf + 576 * gr + 32 * t, block[t]);
                if (t & 1) {
                    for (int b = 1; b < 32; b += 2) block[t][b] = -block[t][b];
                }
            }
            int64_t* xr = s->gi[gr][ch].xr;
            for (int b = 0; b < 32; ++b) {
                if (b >= s->lowpass_band) {
                    for (int k = 0; k < 18; ++k) xr[18 * b + k] = 0;
                    continue;
                }
                int64_t in[36];
                for (int k = 0; k < 18; ++k) {
                    in[k] = s->subband[ch][prev][k][b];
                    in[18 + k] = block[k][b];
                }
                mdct18(in, xr + 18 * b);
            }
            for (int b = 1; b < 32; ++b) {
                for (int i = 0; i < 8; ++i) {
                    const int64_t lo = xr[18 * b - 1 - i];
                    const int64_t up = xr[18 * b + i];
                    xr[18 * b - 1 - i] = ((lo * kCs[i]) >> 14) + ((up * kCa[i]) >> 14);
                    xr[18 * b + i] = ((up * kCs[i]) >> 14) - ((lo * kCa[i]) >> 14);
                }
            }
            if (s->granules == 1) {
                for (int t = 0; t < 18; ++t) {
                    for (int b = 0; b < 32; ++b) s->subband[ch][prev][t][b] = block[t][b];
                }
            }
        }
    }
}

}  // namespace mp3enc
