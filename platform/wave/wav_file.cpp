#include "platform/wave/wav_file.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cstring>

namespace ce::wave {
namespace {

constexpr std::uint64_t header_bytes = 44;
// RIFF sizes are 32 bits; a file is started afresh before it would overflow.
constexpr std::uint64_t max_data_bytes = 0x7FFF0000;

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

std::uint64_t file_size(std::FILE* f) {
    struct stat st {};
    return ::fstat(::fileno(f), &st) == 0 ? std::uint64_t(st.st_size) : 0;
}

}  // namespace

bool read_wav_layout(std::FILE* f, WavLayout& layout, std::string& why) {
    const std::uint64_t size = file_size(f);
    std::uint8_t riff[12];
    if (::fseeko(f, 0, SEEK_SET) != 0 || std::fread(riff, 1, 12, f) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        why = "not a RIFF/WAVE file";
        return false;
    }
    bool have_format = false;
    std::uint64_t pos = 12;
    // Every step moves forward by at least the 8-byte chunk header, and the
    // walk stops at the end of the file, so crafted sizes cannot loop.
    while (pos + 8 <= size) {
        std::uint8_t chunk[8];
        if (::fseeko(f, off_t(pos), SEEK_SET) != 0 || std::fread(chunk, 1, 8, f) != 8) break;
        const std::uint64_t length = le32(chunk + 4);
        const std::uint64_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            std::uint8_t fmt[40] = {};
            std::size_t want = length < sizeof fmt ? std::size_t(length) : sizeof fmt;
            if (length < 16 || std::fread(fmt, 1, want, f) != want) {
                why = "short fmt chunk";
                return false;
            }
            std::uint16_t tag = le16(fmt);
            // WAVE_FORMAT_EXTENSIBLE carries the real tag in its sub-format.
            if (tag == 0xFFFE && length >= 40) tag = le16(fmt + 24);
            layout.format.channels = le16(fmt + 2);
            layout.format.rate = int(le32(fmt + 4));
            layout.format.bits = le16(fmt + 14);
            if (tag != WAVE_FORMAT_PCM) {
                why = "not PCM";
                return false;
            }
            const int bits = layout.format.bits;
            if (layout.format.channels < 1 || layout.format.channels > 8 || layout.format.rate <= 0 ||
                (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
                why = "unsupported PCM format";
                return false;
            }
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format) {
                why = "data before fmt";
                return false;
            }
            layout.data_offset = body;
            const std::uint64_t rest = size - body;
            // A writer that never finished leaves 0 or a too large size: the
            // audio then runs to the end of the file.
            layout.data_bytes = (length == 0 || length > rest) ? rest : length;
            return true;
        }
        pos = body + length + (length & 1);
    }
    why = have_format ? "no data chunk" : "no fmt chunk";
    return false;
}

WavFileWriter::~WavFileWriter() {
    close();
}

bool WavFileWriter::open(const std::filesystem::path& path, const PcmFormat& format) {
    close();
    format_ = format;
    data_bytes_ = 0;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if ((file_ = std::fopen(path.c_str(), "r+b"))) {
        WavLayout old;
        std::string why;
        const std::uint64_t size = file_size(file_);
        if (read_wav_layout(file_, old, why) && old.format == format && old.data_offset == header_bytes &&
            old.data_offset + old.data_bytes == size && old.data_bytes < max_data_bytes &&
            old.data_bytes % format.frame_bytes() == 0) {
            data_bytes_ = old.data_bytes;
            return ::fseeko(file_, 0, SEEK_END) == 0;
        }
        std::fclose(file_);
    }
    if (!(file_ = std::fopen(path.c_str(), "w+b"))) return false;
    return write_header();
}

bool WavFileWriter::write_header() {
    std::uint8_t h[header_bytes];
    const int align = format_.frame_bytes();
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, std::uint32_t(36 + data_bytes_));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, WAVE_FORMAT_PCM);
    put16(h + 22, std::uint16_t(format_.channels));
    put32(h + 24, std::uint32_t(format_.rate));
    put32(h + 28, std::uint32_t(format_.rate * align));
    put16(h + 32, std::uint16_t(align));
    put16(h + 34, std::uint16_t(format_.bits));
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, std::uint32_t(data_bytes_));
    if (::fseeko(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, file_) != sizeof h) return false;
    return ::fseeko(file_, 0, SEEK_END) == 0 && std::fflush(file_) == 0;
}

bool WavFileWriter::append(const std::uint8_t* data, std::size_t bytes) {
    if (!file_) return false;
    if (data_bytes_ + bytes > max_data_bytes) {
        // Start again rather than write sizes that no reader can trust.
        data_bytes_ = 0;
        if (::ftruncate(::fileno(file_), off_t(header_bytes)) != 0) return false;
        if (::fseeko(file_, 0, SEEK_END) != 0) return false;
    }
    if (std::fwrite(data, 1, bytes, file_) != bytes) return false;
    data_bytes_ += bytes;
    return write_header();
}

void WavFileWriter::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

}  // namespace ce::wave
