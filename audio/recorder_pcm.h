// The head of every recording chain: the device's wave input with ten 200 ms
// buffers queued, handed on in the order the device filled them, on the
// recorder's own thread. An active source: nothing may pull from it.
#pragma once

#include "audio/chain.h"

#include <memory>

namespace audio {

class RecorderPCMImpl;

class RecorderPCM : public Producer {
public:
    static constexpr int kBufferCount = 10;

    RecorderPCM(int32_t channels, int32_t sample_rate, int32_t bits);
    ~RecorderPCM() override;

    AudioBuffer get_data(int32_t n) override;  // fatal: the recorder pushes

    // Asks the thread to queue the buffers and start the device, and waits
    // (a few passes at most) until it has started or failed: true only for a
    // device that records, so a dead device is not shown as a running
    // recording.
    bool start();
    bool pause();
    bool is_paused();
    // The device opened and neither it nor its start has failed.
    bool is_ok();
    int32_t channels();
    int32_t bits();
    int32_t sample_rate();
    int32_t bit_rate();

    // 200 ms of audio in whole frames (and an even number of bytes).
    static int32_t buffer_bytes(int32_t channels, int32_t sample_rate, int32_t bits);

private:
    std::unique_ptr<RecorderPCMImpl> impl_;
    int32_t channels_, sample_rate_, bits_;
};

}  // namespace audio
