// The block-filling encoder base of MS ADPCM and GSM 6.10: gathers PCM into
// blocks of a fixed size and hands each full block to the codec. Buffers
// carry the block size of the encoded result in AudioBuffer::block_size.
#pragma once

#include "audio/chain.h"

namespace audio {

class BlockEncoder : public Consumer, public Producer {
public:
    // Fills the push block; every full block is encoded and pushed on. A
    // block that is not full when the encoder goes away is dropped.
    void on_data(const AudioBuffer& buffer) override;
    // Pull direction: pulls until one block is full and returns it encoded.
    AudioBuffer get_data(int32_t n) override;

    // A full input block; returns the encoded output.
    virtual AudioBuffer encode(const AudioBuffer& block) = 0;
    // An empty input block of the right size and format for the first
    // buffer, or AudioBuffer::empty() to refuse that input.
    virtual AudioBuffer prepare(const AudioBuffer& first) = 0;

private:
    struct Block {
        SharedBuffer data;
        AudioFormat format;
        int32_t fill = 0;
        bool ready() const { return data.length() > 0; }
    };
    // Copies what fits from input (starting at byte from); returns the count.
    static int32_t add(Block& block, const AudioBuffer& input, int32_t from);

    Block push_;
    Block pull_;
};

}  // namespace audio
