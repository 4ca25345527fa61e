// The tail of every playback chain: pulls PCM from its source and feeds the
// device's wave output through six 200 ms buffers, on a thread that lives as
// long as the player and is driven by device messages and posted commands.
// An active sink: nothing may push to it.
#pragma once

#include "audio/chain.h"

#include <memory>

namespace audio {

class PlayerPCMImpl;

class PlayerPCM : public Consumer {
public:
    static constexpr int kBufferCount = 6;
    static constexpr int32_t kPullFrames = 16384;

    PlayerPCM();
    ~PlayerPCM() override;

    void on_data(const AudioBuffer& buffer) override;  // fatal: the player pulls

    // Each returns whether the command reached the player thread.
    bool play();
    bool stop();
    bool pause();

    bool is_finished();
    // The last playback ended because the device could not play it: the
    // format is not one the device takes, or the device did not open.
    // Cleared by play().
    bool device_failed();
    void set_volume(double v);
    double volume();
    double level(int channel);
    // Frames taken from the source and not yet heard.
    int32_t pending_frames();

private:
    friend class PlayerPCMImpl;
    std::unique_ptr<PlayerPCMImpl> impl_;
};

}  // namespace audio
