// The "sdl" backend: the machine's real microphone and speakers through
// SDL2. SDL converts between our format and the hardware's; a small ring
// between SDL's audio thread and the device absorbs the difference of the
// two clocks (silence when it runs dry, oldest audio dropped when it
// overflows).
#include "platform/wave/wave_backend.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>

namespace ce::wave {
namespace {

class SdlAudio {
public:
    SdlAudio() : ok_(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        if (!ok_) std::cerr << "voxtrel: SDL audio: " << SDL_GetError() << "\n";
    }
    ~SdlAudio() {
        if (ok_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool ok() const { return ok_; }

private:
    bool ok_;
};

class Ring {
public:
    Ring(std::size_t capacity, std::uint8_t silence) : capacity_(capacity), silence_(silence) {}
    void put(const std::uint8_t* data, std::size_t bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        bytes_.insert(bytes_.end(), data, data + bytes);
        if (bytes_.size() > capacity_) bytes_.erase(bytes_.begin(), bytes_.begin() + (bytes_.size() - capacity_));
    }
    void get(std::uint8_t* out, std::size_t bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t n = std::min(bytes, bytes_.size());
        std::copy(bytes_.begin(), bytes_.begin() + n, out);
        bytes_.erase(bytes_.begin(), bytes_.begin() + n);
        std::memset(out + n, silence_, bytes - n);
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        bytes_.clear();
    }

private:
    std::mutex mutex_;
    std::deque<std::uint8_t> bytes_;
    std::size_t capacity_;
    std::uint8_t silence_;
};

class SdlStream {
public:
    SdlStream(const PcmFormat& f, bool capture)
        : format_(f),
          // Half a second either way is plenty for clocks that agree to
          // within a fraction of a percent.
          ring_(std::size_t(f.rate / 2) * f.frame_bytes(), silence_byte(f)) {
        if (!audio_.ok()) return;
        SDL_AudioSpec want{};
        want.freq = f.rate;
        want.format = f.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = std::uint8_t(f.channels);
        want.samples = 512;
        want.callback = &SdlStream::callback;
        want.userdata = this;
        capture_ = capture;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &want, &have, 0);
        if (device_ == 0) {
            std::cerr << "voxtrel: SDL " << (capture ? "capture" : "playback") << ": " << SDL_GetError() << "\n";
            return;
        }
        SDL_PauseAudioDevice(device_, 0);
    }
    ~SdlStream() {
        if (device_) SDL_CloseAudioDevice(device_);
    }
    bool ok() const { return device_ != 0; }
    Ring& ring() { return ring_; }
    void pause(bool paused) {
        if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
    }

private:
    static void callback(void* self, Uint8* stream, int bytes) {
        auto* s = static_cast<SdlStream*>(self);
        if (s->capture_)
            s->ring_.put(stream, std::size_t(bytes));
        else
            s->ring_.get(stream, std::size_t(bytes));
    }

    SdlAudio audio_;
    PcmFormat format_;
    Ring ring_;
    bool capture_ = false;
    SDL_AudioDeviceID device_ = 0;
};

class SdlMicrophone : public Microphone {
public:
    explicit SdlMicrophone(const PcmFormat& f) : format_(f), stream_(f, true) {}
    bool ok() const { return stream_.ok(); }
    void capture(std::uint8_t* out, std::size_t frames) override {
        stream_.ring().get(out, frames * format_.frame_bytes());
    }
    void start() override { stream_.ring().clear(); }

private:
    PcmFormat format_;
    SdlStream stream_;
};

class SdlSpeaker : public Speaker {
public:
    explicit SdlSpeaker(const PcmFormat& f) : format_(f), stream_(f, false) {}
    bool ok() const { return stream_.ok(); }
    void play(const std::uint8_t* data, std::size_t frames) override {
        stream_.ring().put(data, frames * format_.frame_bytes());
    }
    void pause(bool paused) override { stream_.pause(paused); }
    void flush() override { stream_.ring().clear(); }
    std::chrono::milliseconds max_interval() const override { return std::chrono::milliseconds(10); }

private:
    PcmFormat format_;
    SdlStream stream_;
};

std::unique_ptr<Microphone> open_microphone(const WaveSettings&, const PcmFormat& f, MMRESULT& error) {
    auto mic = std::make_unique<SdlMicrophone>(f);
    if (mic->ok()) return mic;
    error = MMSYSERR_NODRIVER;
    return nullptr;
}

std::unique_ptr<Speaker> open_speaker(const WaveSettings&, const PcmFormat& f, MMRESULT& error) {
    auto speaker = std::make_unique<SdlSpeaker>(f);
    if (speaker->ok()) return speaker;
    error = MMSYSERR_NODRIVER;
    return nullptr;
}

}  // namespace

const WaveBackend sdl_wave_backend = {"sdl", open_microphone, open_speaker};

}  // namespace ce::wave
