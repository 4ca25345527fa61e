// Shared pieces of the wave device tests: a device whose audio clock runs
// fast, WAV fixtures with known samples, and waiting for the device.
#pragma once

#include "platform/wave/mmsystem.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace wave_testing {

using Bytes = std::vector<std::uint8_t>;

struct Format {
    int channels;
    int bits;
    int rate;
    int frame_bytes() const { return channels * bits / 8; }
    ce::WAVEFORMATEX wave() const {
        return {ce::WAVE_FORMAT_PCM,
                ce::WORD(channels),
                ce::DWORD(rate),
                ce::DWORD(rate * frame_bytes()),
                ce::WORD(frame_bytes()),
                ce::WORD(bits),
                0};
    }
};

inline std::string name_of(const Format& f) {
    return std::to_string(f.channels) + "ch_" + std::to_string(f.bits) + "bit_" + std::to_string(f.rate);
}

// A device profile with the file backend, the audio clock 20 times faster
// than real time and the given keys on top.
inline ce::DeviceProfile wave_profile(std::initializer_list<std::pair<const char*, std::string>> keys = {}) {
    auto p = ce::default_device_profile();
    p.set("audio", "file");
    p.set("audio_speed", "20");
    for (const auto& [k, v] : keys) p.set(k, v);
    return p;
}

inline Bytes random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& x : b) x = std::uint8_t(gen());
    return b;
}

inline void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
inline void put16(Bytes& b, std::uint16_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

// A 44-byte-header PCM WAV.
inline Bytes wav_bytes(const Format& f, const Bytes& data) {
    Bytes b = {'R', 'I', 'F', 'F'};
    put32(b, std::uint32_t(36 + data.size()));
    for (char c : std::string("WAVEfmt ")) b.push_back(std::uint8_t(c));
    put32(b, 16);
    put16(b, 1);
    put16(b, std::uint16_t(f.channels));
    put32(b, std::uint32_t(f.rate));
    put32(b, std::uint32_t(f.rate * f.frame_bytes()));
    put16(b, std::uint16_t(f.frame_bytes()));
    put16(b, std::uint16_t(f.bits));
    for (char c : std::string("data")) b.push_back(std::uint8_t(c));
    put32(b, std::uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

inline void write_file(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// What a program prints on stdout.
inline std::string run_output(const std::vector<std::string>& argv) {
    testing_support::ToolOptions stdout_only;
    stdout_only.merge_stderr = false;
    return testing_support::run_tool(argv, stdout_only).out;
}

// Waits up to five seconds for `done`.
inline bool eventually(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A set of device buffers with their own storage.
struct Buffers {
    std::vector<Bytes> blocks;
    std::vector<ce::WAVEHDR> headers;

    Buffers(std::size_t count, std::size_t bytes) : blocks(count, Bytes(bytes)), headers(count) {
        for (std::size_t i = 0; i < count; ++i) {
            headers[i] = {};
            headers[i].lpData = reinterpret_cast<char*>(blocks[i].data());
            headers[i].dwBufferLength = ce::DWORD(bytes);
        }
    }
    // Buffers that carry the given pieces of data.
    explicit Buffers(const std::vector<Bytes>& pieces) : blocks(pieces), headers(pieces.size()) {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            headers[i] = {};
            headers[i].lpData = reinterpret_cast<char*>(blocks[i].data());
            headers[i].dwBufferLength = ce::DWORD(blocks[i].size());
        }
    }
    bool all_done() const {
        for (const auto& h : headers)
            if (!(ce::wave_header_flags(&h) & ce::WHDR_DONE)) return false;
        return true;
    }
    Bytes recorded() const {
        Bytes out;
        for (std::size_t i = 0; i < headers.size(); ++i)
            out.insert(out.end(), blocks[i].begin(), blocks[i].begin() + headers[i].dwBytesRecorded);
        return out;
    }
};

}  // namespace wave_testing
