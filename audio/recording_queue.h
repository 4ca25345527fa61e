// The recording queue: decouples the recorder thread (which must return
// within a buffer's time) from the writer (encoding and file writing), which
// runs on the queue's own thread. When the queue grows past its limits it
// refuses all further data until reset, and says so through is_valid.
#pragma once

#include "audio/chain.h"

#include <cstdint>
#include <deque>
#include <functional>

namespace audio {

class ActiveBuffer : public Consumer, public Producer, private Thread {
public:
    static constexpr int32_t kMaxQueuedBytes = 10000000;
    static constexpr uint64_t kMinAvailablePhys = 1000000;

    // available_phys reads the free physical memory; the default asks the
    // device (GlobalMemoryStatus).
    explicit ActiveBuffer(std::function<uint64_t()> available_phys = {});
    ~ActiveBuffer() override;

    void on_data(const AudioBuffer& buffer) override;
    AudioBuffer get_data(int32_t n) override;  // always empty: the queue only pushes

    bool is_valid();
    int32_t queued_bytes();
    // Buffers not yet taken by the writer, the one being handed over included,
    // so that a stop waiting for 0 never deletes the writer under a push.
    int32_t queued_count();
    void reset();

private:
    void run() override;

    std::function<uint64_t()> available_phys_;
    std::deque<AudioBuffer> list_;
    int32_t queued_bytes_ = 0;
    bool in_flight_ = false;
    bool enabled_ = true;
    Event wake_{false};
};

}  // namespace audio
