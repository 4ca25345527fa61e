#include "audio/player_pcm.h"

#include "audio/device_messages.h"
#include "audio/wave_device_limits.h"

#include "foundation/log.h"
#include "platform/system/clock.h"
#include "platform/wave/mmsystem.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <vector>

namespace audio {

class PlayerPCMImpl : public Thread {
public:
    enum State { kClosed = 0, kPlaying = 1, kDraining = 2 };

    explicit PlayerPCMImpl(PlayerPCM* owner);
    ~PlayerPCMImpl() override;

    void run() override;
    bool post_command();

    PlayerPCM* owner;
    ce::HWAVEOUT handle = nullptr;
    std::array<ce::WAVEHDR, PlayerPCM::kBufferCount> headers{};
    std::array<std::vector<char>, PlayerPCM::kBufferCount> blocks;
    double volume = 1.0;
    double levels[2] = {0.0, 0.0};
    AudioFormat device_format;
    int32_t buffer_size = 0;
    int64_t frame_counter = 0;
    AudioBuffer pending;
    Event command_event{true};
    int state = kClosed;
    bool device_paused = false;
    std::atomic<bool> play_wanted{false};
    std::atomic<bool> pause_wanted{false};
    std::atomic<bool> stop_request{false};
    bool finished = true;
    bool failed = false;
    // The device sent MM_WOM_OPEN; until then the open timer runs.
    bool device_confirmed = false;
    std::uintptr_t open_timer = 0;

    void apply_volume();

private:
    CriticalSection& lock() { return owner->lock(); }
    void command_step();
    void open_device();
    // Ends a playback the device cannot play, and says so.
    void give_up();
    void on_open_timeout();
    void on_open(ce::HWAVEOUT from);
    void on_done(ce::HWAVEOUT from, ce::WAVEHDR* header);
    void after_buffers_changed();
    bool fill_buffers();
    void measure_levels(const ce::WAVEHDR& header);
    void on_closed();
    void close_now();
    void pull_pending();
    bool all_free() const;
};

PlayerPCMImpl::PlayerPCMImpl(PlayerPCM* o) : owner(o) {
    command_event.reset();
    start();
}

PlayerPCMImpl::~PlayerPCMImpl() {
    request_stop();
    post_command();
    join();
}

bool PlayerPCMImpl::post_command() {
    return post_thread_message(thread_id(), wm_user());
}

bool PlayerPCMImpl::all_free() const {
    for (const ce::WAVEHDR& h : headers)
        if (h.dwUser) return false;
    return true;
}

void PlayerPCMImpl::run() {
    set_priority(1);
    ThreadMessage msg;
    peek_thread_message(msg, 0, 0, false);  // makes sure the queue exists
    command_event.set();
    while (!stop_requested()) {
        if (!get_thread_message(msg)) break;
        Lock guard(lock());
        if (msg.message == wm_user()) {
            command_step();
            continue;
        }
        if (msg.message == wm_timer()) {
            if (msg.wparam == open_timer) on_open_timeout();
            continue;
        }
        switch (msg.message) {
        case ce::MM_WOM_OPEN:
            on_open(reinterpret_cast<ce::HWAVEOUT>(msg.wparam));
            break;
        case ce::MM_WOM_DONE:
            on_done(reinterpret_cast<ce::HWAVEOUT>(msg.wparam), reinterpret_cast<ce::WAVEHDR*>(msg.lparam));
            break;
        case ce::MM_WOM_CLOSE:
            if (state == kDraining && reinterpret_cast<ce::HWAVEOUT>(msg.wparam) == handle) {
                on_closed();
                finished = true;
            }
            break;
        default:
            break;
        }
    }
    Lock guard(lock());
    if (handle) {
        ce::waveOutReset(handle);
        for (ce::WAVEHDR& h : headers)
            if (h.dwUser) ce::waveOutUnprepareHeader(handle, &h, sizeof(h));
        ce::waveOutClose(handle);
        handle = nullptr;
    }
}

void PlayerPCMImpl::pull_pending() {
    pending = pull_from_source(owner, PlayerPCM::kPullFrames);
}

void PlayerPCMImpl::command_step() {
    if (stop_request.exchange(false)) {
        // Whatever the old source left at the device or in the pending
        // buffer belongs to the old playback: a play that follows at once
        // starts from the new source on a freshly opened device.
        if (state != kClosed)
            close_now();
        else
            pending = AudioBuffer::empty();
    }
    if (play_wanted) {
        if (state == kClosed) {
            if (pending.length() == 0) pull_pending();
            if (pending.length() > 0) {
                device_format = pending.format;
                frame_counter = frame_count(pending);
                state = kPlaying;
                open_device();
            } else if (all_free()) {
                finished = true;
            }
        }
    } else if (state == kPlaying) {
        state = kDraining;
        if (handle) ce::waveOutReset(handle);
        pending = AudioBuffer::empty();
    }
    // Only an open device can be paused; one opened above in this step is
    // paused at once when that is wanted.
    if (pause_wanted && !device_paused && handle) {
        ce::waveOutPause(handle);
        device_paused = true;
    } else if (!pause_wanted && device_paused && handle) {
        ce::waveOutRestart(handle);
        device_paused = false;
    }
}

void PlayerPCMImpl::open_device() {
    if (handle) return;
    const AudioFormat f = device_format;
    // The format comes from a file: one the device cannot take must not
    // size six buffers first.
    if (!wave_device_takes(f)) {
        get_log() << "player bad format!!!!! channels=" << f.channels << " bits=" << f.bits << " rate=" << f.rate
                  << "\n";
        give_up();
        return;
    }
    ce::WAVEFORMATEX fmt{};
    fmt.wFormatTag = ce::WAVE_FORMAT_PCM;
    fmt.nChannels = ce::WORD(f.channels);
    fmt.nSamplesPerSec = ce::DWORD(f.rate);
    fmt.nBlockAlign = ce::WORD(f.channels * f.bits / 8);
    fmt.nAvgBytesPerSec = ce::DWORD(f.rate) * fmt.nBlockAlign;
    fmt.wBitsPerSample = ce::WORD(f.bits);
    fmt.cbSize = 0;

    const int32_t size = int32_t(fmt.nBlockAlign) * (f.rate * 200 / 1000);
    if (size != buffer_size) {
        buffer_size = size;
        for (auto& b : blocks) b.assign(size_t(std::max(size, 0)), 0);
    }
    for (int i = 0; i < PlayerPCM::kBufferCount; ++i) {
        headers[i] = ce::WAVEHDR{};
        headers[i].lpData = blocks[i].data();
    }
    ce::HWAVEOUT h = nullptr;
    const ce::MMRESULT rc = ce::waveOutOpen(&h, ce::WAVE_MAPPER, &fmt, ce::DWORD_PTR(thread_id()), ce::DWORD_PTR(this),
                                            ce::CALLBACK_THREAD);
    if (rc != ce::MMSYSERR_NOERROR || size <= 0) {
        // No device: the playback ends here instead of waiting for a device
        // message that will never come.
        if (rc == ce::MMSYSERR_NOERROR) ce::waveOutClose(h);
        get_log() << "player bad open!!!!! waveOutOpen=" << int(rc) << "\n";
        give_up();
        return;
    }
    // Known at once, so that the pending frames are right before the device
    // has said it is open.
    handle = h;
    device_confirmed = false;
    open_timer = start_thread_timer(kDeviceOpenTimeoutMs);
}

void PlayerPCMImpl::on_open_timeout() {
    stop_thread_timer(open_timer);
    open_timer = 0;
    if (!handle || device_confirmed) return;
    // Without MM_WOM_OPEN no buffer is ever filled: the player would show
    // "playing" for ever.
    get_log() << "player no MM_WOM_OPEN\n";
    close_now();
    give_up();
}

void PlayerPCMImpl::give_up() {
    state = kClosed;
    pending = AudioBuffer::empty();
    device_format = AudioFormat{};
    frame_counter = 0;
    play_wanted = false;
    finished = true;
    failed = true;
}

void PlayerPCMImpl::apply_volume() {
    if (!handle) return;
    const ce::DWORD v16 = ce::DWORD(volume * 65535) & 0xFFFF;
    ce::waveOutSetVolume(handle, v16 | (v16 << 16));
}

void PlayerPCMImpl::on_open(ce::HWAVEOUT from) {
    if (!from || from != handle) return;  // a device closed meanwhile
    device_confirmed = true;
    stop_thread_timer(open_timer);
    open_timer = 0;
    apply_volume();
    after_buffers_changed();
}

void PlayerPCMImpl::after_buffers_changed() {
    if (state == kPlaying && fill_buffers()) state = kDraining;
    if (state == kDraining && all_free() && handle) ce::waveOutClose(handle);
}

void PlayerPCMImpl::on_done(ce::HWAVEOUT from, ce::WAVEHDR* header) {
    if (from != handle || !handle) return;
    const auto it = std::find_if(headers.begin(), headers.end(), [&](const ce::WAVEHDR& h) { return &h == header; });
    // Only a header the device holds and has really finished: a late
    // message of a closed device must not free a header now in use.
    if (it == headers.end() || !it->dwUser || !(ce::wave_header_flags(header) & ce::WHDR_DONE)) return;
    it->dwUser = 0;
    ce::waveOutUnprepareHeader(handle, header, sizeof(*header));
    measure_levels(*header);
    after_buffers_changed();
}

bool PlayerPCMImpl::fill_buffers() {
    for (ce::WAVEHDR& h : headers) {
        if (h.dwUser) continue;
        h.dwBufferLength = 0;
        int32_t room = buffer_size;
        bool end = false;
        while (room > 0) {
            if (pending.length() == 0) {
                pull_pending();
                if (pending.length() == 0) {
                    end = true;
                    break;
                }
                if (audio_format_equal(pending.format, device_format)) frame_counter += frame_count(pending);
            }
            // A new format waits in the pending buffer for the next device.
            if (!audio_format_equal(pending.format, device_format)) {
                end = true;
                break;
            }
            const int32_t n = std::min(pending.length(), room);
            std::memcpy(h.lpData + h.dwBufferLength, pending.bytes(), size_t(n));
            h.dwBufferLength += ce::DWORD(n);
            room -= n;
            pending = pending.slice(n, pending.length() - n);
        }
        if (h.dwBufferLength > 0) {
            h.dwUser = 1;
            h.dwFlags = 0;
            ce::waveOutPrepareHeader(handle, &h, sizeof(h));
            ce::waveOutWrite(handle, &h, sizeof(h));
        }
        if (end || room > 0) return true;
    }
    return false;
}

void PlayerPCMImpl::measure_levels(const ce::WAVEHDR& h) {
    levels[0] = levels[1] = 0.0;
    const int32_t frame = device_format.channels * device_format.bits / 8;
    if (frame <= 0) return;
    const int32_t frames = int32_t(h.dwBufferLength) / frame;
    const int used = std::min(device_format.channels, 2);
    const auto* p = reinterpret_cast<const uint8_t*>(h.lpData);
    for (int c = 0; c < used; ++c) {
        int32_t peak = 0;
        if (device_format.bits == 16) {
            for (int32_t f = 0; f < frames; ++f) {
                int16_t s;
                std::memcpy(&s, p + size_t(f) * frame + size_t(c) * 2, 2);
                peak = std::max(peak, s < 0 ? -int32_t(s) : int32_t(s));
            }
            levels[c] = peak / 32768.0;
        } else if (device_format.bits == 8) {
            for (int32_t f = 0; f < frames; ++f) {
                const int32_t s = p[size_t(f) * frame + size_t(c)];
                peak = std::max(peak, s < 128 ? 128 - s : s - 128);
            }
            levels[c] = peak / 128.0;
        }
    }
    if (device_format.channels == 1) levels[1] = levels[0];
}

void PlayerPCMImpl::close_now() {
    if (handle) {
        ce::waveOutReset(handle);
        for (ce::WAVEHDR& h : headers)
            if (h.dwUser) ce::waveOutUnprepareHeader(handle, &h, sizeof(h));
        ce::waveOutClose(handle);
        // The old device's DONE and CLOSE messages are of no use any more.
        ThreadMessage msg;
        while (peek_thread_message(msg, ce::MM_WOM_OPEN, ce::MM_WOM_DONE, true)) {}
    }
    pending = AudioBuffer::empty();
    on_closed();
}

void PlayerPCMImpl::on_closed() {
    for (ce::WAVEHDR& h : headers) {
        if (h.dwUser && handle) ce::waveOutUnprepareHeader(handle, &h, sizeof(h));
        h.dwUser = 0;
    }
    state = kClosed;
    frame_counter = 0;
    levels[0] = levels[1] = 0.0;
    device_format = AudioFormat{};
    handle = nullptr;
    device_paused = false;
    device_confirmed = false;
    stop_thread_timer(open_timer);
    open_timer = 0;
    post_command();
}

// --- PlayerPCM ----------------------------------------------------------------

PlayerPCM::PlayerPCM() {
    impl_ = std::make_unique<PlayerPCMImpl>(this);
}

PlayerPCM::~PlayerPCM() {
    impl_.reset();
}

void PlayerPCM::on_data(const AudioBuffer&) {
    fatal_error(u"PlayerPCM::on_data", u"on_data unexpected - player is active object");
}

bool PlayerPCM::play() {
    impl_->command_event.wait();
    impl_->play_wanted = true;
    impl_->pause_wanted = false;
    {
        Lock guard(lock());
        impl_->finished = false;
        impl_->failed = false;
    }
    return impl_->post_command();
}

bool PlayerPCM::stop() {
    impl_->command_event.wait();
    impl_->play_wanted = false;
    impl_->pause_wanted = false;
    {
        Lock guard(lock());
        impl_->finished = true;
    }
    impl_->stop_request = true;
    return impl_->post_command();
}

bool PlayerPCM::pause() {
    impl_->command_event.wait();
    impl_->pause_wanted = true;
    return impl_->post_command();
}

bool PlayerPCM::is_finished() {
    Lock guard(lock());
    return impl_->finished;
}

bool PlayerPCM::device_failed() {
    Lock guard(lock());
    return impl_->failed;
}

void PlayerPCM::set_volume(double v) {
    Lock guard(lock());
    impl_->volume = std::clamp(v, 0.0, 1.0);
    impl_->apply_volume();
}

double PlayerPCM::volume() {
    Lock guard(lock());
    return impl_->volume;
}

double PlayerPCM::level(int channel) {
    Lock guard(lock());
    return impl_->levels[channel <= 0 ? 0 : 1];
}

int32_t PlayerPCM::pending_frames() {
    Lock guard(lock());
    if (!impl_->handle) return 0;
    ce::MMTIME t{};
    t.wType = ce::TIME_SAMPLES;
    if (ce::waveOutGetPosition(impl_->handle, &t, sizeof(t)) != ce::MMSYSERR_NOERROR) return 0;
    return int32_t(std::max<int64_t>(0, impl_->frame_counter - int64_t(t.u.sample)));
}

}  // namespace audio
