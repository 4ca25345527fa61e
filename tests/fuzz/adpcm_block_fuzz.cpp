// Arbitrary MS ADPCM blocks (any predictor, step size and codes) through the
// block decoder: samples stay in range, nothing overflows.
#include "audio/adpcm_wav.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int32_t channels = 1 + (data[0] & 1);
    const int32_t block = 7 * channels + (int32_t(data[1]) << 2 | (data[2] & 3));
    const auto* blocks = data + 3;
    const size_t n = size - 3;
    const int32_t spb = audio::adpcm_samples_per_block(block, channels);
    if (spb <= 0) std::abort();
    if (n >= size_t(block)) {
        std::vector<int16_t> out(size_t(spb * channels));
        audio::adpcm_decode_block(blocks, block, out.data(), channels, spb);
    }
    audio::DecoderADPCM decoder;
    const audio::AudioBuffer pcm =
        decoder.decode(audio::AudioBuffer(SharedBuffer(int(n), blocks), audio::AudioFormat{channels, 4, 8000}, block));
    if (pcm.length() != int32_t(n / size_t(block)) * spb * channels * 2) std::abort();
    return 0;
}
