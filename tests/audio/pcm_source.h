// The push end of a chain under test: hands buffers on as the recording
// queue does, either one by one or a whole tone cut into recorder buffers.
#pragma once

#include "audio/chain.h"
#include "audio/recorder_pcm.h"
#include "foundation/shared_buffer.h"
#include "tests/support/audio_measure.h"

#include <algorithm>
#include <cstdint>

namespace audio_fixtures {

class PcmSource : public audio::Producer {
public:
    audio::AudioBuffer get_data(int32_t) override { return audio::AudioBuffer::empty(); }
    void push(const uint8_t* bytes, int32_t n, audio::AudioFormat f) {
        audio::push_to_sink(this, audio::AudioBuffer(SharedBuffer(n, bytes), f));
    }
    // Interleaved 16-bit samples in buffers of the recorder's size.
    void push_pcm(const audio_measure::Pcm& pcm, int32_t rate, int32_t channels) {
        const int32_t step = audio::RecorderPCM::buffer_bytes(channels, rate, 16);
        const auto* bytes = reinterpret_cast<const uint8_t*>(pcm.data());
        const int32_t total = int32_t(pcm.size() * 2);
        for (int32_t pos = 0; pos < total; pos += step)
            push(bytes + pos, std::min(step, total - pos), audio::AudioFormat{channels, 16, rate});
    }
};

}  // namespace audio_fixtures
