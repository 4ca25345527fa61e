// The little of RIFF/WAVE that the emulated devices need: find the PCM
// format and the audio of a file (microphone source, sndPlaySound) and write
// a plain 44-byte-header file that stays valid after every append (speaker).
#pragma once

#include "platform/wave/wave_backend.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace ce::wave {

struct WavLayout {
    PcmFormat format;  // bits may be 8, 16, 24 or 32
    std::uint64_t data_offset = 0;
    std::uint64_t data_bytes = 0;  // clamped to the file: a size of 0 or past the end reads to the end
};

// Reads the layout of an integer PCM WAV; false with a reason otherwise.
bool read_wav_layout(std::FILE* file, WavLayout& layout, std::string& why);

class WavFileWriter {
public:
    WavFileWriter() = default;
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Continues a file this writer made before when it has the same format;
    // any other file at `path` is replaced.
    bool open(const std::filesystem::path& path, const PcmFormat& format);
    bool append(const std::uint8_t* data, std::size_t bytes);
    void close();

private:
    bool write_header();

    std::FILE* file_ = nullptr;
    PcmFormat format_;
    std::uint64_t data_bytes_ = 0;
};

}  // namespace ce::wave
