// Fixtures for the decoders: files made by the real tools in a temporary
// device, the PCM a reader's producer hands out, and comparisons.
#pragma once

#include "audio/codec_registry.h"
#include "tests/audio/wav_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace decode_fixtures {

using wav_fixtures::Bytes;
using wav_fixtures::quoted;
using wav_fixtures::run;

// Runs a shell command; true when it exited with 0.
inline bool sh(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A tone (two sines, so every band carries something) made by sox.
inline bool make_tone(const std::filesystem::path& out, int rate, int channels, double seconds,
                      const std::string& encoding = "") {
    std::vector<std::string> argv{"sox", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels), "-b", "16"};
    for (const auto& w : testing_support::words(encoding)) argv.push_back(w);
    argv.insert(argv.end(),
                {out.string(), "synth", std::to_string(seconds), "sine", "440", "sine", "1250", "gain", "-3"});
    return testing_support::run_tool(argv).status == 0;
}

// Every byte the producer hands out until it gives an empty buffer.
inline Bytes pull_all(audio::Producer& producer, int32_t frames_per_pull = 16384) {
    Bytes out;
    for (int i = 0; i < 1000000; ++i) {
        const audio::AudioBuffer b = producer.get_data(frames_per_pull);
        if (b.length() == 0) break;
        out.insert(out.end(), b.bytes(), b.bytes() + b.length());
    }
    return out;
}

// 16-bit little-endian samples as ffmpeg decodes them (channels interleaved).
inline Bytes ffmpeg_s16(const std::filesystem::path& p) {
    const std::string s = wav_fixtures::tool_stdout(
        {"ffmpeg", "-v", "error", "-i", p.string(), "-f", "s16le", "-acodec", "pcm_s16le", "-"});
    return Bytes(s.begin(), s.end());
}

inline int16_t sample(const Bytes& b, size_t i) {
    return int16_t(uint16_t(b[2 * i] | (b[2 * i + 1] << 8)));
}
inline size_t samples(const Bytes& b) {
    return b.size() / 2;
}

// Largest difference over the samples both hold, starting at a sample
// offset into each.
inline int max_difference(const Bytes& a, const Bytes& b, size_t from_a = 0, size_t from_b = 0) {
    int worst = 0;
    for (size_t i = 0; from_a + i < samples(a) && from_b + i < samples(b); ++i)
        worst = std::max(worst, std::abs(sample(a, from_a + i) - sample(b, from_b + i)));
    return worst;
}

// Signal-to-difference ratio in dB over the samples both hold.
inline double snr_db(const Bytes& reference, const Bytes& test, size_t from_ref = 0, size_t from_test = 0) {
    double signal = 0, noise = 0;
    for (size_t i = 0; from_ref + i < samples(reference) && from_test + i < samples(test); ++i) {
        const double r = sample(reference, from_ref + i), t = sample(test, from_test + i);
        signal += r * r;
        noise += (r - t) * (r - t);
    }
    return noise == 0 ? 200.0 : 10.0 * std::log10(signal / noise);
}

// Sample offset (0 .. max_shift) of test against reference with the best
// match, for decoders whose start delays differ.
inline size_t best_shift(const Bytes& reference, const Bytes& test, size_t max_shift, size_t span = 4000) {
    size_t best = 0;
    double best_error = -1;
    for (size_t s = 0; s <= max_shift; ++s) {
        double e = 0;
        for (size_t i = 0; i < span && i + s < samples(test) && i < samples(reference); ++i) {
            const double d = double(sample(reference, i)) - sample(test, i + s);
            e += d * d;
        }
        if (best_error < 0 || e < best_error) {
            best_error = e;
            best = s;
        }
    }
    return best;
}

}  // namespace decode_fixtures
