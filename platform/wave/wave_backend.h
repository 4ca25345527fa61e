// What a wave device needs from the machine behind it: a microphone that
// hands out frames and a speaker that takes them. The devices (wave_in.cpp,
// wave_out.cpp) keep time and buffers; a backend only moves samples.
#pragma once

#include "platform/wave/mmsystem.h"
#include "platform/wave/wave_settings.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ce::wave {

struct PcmFormat {
    int channels = 0;
    int bits = 0;
    int rate = 0;

    int frame_bytes() const { return channels * ((bits + 7) / 8); }
    bool operator==(const PcmFormat&) const = default;
};

class Microphone {
public:
    virtual ~Microphone() = default;
    // Writes exactly `frames` frames of the device's format to `out`;
    // silence where the source has nothing.
    virtual void capture(std::uint8_t* out, std::size_t frames) = 0;
    // The device starts (again): what a live source heard before is stale.
    virtual void start() {}
};

class Speaker {
public:
    virtual ~Speaker() = default;
    // `frames` frames of the device's format have just been played.
    virtual void play(const std::uint8_t* data, std::size_t frames) = 0;
    virtual void pause(bool /*paused*/) {}
    // The device dropped what it had queued (waveOutReset).
    virtual void flush() {}
    // A backend with its own hardware clock wants data at least this often
    // so that it never runs dry; zero means the device may hand over
    // whole buffers when they are due.
    virtual std::chrono::milliseconds max_interval() const { return std::chrono::milliseconds(0); }
};

struct WaveBackend {
    const char* name;
    // Each returns null and sets `error` to the device's result code when
    // the backend cannot serve the format.
    std::unique_ptr<Microphone> (*open_microphone)(const WaveSettings&, const PcmFormat&, MMRESULT& error);
    std::unique_ptr<Speaker> (*open_speaker)(const WaveSettings&, const PcmFormat&, MMRESULT& error);
};

// The backends by name; null when the name is unknown.
const WaveBackend* find_wave_backend(const std::string& name);

// Each backend's file defines its entry.
extern const WaveBackend file_wave_backend;
extern const WaveBackend sdl_wave_backend;
extern const WaveBackend null_wave_backend;

// The silence byte of a format: 0x80 for unsigned 8-bit samples, 0 for 16.
inline std::uint8_t silence_byte(const PcmFormat& f) {
    return f.bits == 8 ? 0x80 : 0x00;
}

// A microphone that hears nothing: every frame is silence in its format.
std::unique_ptr<Microphone> silent_microphone(const PcmFormat& format);

}  // namespace ce::wave
