// Pass-through meters between the gain stage and the recording queue: the
// peak level with the time spent below the voice-activation threshold, and
// the seconds of audio recorded.
#pragma once

#include "audio/chain.h"

namespace audio {

class LevelMeter : public Filter {
public:
    // A meter starts with silence == limit, i.e. just not silent: the first
    // quiet buffer already counts as silence.
    explicit LevelMeter(double silence_limit);

    AudioBuffer transform(const AudioBuffer& buffer) override;

    bool is_silence();
    void set_threshold(double threshold);
    double threshold();
    double level();
    double silence();

private:
    double level_ = 0.0;
    double threshold_ = 0.0;
    double silence_;
    double silence_limit_;
};

class DurationMeter : public Filter {
public:
    AudioBuffer transform(const AudioBuffer& buffer) override;
    double seconds();
    void reset();

private:
    double seconds_ = 0.0;
};

}  // namespace audio
