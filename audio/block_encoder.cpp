#include "audio/block_encoder.h"

#include <algorithm>
#include <cstring>

namespace audio {

int32_t BlockEncoder::add(Block& block, const AudioBuffer& input, int32_t from) {
    const int32_t n = std::min(block.data.length() - block.fill, input.length() - from);
    std::memcpy(block.data.writable_data() + block.fill, input.bytes() + from, size_t(n));
    block.fill += n;
    return n;
}

void BlockEncoder::on_data(const AudioBuffer& buffer) {
    Lock lock(Consumer::lock());
    if (!push_.ready()) {
        const AudioBuffer prepared = prepare(buffer);
        push_.data = prepared.data;
        push_.format = prepared.format;
        push_.fill = 0;
    }
    if (!push_.ready() || !audio_format_equal(buffer.format, push_.format)) return;
    for (int32_t used = 0; used < buffer.length();) {
        used += add(push_, buffer, used);
        if (push_.fill == push_.data.length()) {
            const AudioBuffer encoded = encode(AudioBuffer(push_.data, push_.format));
            push_.fill = 0;
            push_to_sink(this, encoded);
        }
    }
}

AudioBuffer BlockEncoder::get_data(int32_t) {
    Lock lock(Consumer::lock());
    if (!pull_.ready()) {
        const AudioBuffer first = pull_from_source(this, 1);
        const AudioBuffer prepared = prepare(first);
        pull_.data = prepared.data;
        pull_.format = prepared.format;
        pull_.fill = 0;
        if (!pull_.ready()) return AudioBuffer::empty();
        if (audio_format_equal(first.format, pull_.format)) add(pull_, first, 0);
    }
    const int32_t frame = frame_bytes(pull_.format);
    while (pull_.fill < pull_.data.length()) {
        const AudioBuffer more = pull_from_source(this, (pull_.data.length() - pull_.fill) / std::max(frame, 1));
        if (more.length() == 0) return AudioBuffer::empty();
        if (audio_format_equal(more.format, pull_.format)) add(pull_, more, 0);
    }
    pull_.fill = 0;
    return encode(AudioBuffer(pull_.data, pull_.format));
}

}  // namespace audio
