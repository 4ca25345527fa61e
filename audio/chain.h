// The unit of audio data and the two ends every chain element is made of.
//
// A recording chain is pushed from its head (the recorder thread), a playback
// chain is pulled from its tail (the player thread). Each consumer owns one
// re-entrant lock; data reaches a consumer only while its lock is held. A push
// takes locks in the direction of the data, a pull against it, and no chain is
// pushed and pulled at once.
#pragma once

#include "foundation/shared_buffer.h"
#include "foundation/thread.h"

#include <atomic>
#include <cstdint>

namespace audio {

// 0/0/0 means "carries no data".
struct AudioFormat {
    int32_t channels = 0;
    int32_t bits = 0;
    int32_t rate = 0;
};

bool audio_format_equal(const AudioFormat& a, const AudioFormat& b);
inline int32_t bytes_per_sample(const AudioFormat& f) {
    return (f.bits + 7) / 8;
}
inline int32_t frame_bytes(const AudioFormat& f) {
    return f.channels * bytes_per_sample(f);
}

// A view of shared storage plus its format; passed by value, copies share the
// storage. Interleaved little-endian samples (16-bit signed, 8-bit unsigned).
// block_size travels with encoded blocks (MS ADPCM, GSM) so that a pushed
// buffer keeps it through every by-value hop; 0 for PCM.
struct AudioBuffer {
    SharedBuffer data;
    AudioFormat format;
    int32_t block_size = 0;

    AudioBuffer() = default;
    AudioBuffer(SharedBuffer d, AudioFormat f, int32_t block = 0) : data(std::move(d)), format(f), block_size(block) {}

    AudioBuffer copy() const { return *this; }
    int32_t length() const { return data.length(); }
    const uint8_t* bytes() const { return data.data(); }
    // The bytes [offset, offset + n) with the same format.
    AudioBuffer slice(int32_t offset, int32_t n) const;
    // A buffer of length 0 with format 0/0/0.
    static AudioBuffer empty() { return AudioBuffer(); }
};

int32_t frame_count(const AudioBuffer& b);

class Producer;

// The push end.
class Consumer {
public:
    Consumer() = default;
    Consumer(const Consumer&) = delete;
    Consumer& operator=(const Consumer&) = delete;
    // Takes and releases the lock once, so that a push running on another
    // thread has finished before the element goes away.
    virtual ~Consumer();

    virtual void on_data(const AudioBuffer& buffer);

    CriticalSection& lock() { return lock_; }
    Producer* source() const { return source_.load(std::memory_order_acquire); }

private:
    friend void connect(Producer* producer, Consumer* consumer);
    std::atomic<Producer*> source_{nullptr};
    CriticalSection lock_;
};

// A second push-end base with exactly the behaviour of Consumer, for classes
// whose first base is a Producer (encoded-file writers, decoders).
class LockedConsumer : public Consumer {};

// The pull end. get_data returns up to n frames; an empty buffer means that
// nothing is available now and the caller decides whether that is the end.
class Producer {
public:
    Producer() = default;
    Producer(const Producer&) = delete;
    Producer& operator=(const Producer&) = delete;
    virtual ~Producer() = default;

    virtual AudioBuffer get_data(int32_t n) = 0;

    Consumer* sink() const { return sink_.load(std::memory_order_acquire); }

private:
    friend void connect(Producer* producer, Consumer* consumer);
    std::atomic<Consumer*> sink_{nullptr};
};

// Links producer to consumer, or unlinks the producer when consumer is null.
// A consumer already linked to another producer is not unlinked from it.
void connect(Producer* producer, Consumer* consumer);
// Hands the buffer to the producer's sink under the sink's lock; dropped when
// there is no sink.
void push_to_sink(Producer* producer, const AudioBuffer& buffer);
// The source's get_data(n), or the empty buffer when unlinked.
AudioBuffer pull_from_source(Consumer* consumer, int32_t n);

// A pass-through element: pushes transform(input) on, and answers pulls with
// transform(what the source gave), both under the consumer's lock.
class Filter : public Consumer, public Producer {
public:
    void on_data(const AudioBuffer& buffer) override;
    AudioBuffer get_data(int32_t n) override;
    virtual AudioBuffer transform(const AudioBuffer& input) = 0;
};

// A decoder that answers pulls (decoding units of its source on demand and
// holding what the caller did not take yet) and decodes what is pushed to it.
class PullDecoder : public Producer, public LockedConsumer {
public:
    AudioBuffer get_data(int32_t n) override;
    void on_data(const AudioBuffer& buffer) override;

    virtual AudioBuffer decode(const AudioBuffer& encoded) = 0;
    virtual int32_t units_for_frames(int32_t n) = 0;
    // Before a seek: drops decoded data not yet handed out, so the new place
    // does not start with audio of the old one. Decoders with state of their
    // own extend it (and call this).
    virtual void reset();

private:
    AudioBuffer held_;
};

}  // namespace audio
