// The RIFF/WAVE header shared by every WAV kind: the RIFF container, the
// "fmt " chunk and the "data" chunk header, with the codec-specific tail of
// "fmt " (and the "fact" chunk) left to the kind.
#pragma once

#include "foundation/file_stream.h"

#include <cstdint>

namespace audio {

class WaveHeader {
public:
    static constexpr uint16_t kTagPCM = 1;
    static constexpr uint16_t kTagADPCM = 2;
    static constexpr uint16_t kTagGSM = 49;

    virtual ~WaveHeader() = default;

    // Base part, then read_ext, then the data part; reads from the current
    // position (callers open the file at 0).
    bool read(FileStream& stream);
    // Base part, write_ext, data part, at the current position.
    bool write(FileStream& stream);

    virtual bool read_ext(FileStream& stream) = 0;
    virtual bool write_ext(FileStream& stream) = 0;
    // The data offset of the layout write() produces.
    virtual uint32_t written_data_offset() const = 0;

    // True when write() at 0 reproduces this file's layout: the fmt chunk has
    // the size this kind writes and "data" sits where write() puts it.
    bool has_written_layout() const;
    // Brings the RIFF and data sizes (and, for kinds that have one, the fact
    // count) up to date where they are in the file, leaving every other byte
    // alone. Used for files whose layout write() would not reproduce.
    virtual bool update_sizes_in_place(FileStream& stream);
    // Whole header at 0 for files of the written layout, sizes in place for
    // any other.
    bool complete(FileStream& stream);
    // While recording: the sizes for the data_size bytes written so far, in
    // place, then back to the end of the data to write on.
    bool refresh_sizes(FileStream& stream);

    int32_t channels = 0;
    int32_t bits = 0;
    uint32_t sample_rate = 0;
    uint16_t format_tag = 0;
    uint32_t avg_bytes_per_sec = 0;
    uint16_t block_align = 0;
    uint32_t riff_size = 0;
    uint32_t fmt_size = 0;
    uint32_t data_size = 0;
    uint32_t data_offset = 0;  // not stored in the file

protected:
    virtual uint32_t written_fmt_size() const = 0;
};

// Rates a file may plausibly have; anything else is a broken or crafted
// header.
inline constexpr uint32_t kLowestFileRate = 1000;
inline constexpr uint32_t kHighestFileRate = 768000;
inline bool plausible_rate(uint32_t rate) {
    return rate >= kLowestFileRate && rate <= kHighestFileRate;
}

// PCM: any extra fmt bytes are skipped; tag 1 with 1 to 18 channels (the
// speaker positions a WAV file can name), 8 to 32 bits a sample, a block
// align of one frame and a plausible rate. Channels, bits and block align
// size every buffer downstream, so nothing absurd passes.
class WaveHeaderPCM : public WaveHeader {
public:
    static constexpr int32_t kMaxChannels = 18;
    static constexpr int32_t kMaxBits = 32;

    WaveHeaderPCM();
    bool read_ext(FileStream& stream) override;
    bool write_ext(FileStream& stream) override;
    uint32_t written_data_offset() const override { return 44; }

protected:
    uint32_t written_fmt_size() const override { return 16; }
};

// When a recording's header sizes are next brought up to date: once half a
// second of audio, or of time, has been written since they last were. A
// recording killed part-way then loses at most that much in any tool, and
// the next append continues after it.
class SizeRefreshSchedule {
public:
    static constexpr uint32_t kIntervalMs = 500;

    // The sizes in the file now cover data_size bytes.
    void refreshed(uint32_t data_size);
    bool due(uint32_t data_size, uint32_t bytes_per_second) const;

private:
    uint32_t size_ = 0;
    uint32_t tick_ = 0;
};

// Four-byte identifier at the current position.
bool expect_chunk_id(FileStream& stream, const char* id);
// Walks chunk headers from the current position until id; positioned at its
// first body byte. A chunk that claims to reach past the end of the file ends
// the search, so crafted sizes can neither loop nor leave the file.
bool find_chunk(FileStream& stream, const char* id, uint32_t& size);

bool read_u16(FileStream& stream, uint16_t& v);
bool read_u32(FileStream& stream, uint32_t& v);
bool write_u16(FileStream& stream, uint16_t v);
bool write_u32(FileStream& stream, uint32_t v);
bool write_id(FileStream& stream, const char* id);

}  // namespace audio
