// Helpers for the MP3 encoder tests: encoding whole signals, walking the
// frames of a stream, and fixtures made by tools. Decoding with libmad and
// measuring what came out are audio_measure's, shared with the benches.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "audio/mp3enc/encoder.h"
#include "tests/support/audio_measure.h"
#include "tests/support/host_files.h"
#include "tests/support/run_tool.h"

namespace mp3test {

// Interleaved 16-bit samples.
using audio_measure::Pcm;

using audio_measure::best_lag;
using audio_measure::decode_with_libmad;
using audio_measure::Decoded;
using audio_measure::gain_at;

// Encodes interleaved samples in calls of one frame each, then flushes.
inline std::vector<uint8_t> encode(const Pcm& pcm, uint32_t rate, int channels, int kbps,
                                   std::vector<int>* per_call = nullptr) {
    std::vector<uint8_t> stream;
    const auto p = mp3enc::create_encoder(rate, channels, kbps);
    if (p == nullptr) return stream;
    const int n = mp3enc::get_framesize(p.get());
    std::vector<int16_t> l(n), r(n);
    std::vector<uint8_t> out(mp3enc::kBufferCapacity);
    const size_t frames = pcm.size() / channels;
    for (size_t pos = 0; pos < frames; pos += n) {
        const int count = static_cast<int>(std::min<size_t>(n, frames - pos));
        for (int i = 0; i < count; ++i) {
            l[i] = pcm[(pos + i) * channels];
            r[i] = channels == 2 ? pcm[(pos + i) * channels + 1] : 0;
        }
        const int bytes =
            mp3enc::encode_buffer(p.get(), l.data(), r.data(), count, out.data(), mp3enc::kBufferCapacity);
        if (per_call != nullptr) per_call->push_back(bytes);
        if (bytes < 0) break;
        stream.insert(stream.end(), out.begin(), out.begin() + bytes);
    }
    std::vector<uint8_t> tail(mp3enc::flush_bound(p.get()));
    const int bytes = mp3enc::encode_flush(p.get(), tail.data(), static_cast<int>(tail.size()));
    if (per_call != nullptr) per_call->push_back(bytes);
    if (bytes > 0) stream.insert(stream.end(), tail.begin(), tail.begin() + bytes);
    return stream;
}

struct FrameHeader {
    size_t offset;
    int version;  // 1 MPEG-1, 0 MPEG-2/2.5
    int bitrate_index;
    int samplerate_index;
    int padding;
    int mode;
    int mode_extension;
    int length;  // bytes
};

inline int frame_length(const uint8_t* h, int* version_out = nullptr) {
    static const int kRates[2][4] = {{22050, 24000, 16000, 0}, {44100, 48000, 32000, 0}};
    static const int kKbps[2][16] = {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
                                     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}};
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return -1;
    const int version = (h[1] >> 3) & 1;
    const bool mpeg25 = (h[1] & 0x10) == 0;
    int rate = kRates[version][(h[2] >> 2) & 3];
    if (mpeg25) rate /= 2;
    const int kbps = kKbps[version][h[2] >> 4];
    if (rate == 0 || kbps == 0) return -1;
    if (version_out != nullptr) *version_out = version;
    return (version ? 144000 : 72000) * kbps / rate + ((h[2] >> 1) & 1);
}

// The frames of a stream that is a plain sequence of frames; stops at the
// first byte that is not a frame start.
inline std::vector<FrameHeader> frames_of(const std::vector<uint8_t>& s) {
    std::vector<FrameHeader> frames;
    size_t pos = 0;
    while (pos + 4 <= s.size()) {
        int version = 0;
        const int len = frame_length(&s[pos], &version);
        if (len <= 0) break;
        frames.push_back({pos, version, s[pos + 2] >> 4, (s[pos + 2] >> 2) & 3, (s[pos + 2] >> 1) & 1, s[pos + 3] >> 6,
                          (s[pos + 3] >> 4) & 3, len});
        pos += len;
    }
    return frames;
}

// Reads bits MSB first, as the side information is laid out.
struct BitReader {
    const uint8_t* p;
    size_t bit = 0;
    uint32_t get(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++bit) v = (v << 1) | ((p[bit >> 3] >> (7 - (bit & 7))) & 1u);
        return v;
    }
};

struct GranuleSide {
    int part2_3_length, big_values, global_gain, scalefac_compress, window_switching;
    int table_select[3], region0_count, region1_count, preflag, scalefac_scale, count1table_select;
};
struct SideInfo {
    int main_data_begin = 0;
    int scfsi[2][4] = {};
    GranuleSide gr[2][2] = {};
};

inline SideInfo parse_side_info(const uint8_t* frame, int version, int channels) {
    SideInfo si;
    BitReader r{frame + 4};
    const int granules = version == 1 ? 2 : 1;
    if (version == 1) {
        si.main_data_begin = static_cast<int>(r.get(9));
        r.get(channels == 2 ? 3 : 5);
        for (int ch = 0; ch < channels; ++ch)
            for (int g = 0; g < 4; ++g) si.scfsi[ch][g] = static_cast<int>(r.get(1));
    } else {
        si.main_data_begin = static_cast<int>(r.get(8));
        r.get(channels);
    }
    for (int gr = 0; gr < granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            GranuleSide& g = si.gr[gr][ch];
            g.part2_3_length = static_cast<int>(r.get(12));
            g.big_values = static_cast<int>(r.get(9));
            g.global_gain = static_cast<int>(r.get(8));
            g.scalefac_compress = static_cast<int>(r.get(version == 1 ? 4 : 9));
            g.window_switching = static_cast<int>(r.get(1));
            for (int& t : g.table_select) t = static_cast<int>(r.get(5));
            g.region0_count = static_cast<int>(r.get(4));
            g.region1_count = static_cast<int>(r.get(3));
            g.preflag = version == 1 ? static_cast<int>(r.get(1)) : 0;
            g.scalefac_scale = static_cast<int>(r.get(1));
            g.count1table_select = static_cast<int>(r.get(1));
        }
    }
    return si;
}

inline Pcm sine(int rate, int channels, double seconds, double freq, double amplitude) {
    const size_t n = static_cast<size_t>(rate * seconds);
    Pcm pcm(n * channels);
    for (size_t i = 0; i < n; ++i) {
        const auto v = static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(2 * M_PI * freq * i / rate)));
        for (int c = 0; c < channels; ++c) pcm[i * channels + c] = v;
    }
    return pcm;
}

inline Pcm noise(int rate, int channels, double seconds, double amplitude, unsigned seed = 7) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-amplitude, amplitude);
    Pcm pcm(static_cast<size_t>(rate * seconds) * channels);
    for (auto& v : pcm) v = static_cast<int16_t>(std::lround(dist(gen) * 32767.0));
    return pcm;
}

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/voxtrel-mp3enc-XXXXXX";
        path_ = ::mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& p, const void* data, size_t n) {
    std::ofstream f(p, std::ios::binary);
    f.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
}

using testing_support::have_tool;
using testing_support::read_bytes;

// Runs a tool with an argument vector; its exit status, and what it wrote
// (stderr included) when asked.
inline int run(const std::vector<std::string>& argv, std::string* output = nullptr) {
    const testing_support::ToolResult r = testing_support::run_tool(argv);
    if (output != nullptr) *output = r.out;
    return r.status;
}

}  // namespace mp3test
