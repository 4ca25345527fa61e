#include "audio/wav_header.h"

#include "platform/system/clock.h"

#include <cstring>

namespace audio {

bool read_u16(FileStream& s, uint16_t& v) {
    uint8_t b[2];
    if (s.read(b, 2) != 2) return false;
    v = uint16_t(b[0] | (b[1] << 8));
    return true;
}

bool read_u32(FileStream& s, uint32_t& v) {
    uint8_t b[4];
    if (s.read(b, 4) != 4) return false;
    v = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return true;
}

bool write_u16(FileStream& s, uint16_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    return s.write(b, 2) == 2;
}

bool write_u32(FileStream& s, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return s.write(b, 4) == 4;
}

bool write_id(FileStream& s, const char* id) {
    return s.write(id, 4) == 4;
}

bool expect_chunk_id(FileStream& s, const char* id) {
    char b[4];
    return s.read(b, 4) == 4 && std::memcmp(b, id, 4) == 0;
}

bool find_chunk(FileStream& s, const char* id, uint32_t& size) {
    const uint64_t file_size = s.size();
    for (;;) {
        char b[4];
        if (s.read(b, 4) != 4) return false;
        if (!read_u32(s, size)) return false;
        if (std::memcmp(b, id, 4) == 0) return true;
        // Every step moves forward by at least the 8 header bytes.
        const uint64_t next = uint64_t(s.tell()) + size;
        if (next > file_size) return false;
        if (!s.seek(uint32_t(next))) return false;
    }
}

bool WaveHeader::read(FileStream& s) {
    if (!s.is_open()) return false;
    if (!expect_chunk_id(s, "RIFF") || !read_u32(s, riff_size)) return false;
    if (!expect_chunk_id(s, "WAVE") || !expect_chunk_id(s, "fmt ")) return false;
    uint16_t tag, ch, align, bps;
    uint32_t rate, avg;
    if (!read_u32(s, fmt_size) || !read_u16(s, tag) || !read_u16(s, ch) || !read_u32(s, rate) || !read_u32(s, avg) ||
        !read_u16(s, align) || !read_u16(s, bps))
        return false;
    format_tag = tag;
    avg_bytes_per_sec = avg;
    block_align = align;
    channels = ch;
    sample_rate = rate;
    bits = bps;
    // A fmt chunk shorter than its fixed fields would send the parse back
    // into its own body.
    if (fmt_size < 16) return false;
    if (!read_ext(s)) return false;
    if (!find_chunk(s, "data", data_size)) return false;
    data_offset = s.tell();
    return true;
}

bool WaveHeader::write(FileStream& s) {
    if (!s.is_open()) return false;
    return write_id(s, "RIFF") && write_u32(s, riff_size) && write_id(s, "WAVE") && write_id(s, "fmt ") &&
           write_u32(s, fmt_size) && write_u16(s, format_tag) && write_u16(s, uint16_t(channels)) &&
           write_u32(s, sample_rate) && write_u32(s, avg_bytes_per_sec) && write_u16(s, block_align) &&
           write_u16(s, uint16_t(bits)) && write_ext(s) && write_id(s, "data") && write_u32(s, data_size);
}

bool WaveHeader::has_written_layout() const {
    return fmt_size == written_fmt_size() && data_offset == written_data_offset();
}

bool WaveHeader::update_sizes_in_place(FileStream& s) {
    if (!s.is_open() || data_offset < 8) return false;
    return s.seek(4) && write_u32(s, riff_size) && s.seek(data_offset - 4) && write_u32(s, data_size);
}

bool WaveHeader::complete(FileStream& s) {
    if (has_written_layout()) return s.seek(0) && write(s);
    return update_sizes_in_place(s);
}

bool WaveHeader::refresh_sizes(FileStream& s) {
    riff_size = data_offset + data_size - 8;
    return update_sizes_in_place(s) && s.seek(data_offset + data_size);
}

void SizeRefreshSchedule::refreshed(uint32_t data_size) {
    size_ = data_size;
    tick_ = ce::GetTickCount();
}

bool SizeRefreshSchedule::due(uint32_t data_size, uint32_t bytes_per_second) const {
    if (data_size == size_) return false;
    if (uint64_t(data_size - size_) * 2 >= bytes_per_second) return true;
    return ce::GetTickCount() - tick_ >= kIntervalMs;
}

WaveHeaderPCM::WaveHeaderPCM() {
    format_tag = kTagPCM;
    fmt_size = 16;
    data_offset = 44;
}

bool WaveHeaderPCM::read_ext(FileStream& s) {
    const uint64_t rest = uint64_t(fmt_size) - 16;
    if (rest > s.size()) return false;
    if (rest > 0 && s.skip(int32_t(rest)) != int32_t(rest)) return false;
    if (format_tag != kTagPCM || channels < 1 || channels > kMaxChannels || bits < 8 || bits > kMaxBits) return false;
    return block_align == channels * ((bits + 7) / 8) && plausible_rate(sample_rate);
}

bool WaveHeaderPCM::write_ext(FileStream&) {
    return true;
}

}  // namespace audio
