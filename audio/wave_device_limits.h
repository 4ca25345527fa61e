// What the handheld's wave devices take, and how long the recorder and the
// player wait for a device to say it is open. The format of an append or of a
// played file comes from a header that may be crafted, so it is checked
// against these limits before any buffer is sized by it.
#pragma once

#include "audio/chain.h"

namespace audio {

inline bool wave_device_takes(const AudioFormat& f) {
    return (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16) && f.rate >= 8000 && f.rate <= 48000;
}

// A device that has not sent its open message by then never will.
inline constexpr int kDeviceOpenTimeoutMs = 2000;

}  // namespace audio
