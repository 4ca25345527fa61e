// The MS ADPCM block codec (WAVE format tag 2, 4 bits a sample): one block
// holds a small header per channel (predictor index, step size, two whole
// samples) followed by one 4-bit code per sample.
#pragma once

#include <cstdint>

namespace audio {

struct AdpcmCoefficients {
    int32_t c1;
    int32_t c2;
};

// The seven standard predictor pairs, index 0 to 6.
extern const AdpcmCoefficients kAdpcmCoefficients[7];
// Step-size adaptation by 4-bit code.
extern const int32_t kAdpcmAdaptation[16];

// The step size never falls below this; blocks the encoder writes start here.
inline constexpr int32_t kAdpcmMinDelta = 16;
// Above this a step size times the largest adaptation factor would not fit
// in 32 bits; crafted blocks that keep growing it stop here.
inline constexpr int32_t kAdpcmMaxDelta = 0x7FFFFFFF / 768;

// Bytes per block for a rate and channel count (1 or 2).
int32_t adpcm_block_align(int32_t sample_rate, int32_t channels);
// Samples (per channel) that a block of that many bytes holds; 0 when the
// block cannot even hold its channel headers or the layout is not 1 or 2
// channels of 4 bits.
int32_t adpcm_samples_per_block(int32_t block_align, int32_t channels, int32_t bits = 4);

// One channel's running state.
struct AdpcmChannel {
    int32_t delta = kAdpcmMinDelta;
    int32_t s1 = 0;  // last sample
    int32_t s2 = 0;  // the one before
    AdpcmCoefficients coef = kAdpcmCoefficients[0];
};

int32_t adpcm_decode_sample(int32_t code, AdpcmChannel& ch);
// Code for x; largest_error grows to |x - what a decoder will reproduce|.
int32_t adpcm_encode_sample(int32_t x, AdpcmChannel& ch, int32_t& largest_error);

// Encodes samples_per_block frames of interleaved 16-bit samples with one
// predictor index for every channel. The output needs
// adpcm block bytes (7 per channel plus a nibble per further sample).
void adpcm_encode_block(int32_t predictor, const int16_t* samples, int32_t channels, int32_t samples_per_block,
                        uint8_t* out, int32_t& largest_error);
// Decodes one block of block_bytes into samples_per_block interleaved
// frames. False (output untouched past what was written) when a predictor
// index is above 6 or the block is too short for its own headers.
bool adpcm_decode_block(const uint8_t* block, int32_t block_bytes, int16_t* out, int32_t channels,
                        int32_t samples_per_block);

}  // namespace audio
