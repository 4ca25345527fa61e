// The emulated wave input device. Each open device has a thread that, while
// the device is started, takes frames from the microphone at the device's
// rate and fills the queued buffers in the order they were added; a full
// buffer is marked done and announced with MM_WIM_DATA. Frames that come
// while no buffer is queued are lost, as on a real device that overruns.
#include "platform/wave/wave_device.h"

#include <condition_variable>
#include <deque>
#include <iostream>
#include <thread>
#include <vector>

namespace ce {
namespace wave {
namespace {

struct WaveInDevice {
    std::mutex mutex;
    std::condition_variable wake;
    PcmFormat format;
    std::unique_ptr<Microphone> mic;
    DWORD flags = 0;
    DWORD_PTR callback = 0;
    std::uintptr_t handle = 0;
    bool start_fails = false;
    long start_failures_left = 0;

    std::deque<WAVEHDR*> queue;
    bool running = false;
    bool closed = false;
    FrameClock clock;
    std::uint64_t frames = 0;  // captured since open or the last reset
    std::vector<std::uint8_t> scratch;
    std::thread worker;

    ~WaveInDevice() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            closed = true;
        }
        wake.notify_all();
        if (worker.joinable()) worker.join();
    }

    DWORD flags_of(WAVEHDR* h) const { return std::atomic_ref<DWORD>(h->dwFlags).load(std::memory_order_relaxed); }

    void complete_head() {
        WAVEHDR* h = queue.front();
        queue.pop_front();
        publish_flags(h, (flags_of(h) & ~WHDR_INQUEUE) | WHDR_DONE);
        notify_callback(flags, callback, MM_WIM_DATA, handle, reinterpret_cast<LPARAM>(h));
    }

    // Captures every frame that has come due by `now`.
    void capture_due(Clock::time_point now) {
        if (!running) return;
        const std::uint64_t due = clock.due(now);
        const std::size_t fb = std::size_t(format.frame_bytes());
        for (;;) {
            // A buffer without room for a frame is done at once.
            if (!queue.empty() && (queue.front()->dwBufferLength - queue.front()->dwBytesRecorded) / fb == 0) {
                complete_head();
                continue;
            }
            if (frames >= due) break;
            const std::uint64_t want = due - frames;
            if (queue.empty()) {
                std::size_t n = std::size_t(std::min<std::uint64_t>(want, scratch.size() / fb));
                mic->capture(scratch.data(), n);
                frames += n;
                continue;
            }
            WAVEHDR* h = queue.front();
            const std::size_t room = (h->dwBufferLength - h->dwBytesRecorded) / fb;
            std::size_t n = std::size_t(std::min<std::uint64_t>(want, room));
            mic->capture(reinterpret_cast<std::uint8_t*>(h->lpData) + h->dwBytesRecorded, n);
            h->dwBytesRecorded += DWORD(n * fb);
            frames += n;
            if (n == room) complete_head();
        }
    }

    Clock::time_point next_wake(Clock::time_point now) const {
        auto next = now + std::chrono::milliseconds(50);
        if (!queue.empty()) {
            const WAVEHDR* h = queue.front();
            const std::size_t fb = std::size_t(format.frame_bytes());
            next = std::min(next, clock.when(frames + (h->dwBufferLength - h->dwBytesRecorded) / fb));
        }
        return next;
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!closed) {
            if (!running) {
                wake.wait(lock);
                continue;
            }
            auto now = Clock::now();
            capture_due(now);
            wake.wait_until(lock, next_wake(now));
        }
    }
};

HandleTable<WaveInDevice>& devices() {
    static HandleTable<WaveInDevice> table(0x1000);
    return table;
}

// The device of a handle, locked; null (and `error` set) when the handle is
// not an open device.
struct LockedDevice {
    std::shared_ptr<WaveInDevice> device;
    std::unique_lock<std::mutex> lock;
};

LockedDevice lock_device(HWAVEIN handle) {
    LockedDevice d {devices().find(reinterpret_cast<std::uintptr_t>(handle)), {}};
    if (d.device) {
        d.lock = std::unique_lock<std::mutex>(d.device->mutex);
        if (d.device->closed) {
            d.lock.unlock();
            d.device.reset();
        }
    }
    return d;
}

bool bad_header(const WAVEHDR* h, UINT size) {
    return !h || size < sizeof(WAVEHDR) || (!h->lpData && h->dwBufferLength > 0);
}

}  // namespace
}  // namespace wave

using namespace wave;

UINT waveInGetNumDevs() { return 1; }

MMRESULT waveInOpen(HWAVEIN* handle, UINT device_id, const WAVEFORMATEX* format, DWORD_PTR callback,
                    DWORD_PTR /*instance*/, DWORD flags) {
    if (device_id != WAVE_MAPPER && device_id != 0) return MMSYSERR_BADDEVICEID;
    PcmFormat pcm;
    if (MMRESULT r = check_format(format, pcm)) return r;
    if (MMRESULT r = check_callback(flags)) return r;
    if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
    if (!handle) return MMSYSERR_INVALPARAM;

    WaveSettings settings = read_wave_settings();
    if (settings.wave_in_open_fails) return MMSYSERR_ALLOCATED;
    const WaveBackend* backend = find_wave_backend(settings.backend);
    if (!backend) {
        std::cerr << "voxtrel: unknown audio backend \"" << settings.backend << "\"\n";
        return MMSYSERR_NODRIVER;
    }
    MMRESULT error = MMSYSERR_NODRIVER;
    auto mic = backend->open_microphone(settings, pcm, error);
    if (!mic) return error;

    auto device = std::make_shared<WaveInDevice>();
    device->format = pcm;
    device->mic = std::move(mic);
    device->flags = flags;
    device->callback = callback;
    device->start_fails = settings.wave_in_start_fails;
    device->start_failures_left = settings.wave_in_start_failures;
    device->clock.set_rate(pcm.rate * settings.speed / settings.wave_in_slow);
    device->scratch.resize(std::size_t(4096) * pcm.frame_bytes());
    std::lock_guard<std::mutex> lock(device->mutex);
    device->handle = devices().add(device);
    device->worker = std::thread([d = device.get()] { d->run(); });
    *handle = reinterpret_cast<HWAVEIN>(device->handle);
    if (!settings.wave_in_open_silent) notify_callback(flags, callback, MM_WIM_OPEN, device->handle, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInPrepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size) {
    auto d = lock_device(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    if (bad_header(header, size)) return MMSYSERR_INVALPARAM;
    DWORD f = d.device->flags_of(header);
    if (f & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    publish_flags(header, f | WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInUnprepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size) {
    auto d = lock_device(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    if (bad_header(header, size)) return MMSYSERR_INVALPARAM;
    DWORD f = d.device->flags_of(header);
    if (f & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    publish_flags(header, f & ~WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInAddBuffer(HWAVEIN handle, WAVEHDR* header, UINT size) {
    auto d = lock_device(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    if (bad_header(header, size)) return MMSYSERR_INVALPARAM;
    DWORD f = d.device->flags_of(header);
    if (!(f & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (f & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    header->dwBytesRecorded = 0;
    publish_flags(header, (f & ~WHDR_DONE) | WHDR_INQUEUE);
    d.device->queue.push_back(header);
    d.device->wake.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInStart(HWAVEIN handle) {
    auto d = lock_device(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    if (d.device->start_fails) return MMSYSERR_ERROR;
    if (d.device->start_failures_left > 0) {
        --d.device->start_failures_left;
        return MMSYSERR_ERROR;
    }
    if (!d.device->running) {
        d.device->running = true;
        d.device->mic->start();
        d.device->clock.start(d.device->frames, Clock::now());
        d.device->wake.notify_all();
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveInStop(HWAVEIN handle) {
    auto d = lock_device(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    WaveInDevice& dev = *d.device;
    dev.capture_due(Clock::now());
    dev.running = false;
    // The buffer being filled comes back with what it holds; empty ones
    // stay queued for the next start.
    if (!dev.queue.empty() && dev.queue.front()->dwBytesRecorded > 0) dev.complete_head();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInReset(HWAVEIN handle) {
    auto d = lock_device(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    WaveInDevice& dev = *d.device;
    dev.capture_due(Clock::now());
    dev.running = false;
    while (!dev.queue.empty()) dev.complete_head();
    dev.frames = 0;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInGetPosition(HWAVEIN handle, MMTIME* time, UINT time_size) {
    auto d = lock_device(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    d.device->capture_due(Clock::now());
    return fill_time(time, time_size, d.device->frames, d.device->format);
}

MMRESULT waveInClose(HWAVEIN handle) {
    {
        auto d = lock_device(handle);
        if (!d.device) return MMSYSERR_INVALHANDLE;
        if (!d.device->queue.empty()) return WAVERR_STILLPLAYING;
        d.device->closed = true;
        d.device->running = false;
        notify_callback(d.device->flags, d.device->callback, MM_WIM_CLOSE, d.device->handle, 0);
    }
    // The last reference joins the device's thread.
    devices().remove(reinterpret_cast<std::uintptr_t>(handle));
    return MMSYSERR_NOERROR;
}

}  // namespace ce
