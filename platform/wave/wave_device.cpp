#include "platform/wave/wave_device_internal.h"

#include "platform/wave/device_message_internal.h"

#include <iostream>

namespace ce {

DWORD wave_header_flags(const WAVEHDR* header) {
    return std::atomic_ref<DWORD>(const_cast<WAVEHDR*>(header)->dwFlags).load(std::memory_order_acquire);
}

namespace wave {

MMRESULT check_format(const WAVEFORMATEX* f, PcmFormat& pcm) {
    if (!f) return MMSYSERR_INVALPARAM;
    if (f->wFormatTag != WAVE_FORMAT_PCM) return WAVERR_BADFORMAT;
    if (f->nChannels < 1 || f->nChannels > 2) return WAVERR_BADFORMAT;
    if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return WAVERR_BADFORMAT;
    if (f->nSamplesPerSec < 8000 || f->nSamplesPerSec > 48000) return WAVERR_BADFORMAT;
    pcm = {f->nChannels, f->wBitsPerSample, int(f->nSamplesPerSec)};
    if (f->nBlockAlign != pcm.frame_bytes()) return WAVERR_BADFORMAT;
    if (f->nAvgBytesPerSec != f->nSamplesPerSec * f->nBlockAlign) return WAVERR_BADFORMAT;
    return MMSYSERR_NOERROR;
}

MMRESULT check_callback(DWORD flags) {
    DWORD kind = flags & CALLBACK_TYPEMASK;
    if (kind != CALLBACK_NULL && kind != CALLBACK_THREAD) return MMSYSERR_INVALFLAG;
    if (flags & ~(CALLBACK_TYPEMASK | WAVE_FORMAT_QUERY)) return MMSYSERR_INVALFLAG;
    return MMSYSERR_NOERROR;
}

void notify_callback(DWORD flags, DWORD_PTR callback, UINT message, WPARAM wparam, LPARAM lparam) {
    if ((flags & CALLBACK_TYPEMASK) == CALLBACK_THREAD) post_device_message(DWORD(callback), message, wparam, lparam);
}

MMRESULT fill_time(MMTIME* time, UINT time_size, std::uint64_t frames, const PcmFormat& format) {
    if (!time || time_size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
    switch (time->wType) {
    case TIME_SAMPLES:
        time->u.sample = DWORD(frames);
        break;
    case TIME_MS:
        time->u.ms = DWORD(frames * 1000 / std::uint64_t(format.rate));
        break;
    default:
        // A kind the device does not keep: answer in bytes, as the caller
        // sees from wType.
        time->wType = TIME_BYTES;
        time->u.cb = DWORD(frames * std::uint64_t(format.frame_bytes()));
        break;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT check_open(UINT device_id, const WAVEFORMATEX* format, DWORD flags, bool has_handle, PcmFormat& pcm) {
    if (device_id != WAVE_MAPPER && device_id != 0) return MMSYSERR_BADDEVICEID;
    if (MMRESULT r = check_format(format, pcm)) return r;
    if (MMRESULT r = check_callback(flags)) return r;
    if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
    if (!has_handle) return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

const WaveBackend* configured_backend(const WaveSettings& settings) {
    const WaveBackend* backend = find_wave_backend(settings.backend);
    if (!backend) std::cerr << "voxtrel: unknown audio backend \"" << settings.backend << "\"\n";
    return backend;
}

namespace {

bool bad_header(const WAVEHDR* h, UINT size) {
    return !h || size < sizeof(WAVEHDR) || (!h->lpData && h->dwBufferLength > 0);
}

}  // namespace

MMRESULT prepare_header(WAVEHDR* header, UINT size) {
    if (bad_header(header, size)) return MMSYSERR_INVALPARAM;
    DWORD f = DeviceCore::flags_of(header);
    if (f & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    publish_flags(header, f | WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

MMRESULT unprepare_header(WAVEHDR* header, UINT size) {
    if (bad_header(header, size)) return MMSYSERR_INVALPARAM;
    DWORD f = DeviceCore::flags_of(header);
    if (f & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    publish_flags(header, f & ~WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

MMRESULT check_queueable(const WAVEHDR* header, UINT size) {
    if (bad_header(header, size)) return MMSYSERR_INVALPARAM;
    DWORD f = DeviceCore::flags_of(header);
    if (!(f & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (f & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    return MMSYSERR_NOERROR;
}

void DeviceCore::return_head(UINT message) {
    WAVEHDR* h = queue.front();
    queue.pop_front();
    publish_flags(h, (flags_of(h) & ~WHDR_INQUEUE) | WHDR_DONE);
    notify_callback(flags, callback, message, handle, reinterpret_cast<LPARAM>(h));
}

void DeviceCore::queue_header(WAVEHDR* header) {
    publish_flags(header, (flags_of(header) & ~WHDR_DONE) | WHDR_INQUEUE);
    queue.push_back(header);
    wake.notify_all();
}

void DeviceCore::stop_worker() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
}

}  // namespace wave
}  // namespace ce
