#include "audio/recorder_pcm.h"

#include "audio/device_messages.h"
#include "audio/wave_device_limits.h"

#include "foundation/log.h"
#include "platform/system/clock.h"
#include "platform/wave/mmsystem.h"

#include <array>
#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

namespace audio {

namespace {
// A device that has not said MM_WIM_OPEN, or refused every start, after this
// many 100 ms passes is given up.
constexpr int kPassesBeforeGivingUp = kDeviceOpenTimeoutMs / 100;
constexpr auto kPass = std::chrono::milliseconds(100);

unsigned long tick() {
    return ce::GetTickCount();
}
}  // namespace

class RecorderPCMImpl : public Thread {
public:
    enum State { kOpening = 0, kOpen = 1, kRecording = 2, kClosing = 3 };

    RecorderPCMImpl(int32_t channels, int32_t rate, int32_t bits, RecorderPCM* owner);
    ~RecorderPCMImpl() override;

    void run() override;

    CriticalSection lock;
    RecorderPCM* owner;
    std::array<ce::WAVEHDR, RecorderPCM::kBufferCount> headers{};
    std::array<std::vector<char>, RecorderPCM::kBufferCount> blocks;
    ce::HWAVEIN handle = nullptr;
    int32_t buffer_size = 0;
    int32_t channels, rate, bits;
    int ring = 0;
    bool paused = false;
    bool start_request = false;
    std::atomic<int> state{kOpening};

private:
    void try_start();
    void hand_over();
    void requeue(ce::WAVEHDR& h);
    int passes_in_state_ = 0;
};

int32_t RecorderPCM::buffer_bytes(int32_t channels, int32_t rate, int32_t bits) {
    const int32_t align = channels * ((bits + 7) / 8);
    if (align <= 0 || rate <= 0) return 0;
    const int32_t bytes = align * (rate * 200 / 1000);
    // Whole frames and an even byte count: for the usual 16-bit formats this
    // is the same as rounding to an even number.
    const int32_t grain = std::lcm(align, 2);
    return bytes - bytes % grain;
}

RecorderPCMImpl::RecorderPCMImpl(int32_t ch, int32_t r, int32_t b, RecorderPCM* o)
    : owner(o), channels(ch), rate(r), bits(b) {
    // An append records in the file's own format: a crafted header must not
    // size ten buffers before the device could refuse it.
    if (!wave_device_takes(AudioFormat{ch, b, r})) {
        state = kClosing;
        get_log() << "recorder bad format!!!!! channels=" << ch << " bits=" << b << " rate=" << r << "\n";
        return;
    }
    ce::WAVEFORMATEX fmt{};
    fmt.wFormatTag = ce::WAVE_FORMAT_PCM;
    fmt.nChannels = ce::WORD(ch);
    fmt.nSamplesPerSec = ce::DWORD(r);
    fmt.nBlockAlign = ce::WORD(ch * ((b + 7) / 8));
    fmt.nAvgBytesPerSec = ce::DWORD(r) * fmt.nBlockAlign;
    fmt.wBitsPerSample = ce::WORD(b);
    fmt.cbSize = 0;

    buffer_size = RecorderPCM::buffer_bytes(ch, r, b);
    for (int i = 0; i < RecorderPCM::kBufferCount; ++i) {
        blocks[i].assign(size_t(std::max(buffer_size, 0)), 0);
        headers[i] = ce::WAVEHDR{};
        headers[i].lpData = blocks[i].data();
        headers[i].dwBufferLength = ce::DWORD(buffer_size);
    }

    start();
    // The thread's state-1 step takes the lock, so it never sees the handle
    // before waveInOpen has returned it.
    Lock guard(lock);
    const ce::MMRESULT rc = ce::waveInOpen(&handle, ce::WAVE_MAPPER, &fmt, ce::DWORD_PTR(thread_id()),
                                           ce::DWORD_PTR(this), ce::CALLBACK_THREAD);
    get_log() << "waveInOpen handle=" << long(reinterpret_cast<intptr_t>(handle)) << "\n";
    if (rc != ce::MMSYSERR_NOERROR) {
        handle = nullptr;
        state = kClosing;
        get_log() << "recorder bad open!!!!! waveInOpen=" << int(rc) << "\n";
    }
}

RecorderPCMImpl::~RecorderPCMImpl() {
    get_log() << "recorder ~RecorderPCMImpl " << long(tick()) << "\n";
    {
        Lock guard(lock);
        state = kClosing;
        if (handle) {
            ce::MMRESULT rc = ce::waveInReset(handle);
            if (rc != ce::MMSYSERR_NOERROR) get_log() << "recorder bad reset!!!!! waveInReset=" << int(rc) << "\n";
            rc = ce::waveInClose(handle);
            if (rc != ce::MMSYSERR_NOERROR) get_log() << "recorder bad close!!!!! waveInClose=" << int(rc) << "\n";
            handle = nullptr;
        }
    }
    request_stop();
    join();
}

void RecorderPCMImpl::run() {
    set_priority(1);
    while (!stop_requested()) {
        const int s = state;
        if (s == kOpening) {
            ThreadMessage msg;
            if (peek_thread_message(msg, 0, 0, true) && msg.message == ce::MM_WIM_OPEN) {
                state = kOpen;
                passes_in_state_ = 0;
                get_log() << "MM_WIM_OPEN\n";
            } else if (++passes_in_state_ >= kPassesBeforeGivingUp) {
                state = kClosing;
                get_log() << "recorder no MM_WIM_OPEN\n";
            }
        } else if (s == kOpen) {
            Lock guard(lock);
            if (!handle) {
                state = kClosing;
                break;
            }
            if (start_request) try_start();
        } else if (s == kRecording) {
            hand_over();
            // The done flags tell which buffers are full; the device's
            // MM_WIM_DATA notes would only pile up in the queue for the
            // whole recording, so they are thrown away unread.
            ThreadMessage msg;
            while (peek_thread_message(msg, 0, 0, true)) {}
        } else {
            break;
        }
        std::this_thread::sleep_for(kPass);
    }
}

void RecorderPCMImpl::try_start() {
    for (ce::WAVEHDR& h : headers) requeue(h);
    const ce::MMRESULT rc = ce::waveInStart(handle);
    if (rc == ce::MMSYSERR_NOERROR) {
        state = kRecording;
        start_request = false;
        paused = false;
        get_log() << "recorder good start\n";
        return;
    }
    get_log() << "recorder bad start!!!!! waveInStart=" << int(rc) << "\n";
    paused = true;
    if (++passes_in_state_ >= kPassesBeforeGivingUp) {
        state = kClosing;
        get_log() << "recorder gives up starting\n";
    }
}

void RecorderPCMImpl::requeue(ce::WAVEHDR& h) {
    const long hv = long(reinterpret_cast<intptr_t>(handle));
    get_log() << "recorder add " << long(tick()) << "\n";
    ce::MMRESULT rc = ce::waveInPrepareHeader(handle, &h, sizeof(h));
    if (rc != ce::MMSYSERR_NOERROR)
        get_log() << "recorder bad prepare!!!!! handle=" << hv << " waveInPrepareHeader=" << int(rc) << "\n";
    rc = ce::waveInAddBuffer(handle, &h, sizeof(h));
    if (rc != ce::MMSYSERR_NOERROR)
        get_log() << "recorder bad add!!!!! handle=" << hv << " waveInAddBuffer=" << int(rc) << "\n";
}

void RecorderPCMImpl::hand_over() {
    Lock guard(lock);
    const int first = ring;
    for (int n = 0; n < RecorderPCM::kBufferCount; ++n) {
        if (!handle) break;
        const int i = (first + n) % RecorderPCM::kBufferCount;
        ce::WAVEHDR& h = headers[i];
        if (!(ce::wave_header_flags(&h) & ce::WHDR_DONE)) continue;
        ring = (i + 1) % RecorderPCM::kBufferCount;
        const ce::MMRESULT rc = ce::waveInUnprepareHeader(handle, &h, sizeof(h));
        if (rc != ce::MMSYSERR_NOERROR) {
            get_log() << "recorder bad unprepare!!!!! handle=" << long(reinterpret_cast<intptr_t>(handle))
                      << " waveInUnprepareHeader=" << int(rc) << "\n";
            get_log() << "MMSYSERR_INVALHANDLE=" << int(ce::MMSYSERR_INVALHANDLE) << "\n";
        }
        const int32_t n_bytes = int32_t(std::min<ce::DWORD>(h.dwBytesRecorded, ce::DWORD(buffer_size)));
        AudioBuffer b(SharedBuffer(n_bytes, h.lpData), AudioFormat{channels, bits, rate});
        get_log() << "recorder->feed_consumer buffer:" << i << " size:" << n_bytes << "\n";
        push_to_sink(owner, b);
        h.dwBytesRecorded = 0;
        h.dwUser = 0;
        h.dwFlags = 0;
        if (state != kClosing) requeue(h);
    }
}

RecorderPCM::RecorderPCM(int32_t channels, int32_t sample_rate, int32_t bits)
    : channels_(channels), sample_rate_(sample_rate), bits_(bits) {
    impl_ = std::make_unique<RecorderPCMImpl>(channels, sample_rate, bits, this);
}

RecorderPCM::~RecorderPCM() {
    impl_.reset();
}

AudioBuffer RecorderPCM::get_data(int32_t) {
    fatal_error(u"RecorderPCM::get_data", u"get_data unexpected - recorder is active object");
    return AudioBuffer::empty();
}

bool RecorderPCM::start() {
    {
        Lock guard(impl_->lock);
        if (!impl_->handle) return false;
        impl_->start_request = true;
    }
    // The thread acts within a pass; it gives up on a device after
    // kPassesBeforeGivingUp passes, so this wait is bounded.
    for (int i = 0; i < 4 * kPassesBeforeGivingUp * 10; ++i) {
        const int s = impl_->state;
        if (s == RecorderPCMImpl::kRecording) return true;
        if (s == RecorderPCMImpl::kClosing) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return impl_->state == RecorderPCMImpl::kRecording;
}

bool RecorderPCM::pause() {
    Lock guard(impl_->lock);
    if (!impl_->handle) return false;
    if (impl_->paused) return true;
    const ce::MMRESULT rc = ce::waveInStop(impl_->handle);
    if (rc != ce::MMSYSERR_NOERROR) {
        get_log() << "recorder bad pause!!!!! waveInStop=" << int(rc) << "\n";
        impl_->paused = false;
        return false;
    }
    impl_->paused = true;
    return true;
}

bool RecorderPCM::is_paused() {
    Lock guard(impl_->lock);
    return impl_->paused;
}

bool RecorderPCM::is_ok() {
    Lock guard(impl_->lock);
    return impl_->handle != nullptr && impl_->state < RecorderPCMImpl::kClosing;
}

int32_t RecorderPCM::channels() {
    Lock guard(impl_->lock);
    return channels_;
}

int32_t RecorderPCM::bits() {
    Lock guard(impl_->lock);
    return bits_;
}

int32_t RecorderPCM::sample_rate() {
    Lock guard(impl_->lock);
    return sample_rate_;
}

int32_t RecorderPCM::bit_rate() {
    return sample_rate_ * channels_ * ((bits_ + 7) / 8) * 8;
}

}  // namespace audio
