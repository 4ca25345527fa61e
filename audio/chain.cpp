#include "audio/chain.h"

#include <algorithm>

namespace audio {

bool audio_format_equal(const AudioFormat& a, const AudioFormat& b) {
    return a.channels == b.channels && a.bits == b.bits && a.rate == b.rate;
}

AudioBuffer AudioBuffer::slice(int32_t offset, int32_t n) const {
    return AudioBuffer(SharedBuffer::slice(data, offset, n), format, block_size);
}

int32_t frame_count(const AudioBuffer& b) {
    if (b.length() == 0) return 0;
    const int32_t frame = frame_bytes(b.format);
    return frame > 0 ? b.length() / frame : 0;
}

Consumer::~Consumer() {
    lock_.enter();
    lock_.leave();
}

void Consumer::on_data(const AudioBuffer&) {}

void connect(Producer* producer, Consumer* consumer) {
    if (Consumer* old = producer->sink()) {
        Lock lock(old->lock_);
        old->source_.store(nullptr, std::memory_order_release);
        producer->sink_.store(nullptr, std::memory_order_release);
    }
    if (consumer) {
        Lock lock(consumer->lock_);
        consumer->source_.store(producer, std::memory_order_release);
        producer->sink_.store(consumer, std::memory_order_release);
    }
}

void push_to_sink(Producer* producer, const AudioBuffer& buffer) {
    Consumer* sink = producer->sink();
    if (!sink) return;
    Lock lock(sink->lock());
    // Relinked while we waited for the lock: the buffer belongs to nobody.
    if (producer->sink() == sink) sink->on_data(buffer);
}

AudioBuffer pull_from_source(Consumer* consumer, int32_t n) {
    if (Producer* source = consumer->source()) return source->get_data(n);
    return AudioBuffer::empty();
}

void Filter::on_data(const AudioBuffer& buffer) {
    Lock lock(Consumer::lock());
    push_to_sink(this, transform(buffer));
}

AudioBuffer Filter::get_data(int32_t n) {
    Lock lock(Consumer::lock());
    return transform(pull_from_source(this, n));
}

AudioBuffer PullDecoder::get_data(int32_t n) {
    Lock lock(LockedConsumer::lock());
    while (held_.length() == 0) {
        AudioBuffer encoded = pull_from_source(this, units_for_frames(n));
        if (encoded.length() == 0) break;
        held_ = decode(encoded);
    }
    const int64_t wanted = int64_t(std::max(n, 0)) * frame_bytes(held_.format);
    const int32_t m = int32_t(std::min<int64_t>(wanted, held_.length()));
    AudioBuffer out = held_.slice(0, m);
    held_ = held_.slice(m, held_.length() - m);
    return out;
}

void PullDecoder::on_data(const AudioBuffer& buffer) {
    Lock lock(LockedConsumer::lock());
    push_to_sink(this, decode(buffer));
}

void PullDecoder::reset() {
    Lock lock(LockedConsumer::lock());
    held_ = AudioBuffer::empty();
}

}  // namespace audio
