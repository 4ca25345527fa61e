// The MP3 decoder filter: MPEG audio frames from the MP3 reader in, 16-bit
// PCM out, decoded by libmad.
#pragma once

#include "audio/chain.h"

#include <mad.h>

#include <cstdint>
#include <memory>

namespace audio {

// libmad's stream, frame and synthesis state in one record.
class MadDecoder {
public:
    enum Result { ok = 0, need_input = 1, recoverable = -1, failed = -2, no_room = 2 };

    // Null when memory is short.
    static std::unique_ptr<MadDecoder> create();
    ~MadDecoder();
    MadDecoder(const MadDecoder&) = delete;
    MadDecoder& operator=(const MadDecoder&) = delete;

    // Decodes the frame at the start of input into 16-bit interleaved PCM.
    int decode(const uint8_t* input, int32_t length, uint8_t* output, int32_t capacity, int32_t& written,
               int32_t& consumed);

    // libmad's 28-bit fixed-point samples to 16 bits, with the truncation
    // error of each sample carried into the next of the same channel (reset
    // for every call, i.e. every frame).
    static void convert(const mad_fixed_t* left, const mad_fixed_t* right, int32_t n, int32_t channels,
                        uint8_t* output);

private:
    MadDecoder();
    mad_stream stream_;
    mad_frame frame_;
    mad_synth synth_;
};

class DecoderMP3 : public PullDecoder {
public:
    DecoderMP3();
    AudioBuffer decode(const AudioBuffer& frame) override;
    int32_t units_for_frames(int32_t) override { return 1; }
    // A fresh libmad state (and nothing held) so that no state of the old
    // position survives a seek.
    void reset() override;

private:
    std::unique_ptr<MadDecoder> mad_;
};

}  // namespace audio
