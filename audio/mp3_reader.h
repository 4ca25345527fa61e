// MPEG audio files read frame by frame: the frame-header parser shared with
// the decoder, the reader that finds and hands out frames through a sliding
// window, and the ID3v1 title.
#pragma once

#include "audio/chain.h"
#include "audio/codec_interfaces.h"
#include "foundation/file_stream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace audio {

struct MpegHeader {
    int32_t version = 0;  // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5
    int32_t layer = 0;    // 1 to 3
    int32_t channels = 0;
    int32_t sample_rate = 0;  // Hz
    int32_t bit_rate = 0;     // kbit/s
    int32_t frame_length = 0;  // bytes, padding included
    int32_t samples = 0;       // per frame
};

// True, with the header filled, when the four bytes are a usable frame
// header (sync, a layer, a table bit rate and a sample rate).
bool parse_mpeg_header(const uint8_t* bytes, MpegHeader& header);

// One frame travels to the decoder in a buffer of this many bytes: the frame
// and what follows it, so the decoder sees the next header.
inline constexpr int32_t kMp3FrameBufferBytes = 2000;
// The decoder needs a few bytes past a frame; longer frames (only the
// MPEG-2.5 layer II and reserved-version headers reach this) cannot travel
// in one buffer and are skipped like any other non-frame bytes.
inline constexpr int32_t kMp3LongestFrame = kMp3FrameBufferBytes - 8;

class FileReaderMP3 : public Producer, public AudioSourceInfo {
public:
    explicit FileReaderMP3(const std::u16string& path);

    // One frame whatever n is: kMp3FrameBufferBytes from the frame's first byte.
    AudioBuffer get_data(int32_t n) override;

    bool is_valid() override;
    bool at_end() override;
    int32_t channels() override { return stream_.channels; }
    int32_t bits() override { return 16; }
    int32_t sample_rate() override { return stream_.sample_rate; }
    int32_t bit_rate() override { return stream_.bit_rate * 1000; }
    int32_t time_to_position(double seconds) override;
    double position_to_time(int32_t bytes) override;
    int32_t size() override;
    int32_t position() override;
    // Clamped to 0 .. the file size.
    void seek(int32_t bytes) override;
    bool seek_by_decoding(double seconds) override;
    bool skip_by_decoding(int32_t bytes) override;

    // The first confirmed frame's header with the average bit rate.
    const MpegHeader& stream_header() const { return stream_; }

private:
    void open();
    void read_more();
    bool find_header(MpegHeader& header);
    bool next_frame(MpegHeader& header);
    bool usable_at(int32_t offset, MpegHeader& header) const;
    bool same_stream(const MpegHeader& h) const;
    int64_t position64() const { return window_end_ - fill_ + cursor_; }

    static constexpr int32_t kWindow = 10000;
    static constexpr int32_t kKeepUnread = 2000;

    FileStream file_;
    int64_t file_size_ = 0;
    int64_t window_end_ = 0;  // file position of the window's end
    bool ok_ = true;
    MpegHeader stream_;
    CriticalSection lock_;
    uint8_t window_[kWindow] = {};
    int32_t fill_ = 0;
    int32_t cursor_ = 0;
};

// Offset just after the last "TAG" in the file's last 1000 bytes that has a
// whole tag after it, or -1.
int64_t find_id3v1_tag(FileStream& file);
// The ID3v1 title, or an empty text.
std::u16string read_id3v1_title(const std::u16string& path);

// Row of the codec registry.
std::unique_ptr<AudioFileReader> open_mp3_reader(const std::u16string& path);

}  // namespace audio
