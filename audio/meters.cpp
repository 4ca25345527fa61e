#include "audio/meters.h"

#include <cstdint>
#include <cstring>

namespace audio {

LevelMeter::LevelMeter(double silence_limit) : silence_(silence_limit), silence_limit_(silence_limit) {}

AudioBuffer LevelMeter::transform(const AudioBuffer& buffer) {
    Lock lock(Consumer::lock());
    const int32_t frames = frame_count(buffer);
    if (frames == 0) return buffer;

    const uint8_t* p = buffer.bytes();
    const int32_t channels = buffer.format.channels;
    int32_t t, full_scale;
    int32_t largest = 0;
    int32_t last_loud = -1;
    if (buffer.format.bits == 16) {
        full_scale = 32768;
        t = int32_t(threshold_ * 32768.0);
        const size_t stride = size_t(channels) * 2;
        for (int32_t f = 0; f < frames; ++f) {
            int16_t s;
            std::memcpy(&s, p + size_t(f) * stride, 2);
            const int32_t v = s < 0 ? -int32_t(s) : s;
            if (v > largest) largest = v;
            if (v >= t) last_loud = f;
        }
    } else {
        // Other depths are read as 8-bit unsigned samples, one byte a channel.
        full_scale = 128;
        t = int32_t(threshold_ * 128.0);
        for (int32_t f = 0; f < frames; ++f) {
            const int32_t s = p[size_t(f) * size_t(channels)];
            const int32_t v = s < 128 ? 128 - s : s - 128;
            if (v > largest) largest = v;
            if (v >= t) last_loud = f;
        }
    }
    level_ = double(largest) / full_scale;
    const int32_t rate = buffer.format.rate;
    if (rate != 0) {
        if (threshold_ == 0.0)
            silence_ = 0.0;
        else if (last_loud < 0)
            silence_ += double(frames) / rate;
        else
            silence_ = double(frames - last_loud - 1) / rate;
    }
    return buffer;
}

bool LevelMeter::is_silence() {
    Lock lock(Consumer::lock());
    return silence_ > silence_limit_;
}

void LevelMeter::set_threshold(double threshold) {
    Lock lock(Consumer::lock());
    threshold_ = threshold;
}

double LevelMeter::threshold() {
    Lock lock(Consumer::lock());
    return threshold_;
}

double LevelMeter::level() {
    Lock lock(Consumer::lock());
    return level_;
}

double LevelMeter::silence() {
    Lock lock(Consumer::lock());
    return silence_;
}

AudioBuffer DurationMeter::transform(const AudioBuffer& buffer) {
    Lock lock(Consumer::lock());
    if (buffer.format.rate != 0) seconds_ += double(frame_count(buffer)) / buffer.format.rate;
    return buffer;
}

double DurationMeter::seconds() {
    Lock lock(Consumer::lock());
    return seconds_;
}

void DurationMeter::reset() {
    Lock lock(Consumer::lock());
    seconds_ = 0.0;
}

}  // namespace audio
