// The device profile's audio keys, read once when a wave device opens.
#pragma once

#include <filesystem>
#include <string>

namespace ce::wave {

struct WaveSettings {
    std::string backend = "file";   // "audio" (env VOXTREL_AUDIO)
    std::string mic = "tone";       // "mic" (env VOXTREL_MIC): WAV file, "tone[:HZ]", "silence"
    bool mic_loop = false;          // "mic_loop": start the WAV again at its end
    std::filesystem::path speaker;  // "speaker": file the file speaker writes
    double speed = 1.0;             // "audio_speed": device clock against real time

    // Fault switches.
    bool wave_in_open_fails = false;    // waveInOpen gives MMSYSERR_ALLOCATED
    bool wave_in_open_silent = false;   // opens, but MM_WIM_OPEN never comes
    bool wave_in_start_fails = false;   // waveInStart gives MMSYSERR_ERROR
    long wave_in_start_failures = 0;    // only the first this many starts of a device fail
    double wave_in_slow = 1.0;          // the microphone delivers this many times slower
    bool wave_out_open_fails = false;   // waveOutOpen gives MMSYSERR_ALLOCATED
    bool wave_out_open_silent = false;  // opens, but MM_WOM_OPEN never comes
    double wave_out_slow = 1.0;         // the speaker plays this many times slower
};

WaveSettings read_wave_settings();

// A device path ("\Temp\a.wav") or a host path to the host file: device
// paths map under the device root with '\' as '/', and a name that does not
// exist exactly is looked up without regard to case. Paths that climb out
// of the root ("..") give an empty path.
std::filesystem::path device_file(const std::string& path);

}  // namespace ce::wave
