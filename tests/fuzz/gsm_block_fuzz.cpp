// Arbitrary 65-byte GSM 6.10 blocks through libgsm in the WAV49 layout, with
// one decoder state across inputs as in playback.
#include "audio/gsm_wav.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static audio::DecoderGSM decoder;
    const audio::AudioBuffer pcm = decoder.decode(audio::AudioBuffer(SharedBuffer(int(size), data), {}, 65));
    if (pcm.length() != int32_t(size / 65) * 640) std::abort();
    return 0;
}
