// Pieces both wave device kinds share: handles, the device clock, format
// checks and the messages to the callback thread.
#pragma once

#include "platform/wave/mmsystem.h"
#include "platform/wave/wave_backend.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace ce::wave {

using Clock = std::chrono::steady_clock;

// Open devices by handle value. Values are never reused within a process,
// so a stale handle is refused instead of reaching a newer device.
template <class Device>
class HandleTable {
public:
    explicit HandleTable(std::uintptr_t first) : next_(first) {}

    std::uintptr_t add(std::shared_ptr<Device> device) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::uintptr_t value = next_;
        next_ += 0x10;
        devices_[value] = std::move(device);
        return value;
    }
    std::shared_ptr<Device> find(std::uintptr_t value) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = devices_.find(value);
        return it == devices_.end() ? nullptr : it->second;
    }
    std::shared_ptr<Device> remove(std::uintptr_t value) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = devices_.find(value);
        if (it == devices_.end()) return nullptr;
        auto device = std::move(it->second);
        devices_.erase(it);
        return device;
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Device>> devices_;
    std::uintptr_t next_;
};

// Frames due since the stream last started, at the device's rate scaled by
// the profile's speed and slowness factors.
class FrameClock {
public:
    void set_rate(double frames_per_second) { per_second_ = frames_per_second; }
    void start(std::uint64_t frames_now, Clock::time_point now) {
        anchor_ = now;
        anchor_frames_ = frames_now;
    }
    std::uint64_t due(Clock::time_point now) const {
        double seconds = std::chrono::duration<double>(now - anchor_).count();
        return anchor_frames_ + std::uint64_t(std::floor(seconds * per_second_));
    }
    Clock::time_point when(std::uint64_t frames) const {
        double seconds = double(frames - anchor_frames_) / per_second_;
        return anchor_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)) +
               Clock::duration(1);
    }

private:
    double per_second_ = 8000.0;
    Clock::time_point anchor_ {};
    std::uint64_t anchor_frames_ = 0;
};

// WAVERR_BADFORMAT unless the format is PCM the devices can serve:
// 1 or 2 channels, 8 or 16 bits, 8000 to 48000 Hz, consistent sizes.
MMRESULT check_format(const WAVEFORMATEX* format, PcmFormat& pcm);

// MMSYSERR_INVALFLAG for callback kinds the devices do not offer.
MMRESULT check_callback(DWORD flags);

// Posts a device message to the callback thread when the device has one.
void notify_callback(DWORD flags, DWORD_PTR callback, UINT message, WPARAM wparam, LPARAM lparam);

// Publishes a header's new flags to a thread that polls them.
inline void publish_flags(WAVEHDR* header, DWORD flags) {
    std::atomic_ref<DWORD>(header->dwFlags).store(flags, std::memory_order_release);
}

MMRESULT fill_time(MMTIME* time, UINT time_size, std::uint64_t frames, const PcmFormat& format);

}  // namespace ce::wave
