// The emulated wave input device. Each open device has a thread that, while
// the device is started, takes frames from the microphone at the device's
// rate and fills the queued buffers in the order they were added; a full
// buffer is marked done and announced with MM_WIM_DATA. Frames that come
// while no buffer is queued are lost, as on a real device that overruns.
#include "platform/wave/wave_device_internal.h"

#include <vector>

namespace ce {
namespace wave {
namespace {

// The clock runs from waveInStart to waveInStop or waveInReset.
struct WaveInDevice : DeviceCore {
    using DeviceCore::DeviceCore;

    std::unique_ptr<Microphone> mic;
    bool start_fails = false;
    long start_failures_left = 0;
    std::uint64_t frames = 0;  // captured since open or the last reset
    std::vector<std::uint8_t> scratch;

    ~WaveInDevice() { stop_worker(); }

    void complete_head() { return_head(MM_WIM_DATA); }

    // Captures every frame that has come due by `now`.
    void catch_up(Clock::time_point now) {
        if (!clock_running) return;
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
};

DeviceList<WaveInDevice>& devices() {
    static DeviceList<WaveInDevice> list(0x1000);
    return list;
}

}  // namespace
}  // namespace wave

using namespace wave;

UINT waveInGetNumDevs() {
    return 1;
}

MMRESULT waveInOpen(HWAVEIN* handle, UINT device_id, const WAVEFORMATEX* format, DWORD_PTR callback,
                    DWORD_PTR /*instance*/, DWORD flags) {
    PcmFormat pcm;
    if (MMRESULT r = check_open(device_id, format, flags, handle != nullptr, pcm)) return r;
    if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;

    WaveSettings settings = read_wave_settings();
    if (settings.wave_in_open_fails) return MMSYSERR_ALLOCATED;
    const WaveBackend* backend = configured_backend(settings);
    if (!backend) return MMSYSERR_NODRIVER;
    MMRESULT error = MMSYSERR_NODRIVER;
    auto mic = backend->open_microphone(settings, pcm, error);
    if (!mic) return error;

    auto device = std::make_shared<WaveInDevice>(pcm, flags, callback);
    device->mic = std::move(mic);
    device->start_fails = settings.wave_in_start_fails;
    device->start_failures_left = settings.wave_in_start_failures;
    device->clock.set_rate(pcm.rate * settings.speed / settings.wave_in_slow);
    device->scratch.resize(std::size_t(4096) * pcm.frame_bytes());
    devices().open(device, handle, MM_WIM_OPEN, settings.wave_in_open_silent);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInPrepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size) {
    auto d = devices().lock(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    return prepare_header(header, size);
}

MMRESULT waveInUnprepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size) {
    auto d = devices().lock(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    return unprepare_header(header, size);
}

MMRESULT waveInAddBuffer(HWAVEIN handle, WAVEHDR* header, UINT size) {
    auto d = devices().lock(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    if (MMRESULT r = check_queueable(header, size)) return r;
    header->dwBytesRecorded = 0;
    d.device->queue_header(header);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInStart(HWAVEIN handle) {
    auto d = devices().lock(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    if (d.device->start_fails) return MMSYSERR_ERROR;
    if (d.device->start_failures_left > 0) {
        --d.device->start_failures_left;
        return MMSYSERR_ERROR;
    }
    if (!d.device->clock_running) {
        d.device->clock_running = true;
        d.device->mic->start();
        d.device->clock.start(d.device->frames, Clock::now());
        d.device->wake.notify_all();
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveInStop(HWAVEIN handle) {
    auto d = devices().lock(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    WaveInDevice& dev = *d.device;
    dev.catch_up(Clock::now());
    dev.clock_running = false;
    // The buffer being filled comes back with what it holds; empty ones
    // stay queued for the next start.
    if (!dev.queue.empty() && dev.queue.front()->dwBytesRecorded > 0) dev.complete_head();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInReset(HWAVEIN handle) {
    auto d = devices().lock(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    WaveInDevice& dev = *d.device;
    dev.catch_up(Clock::now());
    dev.clock_running = false;
    while (!dev.queue.empty()) dev.complete_head();
    dev.frames = 0;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInGetPosition(HWAVEIN handle, MMTIME* time, UINT time_size) {
    auto d = devices().lock(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    d.device->catch_up(Clock::now());
    return fill_time(time, time_size, d.device->frames, d.device->format);
}

MMRESULT waveInClose(HWAVEIN handle) {
    return devices().close(handle, MM_WIM_CLOSE);
}

}  // namespace ce
