// Automatic gain for 16-bit mono recordings: raises quiet speech and
// compresses loud passages along a fixed curve of output peak over input peak,
// ramping the gain from one dominant peak to the next at zero crossings. The
// samples after the last counted peak wait for the next buffer.
#pragma once

#include "audio/chain.h"

#include <cstdint>

namespace audio {

class BoostFilter : public Consumer, public Producer {
public:
    static constexpr int32_t kUnity = 16384;  // Q14 gain 1.0

    BoostFilter();
    ~BoostFilter() override = default;

    // Below 2 switches the filter off (factor 1). Switching off hands the
    // held-back samples on at once, unchanged, so that they are neither lost
    // nor pushed later in front of newer audio.
    void set_factor(int32_t factor);
    int32_t factor();
    // End of a recording: the held-back tail is dropped and the last peak
    // forgotten.
    void reset();

    void on_data(const AudioBuffer& buffer) override;
    AudioBuffer get_data(int32_t n) override;  // unprocessed

    // Curve output for input magnitude |x|, in Q14.
    int64_t output_level(int32_t x) const;
    // Q14 gain of a peak value; a previous peak of 0 (nothing counted yet)
    // means unity, so a recording does not fade in from silence.
    int32_t gain(int32_t v) const;
    // Processes s[0..n) in place and returns how many samples are final.
    int32_t process(int16_t* s, int32_t n, int32_t rate);

    struct Curve {
        int32_t x1, y1, x2, y2, x3, y3;
    };
    Curve curve();
    int32_t held_samples();

private:
    void build_curve();

    int32_t factor_ = 1;
    Curve curve_{};
    AudioBuffer held_;
    int32_t previous_peak_ = 0;
    int32_t resume_ = 0;
};

}  // namespace audio
