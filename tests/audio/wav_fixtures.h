// Small WAV files for the tests, built byte by byte or by the real tools.
#pragma once

#include "tests/support/host_files.h"
#include "tests/support/run_tool.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wav_fixtures {

using Bytes = std::vector<uint8_t>;

inline void put_u16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void put_u32(Bytes& b, uint32_t v) {
    put_u16(b, v & 0xFFFF);
    put_u16(b, v >> 16);
}
inline void put_id(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id[i]));
}
inline uint32_t get_u32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
inline uint32_t get_u16(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8;
}

struct Layout {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    uint16_t block_align = 0;  // 0: channels x bytes per sample
    uint32_t fmt_size = 16;    // >16: zero bytes follow the fixed fields
    Bytes before_fmt;          // whole chunks between "WAVE" and "fmt "
    Bytes before_data;         // whole chunks between "fmt " and "data"
    int64_t data_size = -1;    // -1: the real size
    uint32_t riff_size = 0;    // 0: the real size
};

// A chunk with its header; odd bodies get no pad byte.
inline Bytes chunk(const char* id, const Bytes& body) {
    Bytes b;
    put_id(b, id);
    put_u32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline Bytes wav(const Layout& l, const Bytes& samples) {
    Bytes b;
    put_id(b, "RIFF");
    put_u32(b, 0);
    put_id(b, "WAVE");
    b.insert(b.end(), l.before_fmt.begin(), l.before_fmt.end());
    put_id(b, "fmt ");
    put_u32(b, l.fmt_size);
    const uint32_t align = l.block_align ? l.block_align : l.channels * ((l.bits + 7u) / 8u);
    put_u16(b, l.tag);
    put_u16(b, l.channels);
    put_u32(b, l.rate);
    put_u32(b, l.rate * align);
    put_u16(b, align);
    put_u16(b, l.bits);
    for (uint32_t i = 16; i < l.fmt_size; ++i) b.push_back(0);
    b.insert(b.end(), l.before_data.begin(), l.before_data.end());
    put_id(b, "data");
    put_u32(b, l.data_size < 0 ? uint32_t(samples.size()) : uint32_t(l.data_size));
    b.insert(b.end(), samples.begin(), samples.end());
    const uint32_t riff = l.riff_size ? l.riff_size : uint32_t(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + size_t(i)] = uint8_t(riff >> (8 * i));
    return b;
}

// n 16-bit samples of a little ramp, distinct enough to catch any shift.
inline Bytes ramp16(size_t n, int start = 0) {
    Bytes b;
    for (size_t i = 0; i < n; ++i) put_u16(b, uint16_t(int16_t((start + int(i)) * 37 % 30011 - 15000)));
    return b;
}

inline void write_file(const std::filesystem::path& p, const Bytes& b) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

using testing_support::read_bytes;

// Output of a command (stdout), stderr silenced.
inline std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

inline std::string quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

// What a tool wrote on stdout, stderr dropped.
inline std::string tool_stdout(const std::vector<std::string>& argv) {
    testing_support::ToolOptions stdout_only;
    stdout_only.merge_stderr = false;
    return testing_support::run_tool(argv, stdout_only).out;
}

// The samples as sox decodes them.
inline Bytes sox_raw(const std::filesystem::path& p) {
    const std::string s = tool_stdout({"sox", p.string(), "-t", "raw", "-"});
    return Bytes(s.begin(), s.end());
}

// One ffprobe stream field, e.g. "sample_rate".
inline std::string ffprobe(const std::filesystem::path& p, const std::string& field) {
    std::string s = tool_stdout({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "stream=" + field,
                                 "-of", "default=nw=1:nk=1", p.string()});
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

}  // namespace wav_fixtures
