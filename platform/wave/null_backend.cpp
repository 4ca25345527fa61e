// The "null" backend: a microphone that hears nothing and a speaker that
// plays into the void, both still keeping the device's time.
#include "platform/wave/wave_backend.h"

#include <cstring>

namespace ce::wave {
namespace {

class SilentMicrophone : public Microphone {
public:
    explicit SilentMicrophone(const PcmFormat& f) : format_(f) {}
    void capture(std::uint8_t* out, std::size_t frames) override {
        std::memset(out, silence_byte(format_), frames * format_.frame_bytes());
    }

private:
    PcmFormat format_;
};

class NullSpeaker : public Speaker {
public:
    void play(const std::uint8_t*, std::size_t) override {}
};

std::unique_ptr<Microphone> open_microphone(const WaveSettings&, const PcmFormat& f, MMRESULT&) {
    return silent_microphone(f);
}

std::unique_ptr<Speaker> open_speaker(const WaveSettings&, const PcmFormat&, MMRESULT&) {
    return std::make_unique<NullSpeaker>();
}

}  // namespace

std::unique_ptr<Microphone> silent_microphone(const PcmFormat& format) {
    return std::make_unique<SilentMicrophone>(format);
}

const WaveBackend null_wave_backend = {"null", open_microphone, open_speaker};

}  // namespace ce::wave
