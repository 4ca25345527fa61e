// Pieces both wave device kinds share: handles, the device clock, the
// buffer queue and its thread, the checks of open and of headers, and the
// messages to the callback thread. Private to platform/wave.
#pragma once

#include "platform/wave/mmsystem.h"
#include "platform/wave/wave_backend.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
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
    Clock::time_point anchor_{};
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

// The argument checks of waveInOpen and waveOutOpen, in the order the
// platform makes them. A format query needs no handle, so `has_handle` is
// only checked when the call really opens.
MMRESULT check_open(UINT device_id, const WAVEFORMATEX* format, DWORD flags, bool has_handle, PcmFormat& pcm);

// The backend the profile names; null, with a line on stderr, when there
// is no backend of that name.
const WaveBackend* configured_backend(const WaveSettings& settings);

// waveInPrepareHeader / waveOutPrepareHeader and their Unprepare, once the
// device handle has been found.
MMRESULT prepare_header(WAVEHDR* header, UINT size);
MMRESULT unprepare_header(WAVEHDR* header, UINT size);

// MMSYSERR_NOERROR when `header` is prepared and not queued yet, so that
// waveInAddBuffer / waveOutWrite may queue it.
MMRESULT check_queueable(const WAVEHDR* header, UINT size);

// What every open wave device keeps: its format and client, the queue of
// buffers and the thread that serves it, all guarded by `mutex`. A device
// kind derives from it, adds what it moves and how, and provides
// catch_up(now) (move every frame due by `now`) and next_wake(now) (when
// its thread has work again) for the thread's loop.
struct DeviceCore {
    DeviceCore(const PcmFormat& f, DWORD open_flags, DWORD_PTR open_callback)
        : format(f), flags(open_flags), callback(open_callback) {}

    std::mutex mutex;
    std::condition_variable wake;
    const PcmFormat format;
    const DWORD flags;
    const DWORD_PTR callback;
    std::uintptr_t handle = 0;

    std::deque<WAVEHDR*> queue;
    bool clock_running = false;  // the thread moves frames only while set
    bool closed = false;
    FrameClock clock;
    std::thread worker;

    // The device's own view of a header's flags; it changes them only under
    // `mutex`.
    static DWORD flags_of(const WAVEHDR* h) {
        return std::atomic_ref<DWORD>(const_cast<WAVEHDR*>(h)->dwFlags).load(std::memory_order_relaxed);
    }

    // Takes the first queued buffer off the queue, marks it done and
    // announces it with `message`.
    void return_head(UINT message);

    // Queues a header check_queueable has passed and wakes the thread.
    void queue_header(WAVEHDR* header);

protected:
    ~DeviceCore() = default;
    // Ends the device's thread. Each kind calls it first in its destructor,
    // while everything the thread touches is still alive.
    void stop_worker();
};

// The open devices of one kind.
template <class Device>
class DeviceList {
public:
    explicit DeviceList(std::uintptr_t first) : table_(first) {}

    // The device of a handle, locked; null when the handle is not an open
    // device.
    struct Locked {
        std::shared_ptr<Device> device;
        std::unique_lock<std::mutex> lock;
    };
    Locked lock(const void* handle) {
        Locked d{table_.find(reinterpret_cast<std::uintptr_t>(handle)), {}};
        if (d.device) {
            d.lock = std::unique_lock<std::mutex>(d.device->mutex);
            if (d.device->closed) {
                d.lock.unlock();
                d.device.reset();
            }
        }
        return d;
    }

    // Gives a new device its handle and its thread, stores the handle in
    // `out` and announces the device with `open_message` unless `silent`.
    template <class Handle>
    void open(const std::shared_ptr<Device>& device, Handle* out, UINT open_message, bool silent) {
        std::lock_guard<std::mutex> lock(device->mutex);
        device->handle = table_.add(device);
        device->worker = std::thread([d = device.get()] { run(*d); });
        *out = reinterpret_cast<Handle>(device->handle);
        if (!silent) notify_callback(device->flags, device->callback, open_message, device->handle, 0);
    }

    // waveInClose / waveOutClose: refused while buffers are queued.
    MMRESULT close(const void* handle, UINT close_message) {
        {
            auto d = lock(handle);
            if (!d.device) return MMSYSERR_INVALHANDLE;
            if (!d.device->queue.empty()) return WAVERR_STILLPLAYING;
            d.device->closed = true;
            d.device->clock_running = false;
            notify_callback(d.device->flags, d.device->callback, close_message, d.device->handle, 0);
        }
        // The last reference joins the device's thread.
        table_.remove(reinterpret_cast<std::uintptr_t>(handle));
        return MMSYSERR_NOERROR;
    }

private:
    static void run(Device& d) {
        std::unique_lock<std::mutex> lock(d.mutex);
        while (!d.closed) {
            if (!d.clock_running) {
                d.wake.wait(lock);
                continue;
            }
            auto now = Clock::now();
            d.catch_up(now);
            d.wake.wait_until(lock, d.next_wake(now));
        }
    }

    HandleTable<Device> table_;
};

}  // namespace ce::wave
