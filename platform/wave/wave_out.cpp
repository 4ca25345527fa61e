// The emulated wave output device. Written buffers play one after another
// at the device's rate; each device has a thread that hands the frames that
// have come due to the speaker and returns a finished buffer with
// MM_WOM_DONE. The clock runs only while there is something to play and the
// device is not paused, so the position counts frames actually played.
#include "platform/wave/wave_device_internal.h"

#include <vector>

namespace ce {
namespace wave {
namespace {

constexpr DWORD full_volume = 0xFFFFFFFF;

struct WaveOutDevice : DeviceCore {
    using DeviceCore::DeviceCore;

    std::unique_ptr<Speaker> speaker;
    std::size_t offset = 0;  // bytes of the first queued buffer already played
    bool paused = false;
    DWORD volume = full_volume;
    std::uint64_t played = 0;  // frames since open or the last reset
    std::vector<std::uint8_t> scratch;

    ~WaveOutDevice() { stop_worker(); }

    std::size_t playable_bytes(const WAVEHDR* h) const {
        const std::size_t fb = std::size_t(format.frame_bytes());
        return h->dwBufferLength / fb * fb;
    }

    void complete_head() {
        offset = 0;
        return_head(MM_WOM_DONE);
    }

    void start_clock_if_playable(Clock::time_point now) {
        if (!paused && !clock_running && !queue.empty()) {
            clock_running = true;
            clock.start(played, now);
            wake.notify_all();
        }
    }

    // Volume is a gain on the way to the speaker, so full volume passes the
    // samples through untouched.
    void output(const std::uint8_t* data, std::size_t frames) {
        if (volume == full_volume) {
            speaker->play(data, frames);
            return;
        }
        const std::size_t bytes = frames * std::size_t(format.frame_bytes());
        if (scratch.size() < bytes) scratch.resize(bytes);
        const double gain[2] = {(volume & 0xFFFF) / 65535.0, (volume >> 16) / 65535.0};
        std::size_t i = 0;
        for (std::size_t f = 0; f < frames; ++f) {
            for (int c = 0; c < format.channels; ++c) {
                const double g = gain[c];
                if (format.bits == 8) {
                    scratch[i] = std::uint8_t(128 + std::lround((int(data[i]) - 128) * g));
                    i += 1;
                } else {
                    auto s = std::int16_t(data[i] | (data[i + 1] << 8));
                    auto v = std::int16_t(std::lround(s * g));
                    scratch[i] = std::uint8_t(v);
                    scratch[i + 1] = std::uint8_t(std::uint16_t(v) >> 8);
                    i += 2;
                }
            }
        }
        speaker->play(scratch.data(), frames);
    }

    // Plays every frame that has come due by `now`.
    void catch_up(Clock::time_point now) {
        if (!clock_running) return;
        const std::uint64_t due = clock.due(now);
        const std::size_t fb = std::size_t(format.frame_bytes());
        while (!queue.empty()) {
            WAVEHDR* h = queue.front();
            const std::size_t total = playable_bytes(h);
            // A buffer with nothing (left) to play is done at once.
            if (offset >= total) {
                complete_head();
                continue;
            }
            if (played >= due) break;
            std::size_t n = std::size_t(std::min<std::uint64_t>(due - played, (total - offset) / fb));
            output(reinterpret_cast<const std::uint8_t*>(h->lpData) + offset, n);
            offset += n * fb;
            played += n;
            if (offset >= total) complete_head();
        }
        // An empty queue stops the clock: an underrun is silence, not play.
        if (queue.empty()) clock_running = false;
    }

    Clock::time_point next_wake(Clock::time_point now) const {
        auto next = now + std::chrono::milliseconds(100);
        if (auto interval = speaker->max_interval(); interval.count() > 0) next = now + interval;
        if (!queue.empty()) {
            const std::size_t fb = std::size_t(format.frame_bytes());
            next = std::min(next, clock.when(played + (playable_bytes(queue.front()) - offset) / fb));
        }
        return next;
    }
};

DeviceList<WaveOutDevice>& devices() {
    static DeviceList<WaveOutDevice> list(0x81000);
    return list;
}

}  // namespace
}  // namespace wave

using namespace wave;

UINT waveOutGetNumDevs() {
    return 1;
}

MMRESULT waveOutOpen(HWAVEOUT* handle, UINT device_id, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR /*instance*/, DWORD flags) {
    PcmFormat pcm;
    if (MMRESULT r = check_open(device_id, format, flags, handle != nullptr, pcm)) return r;
    if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;

    WaveSettings settings = read_wave_settings();
    if (settings.wave_out_open_fails) return MMSYSERR_ALLOCATED;
    const WaveBackend* backend = configured_backend(settings);
    if (!backend) return MMSYSERR_NODRIVER;
    MMRESULT error = MMSYSERR_NODRIVER;
    auto speaker = backend->open_speaker(settings, pcm, error);
    if (!speaker) return error;

    auto device = std::make_shared<WaveOutDevice>(pcm, flags, callback);
    device->speaker = std::move(speaker);
    device->clock.set_rate(pcm.rate * settings.speed / settings.wave_out_slow);
    devices().open(device, handle, MM_WOM_OPEN, settings.wave_out_open_silent);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size) {
    auto d = devices().lock(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    return prepare_header(header, size);
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size) {
    auto d = devices().lock(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    return unprepare_header(header, size);
}

MMRESULT waveOutWrite(HWAVEOUT handle, WAVEHDR* header, UINT size) {
    auto d = devices().lock(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    if (MMRESULT r = check_queueable(header, size)) return r;
    d.device->queue_header(header);
    d.device->start_clock_if_playable(Clock::now());
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT handle) {
    auto d = devices().lock(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    WaveOutDevice& dev = *d.device;
    if (!dev.paused) {
        dev.catch_up(Clock::now());
        dev.paused = true;
        dev.clock_running = false;
        dev.speaker->pause(true);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT handle) {
    auto d = devices().lock(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    WaveOutDevice& dev = *d.device;
    if (dev.paused) {
        dev.paused = false;
        dev.speaker->pause(false);
        dev.start_clock_if_playable(Clock::now());
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT handle) {
    auto d = devices().lock(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    WaveOutDevice& dev = *d.device;
    dev.catch_up(Clock::now());
    while (!dev.queue.empty()) dev.complete_head();
    dev.clock_running = false;
    dev.played = 0;
    dev.speaker->flush();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT handle, MMTIME* time, UINT time_size) {
    auto d = devices().lock(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    d.device->catch_up(Clock::now());
    return fill_time(time, time_size, d.device->played, d.device->format);
}

MMRESULT waveOutSetVolume(HWAVEOUT handle, DWORD volume) {
    auto d = devices().lock(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    // Frames already due play at the volume they were due at.
    d.device->catch_up(Clock::now());
    d.device->volume = volume;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT handle, DWORD* volume) {
    auto d = devices().lock(handle);
    if (!d.device) return MMSYSERR_INVALHANDLE;
    if (!volume) return MMSYSERR_INVALPARAM;
    *volume = d.device->volume;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT handle) {
    return devices().close(handle, MM_WOM_CLOSE);
}

}  // namespace ce
