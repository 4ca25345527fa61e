// The "file" backend: the microphone plays a WAV file, a tone or silence;
// the speaker writes what it plays to a WAV file in the device folder.
#include "platform/wave/wav_file.h"
#include "platform/wave/wave_backend.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace ce::wave {
namespace {

// One sample of the device's format from a value in 16-bit range.
void put_sample(std::uint8_t*& out, int bits, int value) {
    if (bits == 8) {
        *out++ = std::uint8_t((value >> 8) + 128);
    } else {
        *out++ = std::uint8_t(value);
        *out++ = std::uint8_t(value >> 8);
    }
}

class ToneMicrophone : public Microphone {
public:
    ToneMicrophone(const PcmFormat& f, double hz)
        : format_(f), step_cos_(std::cos(2.0 * M_PI * hz / f.rate)), step_sin_(std::sin(2.0 * M_PI * hz / f.rate)) {}
    void capture(std::uint8_t* out, std::size_t frames) override {
        // A rotating phasor instead of a sine call per sample; it is put
        // back on the unit circle now and then so rounding cannot drift.
        for (std::size_t i = 0; i < frames; ++i) {
            // Half of full scale leaves room for a gain stage after us.
            int v = int(std::lround(16383.0 * sin_));
            for (int c = 0; c < format_.channels; ++c) put_sample(out, format_.bits, v);
            const double c = cos_ * step_cos_ - sin_ * step_sin_;
            sin_ = sin_ * step_cos_ + cos_ * step_sin_;
            cos_ = c;
            if (++since_normal_ == 4096) {
                const double r = std::sqrt(cos_ * cos_ + sin_ * sin_);
                cos_ /= r;
                sin_ /= r;
                since_normal_ = 0;
            }
        }
    }

private:
    PcmFormat format_;
    double step_cos_, step_sin_;
    double cos_ = 1.0, sin_ = 0.0;
    int since_normal_ = 0;
};

// Plays the audio of a WAV file: byte for byte when the file has the
// device's format, otherwise converted (channels mixed or copied, depth
// scaled, rate by nearest sample). At the end it starts again or goes
// silent.
class WavMicrophone : public Microphone {
public:
    WavMicrophone(std::FILE* f, const WavLayout& layout, const PcmFormat& device, bool loop)
        : file_(f), layout_(layout), device_(device), loop_(loop), step_(double(layout.format.rate) / device.rate) {
        // A stray partial frame at the end would shift every frame after a
        // restart by a few bytes.
        layout_.data_bytes -= layout_.data_bytes % std::uint64_t(layout_.format.frame_bytes());
    }
    ~WavMicrophone() override { std::fclose(file_); }

    void capture(std::uint8_t* out, std::size_t frames) override {
        if (layout_.format == device_) {
            copy_raw(out, frames * device_.frame_bytes());
            return;
        }
        for (std::size_t i = 0; i < frames; ++i) {
            while (phase_ >= 1.0 || !have_frame_) {
                have_frame_ = next_source_frame();
                if (phase_ >= 1.0) phase_ -= 1.0;
                if (!have_frame_) break;
            }
            if (!have_frame_) {
                std::memset(out, silence_byte(device_), std::size_t(frames - i) * device_.frame_bytes());
                return;
            }
            put_frame(out);
            phase_ += step_;
        }
    }

private:
    // Reads up to `bytes` bytes of audio, wrapping or stopping at the end.
    std::size_t read_audio(std::uint8_t* out, std::size_t bytes) {
        std::size_t got = 0;
        while (got < bytes) {
            if (position_ >= layout_.data_bytes) {
                if (!loop_ || layout_.data_bytes < std::uint64_t(layout_.format.frame_bytes())) break;
                position_ = 0;
            }
            std::size_t want = std::size_t(std::min<std::uint64_t>(bytes - got, layout_.data_bytes - position_));
            if (::fseeko(file_, off_t(layout_.data_offset + position_), SEEK_SET) != 0) break;
            std::size_t n = std::fread(out + got, 1, want, file_);
            if (n == 0) {
                // The file shrank under us: what was read is what there is.
                layout_.data_bytes = position_;
                continue;
            }
            got += n;
            position_ += n;
        }
        return got;
    }

    void copy_raw(std::uint8_t* out, std::size_t bytes) {
        std::size_t got = read_audio(out, bytes);
        std::memset(out + got, silence_byte(device_), bytes - got);
    }

    bool next_source_frame() {
        const int fb = layout_.format.frame_bytes();
        std::uint8_t raw[8 * 4];
        if (read_audio(raw, std::size_t(fb)) != std::size_t(fb)) return false;
        const int bytes = layout_.format.bits / 8;
        for (int c = 0; c < layout_.format.channels; ++c) {
            const std::uint8_t* s = raw + c * bytes;
            int v;
            switch (bytes) {
            case 1:
                v = (int(s[0]) - 128) * 256;
                break;
            case 2:
                v = std::int16_t(s[0] | (s[1] << 8));
                break;
            case 3:
                v = std::int16_t(s[1] | (s[2] << 8));
                break;
            default:
                v = std::int16_t(s[2] | (s[3] << 8));
                break;
            }
            source_[c] = v;
        }
        return true;
    }

    void put_frame(std::uint8_t*& out) {
        const int in = layout_.format.channels;
        if (device_.channels == 1) {
            long sum = 0;
            for (int c = 0; c < in; ++c) sum += source_[c];
            put_sample(out, device_.bits, int(sum / in));
        } else {
            put_sample(out, device_.bits, source_[0]);
            put_sample(out, device_.bits, source_[in > 1 ? 1 : 0]);
        }
    }

    std::FILE* file_;
    WavLayout layout_;
    PcmFormat device_;
    bool loop_;
    std::uint64_t position_ = 0;
    double step_;
    double phase_ = 0.0;
    bool have_frame_ = false;
    int source_[8] = {};
};

std::unique_ptr<Microphone> open_microphone(const WaveSettings& s, const PcmFormat& f, MMRESULT& error) {
    if (s.mic == "silence") return silent_microphone(f);
    if (s.mic == "tone" || s.mic.rfind("tone:", 0) == 0) {
        double hz = s.mic.size() > 5 ? std::atof(s.mic.c_str() + 5) : 440.0;
        if (!(hz > 0.0 && hz < f.rate / 2.0)) hz = 440.0;
        return std::make_unique<ToneMicrophone>(f, hz);
    }
    std::filesystem::path path = s.mic[0] == '/' ? std::filesystem::path(s.mic) : device_file(s.mic);
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    WavLayout layout;
    std::string why = "cannot open";
    if (!file || !read_wav_layout(file, layout, why)) {
        std::cerr << "voxtrel: microphone file " << path << ": " << why << "\n";
        if (file) std::fclose(file);
        error = MMSYSERR_NODRIVER;
        return nullptr;
    }
    return std::make_unique<WavMicrophone>(file, layout, f, s.mic_loop);
}

// Speakers open at the same time must not write into one file in two
// formats: the first takes the configured file, the others "-2", "-3", ...
class SpeakerFiles {
public:
    std::filesystem::path claim(const std::filesystem::path& base) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int n = 1;; ++n) {
            auto path = base;
            if (n > 1)
                path.replace_filename(base.stem().string() + "-" + std::to_string(n) + base.extension().string());
            if (in_use_.insert(path).second) return path;
        }
    }
    void release(const std::filesystem::path& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        in_use_.erase(path);
    }

private:
    std::mutex mutex_;
    std::set<std::filesystem::path> in_use_;
};

SpeakerFiles& speaker_files() {
    static SpeakerFiles files;
    return files;
}

class FileSpeaker : public Speaker {
public:
    FileSpeaker(std::filesystem::path path, const PcmFormat& f) : path_(std::move(path)), format_(f) {}
    ~FileSpeaker() override {
        writer_.close();
        speaker_files().release(path_);
    }
    bool open() { return writer_.open(path_, format_); }
    void play(const std::uint8_t* data, std::size_t frames) override {
        if (!writer_.append(data, frames * format_.frame_bytes()) && !warned_) {
            warned_ = true;
            std::cerr << "voxtrel: cannot write speaker file " << path_ << "\n";
        }
    }

private:
    std::filesystem::path path_;
    PcmFormat format_;
    WavFileWriter writer_;
    bool warned_ = false;
};

std::unique_ptr<Speaker> open_speaker(const WaveSettings& s, const PcmFormat& f, MMRESULT& error) {
    auto speaker = std::make_unique<FileSpeaker>(speaker_files().claim(s.speaker), f);
    if (!speaker->open()) {
        std::cerr << "voxtrel: cannot create speaker file " << s.speaker << "\n";
        error = MMSYSERR_NODRIVER;
        return nullptr;
    }
    return speaker;
}

}  // namespace

const WaveBackend file_wave_backend = {"file", open_microphone, open_speaker};

}  // namespace ce::wave
