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
#include <utility>
#include <vector>

namespace audio {

struct MpegHeader {
    int32_t version = 0;  // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5
    int32_t layer = 0;    // 1 to 3
    int32_t channels = 0;
    int32_t sample_rate = 0;   // Hz
    int32_t bit_rate = 0;      // kbit/s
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

// An encoder's summary in the first frame of a stream: "Xing" (a variable
// rate) or "Info" (a constant one) after the side information, "VBRI" 32
// bytes after the header. The frame carries no audio.
struct Mp3Summary {
    enum class Kind { none, variable_rate, constant_rate } kind = Kind::none;
    int64_t frames = -1;  // audio frames after this one; -1 when not given
    int64_t bytes = -1;   // of the whole stream, this frame included; -1 when not given
    // "Xing": 100 entries, entry i the byte position at i % of the duration
    // in 256ths of the bytes. "VBRI": the bytes of each run of
    // frames_per_entry frames, from the frame after the summary.
    std::vector<uint32_t> table;
    int64_t frames_per_entry = 0;  // 0 for a "Xing" table
};

// The summary in a first frame of `length` bytes with header h; kind none
// when the frame holds none.
Mp3Summary parse_mp3_summary(const uint8_t* frame, int32_t length, const MpegHeader& h);

// Offset of the first byte after the ID3v2 tags that open the stream (each
// skipped by its size; a footer adds 10 bytes); 0 when there is none.
int64_t id3v2_tags_end(ReadStream& file);
// Where the tags that end the file begin (ID3v1 and APE, in either order),
// never before `floor`; the file size when there are none.
int64_t trailing_tags_start(ReadStream& file, int64_t floor);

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
    int32_t bit_rate() override;
    int32_t time_to_position(double seconds) override;
    double position_to_time(int32_t bytes) override;
    // Positions are bytes of audio frames, from the first one: tags at
    // either end, junk before the stream and a summary frame are left out.
    int32_t size() override;
    int32_t position() override;
    // Clamped to 0 .. size.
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
    bool followed_by_frame(const MpegHeader& h);
    void estimate_bit_rate();
    bool map_times(const Mp3Summary& summary, int64_t summary_offset);
    int64_t file_position() const { return window_end_ - fill_ + cursor_; }
    int64_t data_size() const { return data_end_ - data_start_; }

    static constexpr int32_t kWindow = 10000;
    static constexpr int32_t kKeepUnread = 2000;

    FileStream file_;
    int64_t file_size_ = 0;
    int64_t data_start_ = 0;  // file offset of the first audio frame
    int64_t data_end_ = 0;    // file offset where the tags at the end begin
    int64_t window_end_ = 0;  // file position of the window's end
    bool ok_ = true;
    // After a seek the first header found must be followed by another, so
    // that a false one in frame data or junk does not cost the real frame.
    bool confirm_next_ = false;
    MpegHeader stream_;
    // For a stream with a variable-rate summary: (position, seconds) points
    // from (0, 0) to (size, duration), increasing; empty when the bit rate
    // alone converts.
    std::vector<std::pair<int64_t, double>> time_map_;
    int32_t bits_per_second_ = 0;  // with a time map
    CriticalSection lock_;
    uint8_t window_[kWindow] = {};
    int32_t fill_ = 0;
    int32_t cursor_ = 0;
};

// Offset just after the "TAG" of the file's ID3v1 tag, or -1: the tag in
// the last 128 bytes or just before an APE tag at the end, else the last
// "TAG" in the last 1000 bytes that has a whole tag after it and is no APE
// tag's.
int64_t find_id3v1_tag(ReadStream& file);
// The ID3v1 title, or an empty text.
std::u16string read_id3v1_title(const std::u16string& path);

// Row of the codec registry.
std::unique_ptr<AudioFileReader> open_mp3_reader(const std::u16string& path);

}  // namespace audio
