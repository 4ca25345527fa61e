// Small pieces the file readers share.
#pragma once

#include "audio/chain.h"

#include <climits>
#include <cstdint>

namespace audio {

// Seconds times a rate can be anything a caller computes; the cast of an
// out-of-range double is undefined, so saturate first (NaN gives 0).
inline int32_t saturate_int32(double v) {
    if (!(v > INT_MIN)) return v != v ? 0 : INT_MIN;
    if (v >= double(INT_MAX)) return INT_MAX;
    return int32_t(v);
}

// Decodes frames sample frames from a reader that is its own decoder and
// hands them to its sink; false when the stream ends or fails first.
inline bool decode_frames_to_sink(Producer& reader, int32_t frames) {
    while (frames > 0) {
        const AudioBuffer b = reader.get_data(frames);
        if (b.length() == 0) return false;
        push_to_sink(&reader, b);
        frames -= frame_count(b);
    }
    return true;
}

}  // namespace audio
