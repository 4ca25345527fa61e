#include "audio/adpcm_codec.h"

#include <algorithm>
#include <cstdlib>

namespace audio {

const AdpcmCoefficients kAdpcmCoefficients[7] = {
    {256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232},
};

const int32_t kAdpcmAdaptation[16] = {
    230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230,
};

int32_t adpcm_block_align(int32_t sample_rate, int32_t channels) {
    int32_t per_channel = 2048;
    if (sample_rate < 22050)
        per_channel = 256;
    else if (sample_rate < 44100)
        per_channel = 512;
    else if (sample_rate < 96000)
        per_channel = 1024;
    return channels * per_channel;
}

int32_t adpcm_samples_per_block(int32_t block_align, int32_t channels, int32_t bits) {
    if (channels < 1 || channels > 2 || bits != 4 || block_align < 7 * channels) return 0;
    return (block_align - 7 * channels) * 8 / (channels * bits) + 2;
}

namespace {

int32_t clamp16(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, -32768, 32767));
}

int32_t predict(const AdpcmChannel& ch) {
    return (ch.s1 * ch.coef.c1 + ch.s2 * ch.coef.c2) >> 8;
}

void adapt(int32_t code, AdpcmChannel& ch) {
    ch.delta = int32_t((int64_t(kAdpcmAdaptation[code]) * ch.delta) >> 8);
    if (ch.delta < kAdpcmMinDelta) ch.delta = kAdpcmMinDelta;
    if (ch.delta > kAdpcmMaxDelta) ch.delta = kAdpcmMaxDelta;
}

void put16(uint8_t* p, int32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(uint32_t(v) >> 8);
}

int32_t get16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

}  // namespace

int32_t adpcm_decode_sample(int32_t code, AdpcmChannel& ch) {
    const int32_t signed_code = code >= 8 ? code - 16 : code;
    const int32_t value = clamp16(int64_t(predict(ch)) + int64_t(ch.delta) * signed_code);
    ch.s2 = ch.s1;
    ch.s1 = value;
    adapt(code, ch);
    return value;
}

int32_t adpcm_encode_sample(int32_t x, AdpcmChannel& ch, int32_t& largest_error) {
    const int32_t predictor = predict(ch);
    const int32_t e = std::clamp((x - predictor) / ch.delta, -8, 7);
    const int32_t value = clamp16(int64_t(predictor) + int64_t(ch.delta) * e);
    largest_error = std::max(largest_error, std::abs(x - value));
    const int32_t code = e < 0 ? e + 16 : e;
    adapt(code, ch);
    ch.s2 = ch.s1;
    ch.s1 = value;
    return code;
}

void adpcm_encode_block(int32_t predictor, const int16_t* samples, int32_t channels, int32_t n, uint8_t* out,
                        int32_t& largest_error) {
    largest_error = 0;
    AdpcmChannel state[2];
    for (int32_t c = 0; c < channels; ++c) {
        out[c] = uint8_t(predictor);
        put16(out + channels + 2 * c, kAdpcmMinDelta);
        put16(out + 3 * channels + 2 * c, samples[channels + c]);  // frame 1
        put16(out + 5 * channels + 2 * c, samples[c]);             // frame 0
        state[c].coef = kAdpcmCoefficients[predictor];
        state[c].delta = kAdpcmMinDelta;
        state[c].s1 = samples[channels + c];
        state[c].s2 = samples[c];
    }
    uint8_t* p = out + 7 * channels;
    if (channels == 1) {
        for (int32_t i = 2; i < n; i += 2) {
            const int32_t hi = adpcm_encode_sample(samples[i], state[0], largest_error);
            const int32_t lo = i + 1 < n ? adpcm_encode_sample(samples[i + 1], state[0], largest_error) : 0;
            *p++ = uint8_t(hi << 4 | lo);
        }
    } else {
        for (int32_t i = 2; i < n; ++i) {
            const int32_t left = adpcm_encode_sample(samples[2 * i], state[0], largest_error);
            const int32_t right = adpcm_encode_sample(samples[2 * i + 1], state[1], largest_error);
            *p++ = uint8_t(left << 4 | right);
        }
    }
}

bool adpcm_decode_block(const uint8_t* block, int32_t bytes, int16_t* out, int32_t channels, int32_t n) {
    if (channels < 1 || channels > 2 || bytes < 7 * channels || n < 2) return false;
    AdpcmChannel state[2];
    for (int32_t c = 0; c < channels; ++c) {
        if (block[c] > 6) return false;
        state[c].coef = kAdpcmCoefficients[block[c]];
        state[c].delta = get16(block + channels + 2 * c);
        state[c].s1 = get16(block + 3 * channels + 2 * c);
        state[c].s2 = get16(block + 5 * channels + 2 * c);
        out[c] = int16_t(state[c].s2);
        out[channels + c] = int16_t(state[c].s1);
    }
    const uint8_t* p = block + 7 * channels;
    const uint8_t* end = block + bytes;
    const int32_t total = n * channels;
    for (int32_t i = 2 * channels; i < total && p < end; ++p) {
        // Mono: two samples a byte; stereo: one frame a byte. Either way the
        // high nibble belongs to the earlier sample (or the left channel).
        out[i] = int16_t(adpcm_decode_sample(*p >> 4, state[0]));
        ++i;
        if (i < total) {
            out[i] = int16_t(adpcm_decode_sample(*p & 15, state[channels - 1]));
            ++i;
        }
    }
    return true;
}

}  // namespace audio
