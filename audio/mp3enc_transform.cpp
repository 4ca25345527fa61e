// MP3 encoder: polyphase analysis filter bank, long-block MDCT and alias
// reduction in 64-bit fixed point.
//
// Scales: the analysis window is D * 65536 = C * 2^21 (exact), so sub-band
// samples carry 2^36 per unit of full scale; the MDCT brings them to the
// 2^32 of the spectral values. Constants have 14 fractional bits.
#include <cmath>
#include <mutex>

#include "audio/mp3enc_state.h"
#include "audio/mp3enc_tables.h"

namespace {

// Matrixing: after folding the 64 windowed sums onto 32 with the cosine's
// symmetries, S[k] = sum_j cos((2k+1) j pi / 64) T[j], a 32-point type-III
// cosine transform. Each size N splits into its even inputs (the same
// transform of size N/2, symmetric in k) and its odd inputs (a type-IV
// transform of size N/2, antisymmetric in k), which butterflies combine.
struct TransformConstants {
  int64_t odd32[16][16];  // cos((2k+1)(2m+1) pi / 64)
  int64_t odd16[8][8];
  int64_t odd8[4][4];
  int64_t odd4[2][2];
  int64_t odd2;           // cos(pi / 4)
  int64_t window[36];     // sin(pi / 36 (i + 1/2))
  int64_t dct4[18][18];   // cos(pi / 18 (n + 1/2)(k + 1/2))
};

// 16 / 9: the MDCT's 1/9 (a standard decoder's inverse transform has no
// normalisation) with the 2^4 between the sub-band and spectral scales.
constexpr int64_t kMdctScale = 29127;
constexpr int kMdctShift = 22;

constexpr int64_t kCs[8] = {14049, 14446, 15559, 16111, 16311, 16370, 16382, 16384};
constexpr int64_t kCa[8] = {-8429, -7729, -5134, -2980, -1550, -671, -233, -61};

int64_t q14(double v) { return static_cast<int64_t>(std::lround(v * 16384.0)); }

const TransformConstants& constants() {
  static TransformConstants c;
  static std::once_flag once;
  std::call_once(once, [] {
    const double pi = 3.14159265358979323846;
    auto odd = [&](int64_t* table, int n) {
      for (int k = 0; k < n / 2; ++k) {
        for (int m = 0; m < n / 2; ++m) {
          table[k * (n / 2) + m] = q14(std::cos((2 * k + 1) * (2 * m + 1) * pi / (2 * n)));
        }
      }
    };
    odd(&c.odd32[0][0], 32);
    odd(&c.odd16[0][0], 16);
    odd(&c.odd8[0][0], 8);
    odd(&c.odd4[0][0], 4);
    odd(&c.odd2, 2);
    for (int i = 0; i < 36; ++i) c.window[i] = q14(std::sin(pi / 36 * (i + 0.5)));
    for (int k = 0; k < 18; ++k) {
      for (int n = 0; n < 18; ++n) c.dct4[k][n] = q14(std::cos(pi / 18 * (n + 0.5) * (k + 0.5)));
    }
  });
  return c;
}

// Type-III cosine transform of size N: out[k] = sum_j cos((2k+1) j pi / 2N) in[j].
template <int N>
void dct3(const int64_t* in, int64_t* out, const int64_t* const* odd_tables) {
  constexpr int H = N / 2;
  int64_t even_in[H];
  int64_t even_out[H];
  for (int m = 0; m < H; ++m) even_in[m] = in[2 * m];
  if constexpr (H == 1) {
    even_out[0] = even_in[0];
  } else {
    dct3<H>(even_in, even_out, odd_tables + 1);
  }
  const int64_t* odd = odd_tables[0];
  for (int k = 0; k < H; ++k) {
    int64_t acc = 0;
    for (int m = 0; m < H; ++m) acc += odd[k * H + m] * in[2 * m + 1];
    const int64_t o = acc >> 14;
    out[k] = even_out[k] + o;
    out[N - 1 - k] = even_out[k] - o;
  }
}

}  // namespace

void mp3enc_analysis_window(const int16_t* samples, int64_t out[32]) {
  const TransformConstants& c = constants();
  const int32_t* win = mp3tables::kSynthesisWindow;
  // Y[i] = sum_j C[i + 64 j] X[i + 64 j], X[n] = samples[511 - n].
  int64_t y[64];
  for (int i = 0; i < 64; ++i) {
    if (i == 48) {
      y[i] = 0;  // meets a zero of the matrixing
      continue;
    }
    int64_t acc = 0;
    for (int j = 0; j < 8; ++j) acc += int64_t{win[i + 64 * j]} * samples[511 - i - 64 * j];
    y[i] = acc;
  }
  int64_t t[32];
  t[0] = y[16];
  for (int j = 1; j <= 16; ++j) t[j] = y[16 + j] + y[16 - j];
  for (int j = 17; j < 32; ++j) t[j] = y[16 + j] - y[80 - j];
  const int64_t* const odd_tables[5] = {&c.odd32[0][0], &c.odd16[0][0], &c.odd8[0][0],
                                        &c.odd4[0][0], &c.odd2};
  dct3<32>(t, out, odd_tables);
}

void mp3enc_mdct18(const int64_t in[36], int64_t out[18]) {
  const TransformConstants& c = constants();
  int64_t z[36];
  for (int i = 0; i < 36; ++i) z[i] = (in[i] * c.window[i]) >> 14;
  // Fold the 36 windowed inputs onto the 18 of a type-IV cosine transform.
  int64_t u[18];
  for (int n = 0; n < 9; ++n) {
    u[n] = -z[26 - n] - z[27 + n];
    u[n + 9] = z[n] - z[17 - n];
  }
  for (int k = 0; k < 18; ++k) {
    int64_t acc = 0;
    for (int n = 0; n < 18; ++n) acc += c.dct4[k][n] * u[n];
    out[k] = ((acc >> 14) * kMdctScale) >> kMdctShift;
  }
}

void mp3enc_transform_granules(Mp3EncState* s, const int16_t* left, const int16_t* right) {
  for (int ch = 0; ch < s->out_channels; ++ch) {
    const int16_t* buf = ch == 0 ? left : right;
    for (int gr = 0; gr < s->granules; ++gr) {
      // Granule 0 writes the second block, granule 1 the first; the other
      // block holds the previous granule.
      const int cur = gr == 0 ? 1 : 0;
      const int prev = 1 - cur;
      int64_t (*block)[32] = s->subband[ch][cur];
      for (int t = 0; t < 18; ++t) {
        mp3enc_analysis_window(buf + 576 * gr + 32 * t, block[t]);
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
        mp3enc_mdct18(in, xr + 18 * b);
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
