// The two elements at the end of an MP3 recording chain: EncoderMP3 turns
// 16-bit (or 8-bit) PCM into MP3 frames with the fixed-point encoder, and
// FileWriterMP3 gathers those frames into writes of whole frames, at most
// 16 KB and at most a second of audio apart. The file is a bare sequence of
// constant-rate layer III frames: no tag, no header frame.
#pragma once

#include "audio/chain.h"
#include "audio/codec_interfaces.h"
#include "audio/mp3enc/encoder.h"
#include "foundation/file_stream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace audio {

class EncoderMP3 : public Consumer, public Producer, public WriterInfo {
public:
    // bit_rate in bit/s; the encoder itself is made for the first buffer's
    // channels and rate.
    explicit EncoderMP3(int32_t bit_rate);
    // Encodes a whole frame of input that still waits, then flushes the
    // encoder's tail to the sink; a partial frame of input is dropped.
    ~EncoderMP3() override;

    void on_data(const AudioBuffer& buffer) override;
    // The element works pushed only.
    AudioBuffer get_data(int32_t n) override;
    int32_t bit_rate() override;

    // Bytes waiting for a whole frame of input; for tests.
    int32_t waiting_bytes();

    static constexpr int32_t kWaitingCapacity = 4608;  // 1152 two-channel 16-bit samples

private:
    void flush_encoder();
    void encode_waiting();

    int32_t bit_rate_;
    std::unique_ptr<mp3enc::Encoder> encoder_;
    int32_t channels_ = 0;
    int32_t rate_ = 0;
    int32_t bits_ = 0;
    uint8_t waiting_[kWaitingCapacity];
    int32_t waiting_count_ = 0;
    int16_t left_[1152];
    int16_t right_[1152];
    uint8_t output_[mp3enc::kBufferCapacity];
};

// What an MP3 file's stream is, from its first frame confirmed by the next.
struct Mp3StreamFormat {
    int32_t version = 0;  // header ID bit: 1 MPEG-1, 0 MPEG-2 and 2.5
    bool mpeg25 = false;
    int32_t sample_rate = 0;
    int32_t channels = 0;
    uint32_t first_frame = 0;  // file offset of that frame
    int32_t first_frame_length = 0;
    // An encoder's summary in the first frame: "Xing" for a variable rate,
    // "Info" for a constant one (frame and byte counts for players to take
    // the duration from).
    enum class Summary { none, variable_rate, constant_rate } summary = Summary::none;
    uint32_t summary_offset = 0;  // within the first frame, of its four letters
};

// Finds the first layer III frame whose successor starts where its length
// says, after any ID3v2 tag at the start (whose bytes are never searched);
// false when the stream has none.
bool find_mp3_stream(ReadStream& stream, Mp3StreamFormat* format);

class FileWriterMP3 : public LockedConsumer, public WriterStatus {
public:
    // Without append the file is created (emptied when it exists); with
    // append it is opened read-write (created when missing) and written after
    // its last whole frame: an ID3v1 tag at its end stays at the end, and a
    // frame cut short at the end (a recording stopped by a full card) is
    // replaced by the new frames. Nothing changes before the first write.
    FileWriterMP3(const std::u16string& path, bool append);
    // Writes what is buffered, logging a write that did not complete; a new
    // file that got no byte is deleted.
    ~FileWriterMP3() override;

    // Before an append starts: refuses it, leaving the file as it was, when
    // frames of the encoder at this bit rate (bit/s) would not continue the
    // file's stream: a bit rate that is not a rate of the stream's table, a
    // rate at which the encoder would make frames of another sample rate, or
    // a file without a layer III stream, or a stream summarised as of a
    // variable rate. The reason is logged and kept in error(); the writer is
    // then not valid.
    bool check_append(int32_t bit_rate);

    void on_data(const AudioBuffer& buffer) override;
    bool is_valid() override;
    int32_t data_size() override;

    // Writes the buffered bytes now, and brings the counts of the stream's
    // "Info" summary up to date; false when a write did not complete (the
    // writer is then not valid). The destructor does this too.
    bool finish();
    // Why the writer refused or stopped, empty while all is well.
    std::u16string error();

    static constexpr int32_t kBufferSize = 16384;
    // Whole frames of at most this much audio wait in the buffer: a
    // recording killed at any moment loses no more.
    static constexpr double kLongestUnwrittenSeconds = 1.0;

private:
    bool write_all(const uint8_t* bytes, int32_t n, const char* where, bool frames = true);
    bool write_pending(bool whole_frames_only, const char* where);
    bool valid_locked() const;
    void refuse(const std::u16string& reason);
    void walk_frames(const uint8_t* bytes, int32_t n);
    bool update_summary();

    std::unique_ptr<FileStream> file_;
    bool last_write_complete_ = true;
    int32_t data_size_ = 0;
    uint8_t buffer_[kBufferSize];
    int32_t buffer_count_ = 0;
    // The buffered bytes with the tag after them, written in one piece.
    uint8_t with_tag_[kBufferSize + 128];
    bool append_;
    bool created_ = false;  // an append that made the file
    std::u16string path_;
    // Of the file being appended to, when it already had a stream.
    Mp3StreamFormat stream_;
    // An ID3v1 tag that ended the file: new frames go where it was, and it
    // is written again after each piece of them, so it stays last.
    uint8_t tag_[128] = {};
    bool moves_tag_ = false;
    // The old end held a frame cut short: the first write goes over it, and
    // what is left of it afterwards is cut off.
    bool cut_old_tail_ = false;
    bool has_stream_ = false;
    bool first_frame_checked_ = false;
    std::u16string error_;
    // The bytes taken since opening, walked frame by frame by their
    // headers; once they stop looking like frames, frames_known_ is false
    // (then they are written as they come and the summary is left alone).
    bool frames_known_ = true;
    int64_t accepted_ = 0;          // bytes taken
    int64_t written_ = 0;           // of them handed to the file
    int64_t whole_end_ = 0;         // of them up to the end of the last whole frame
    int64_t whole_frames_ = 0;      // whole frames taken
    double unwritten_seconds_ = 0;  // audio of the whole frames not yet written
    int32_t frame_left_ = 0;        // bytes of the current frame still to come
    double frame_seconds_ = 0;      // its audio
    uint8_t header_[4] = {};
    int32_t header_fill_ = 0;
    // What the file's "Info" summary already counts of the new frames.
    int64_t summary_frames_ = 0;
    int64_t summary_bytes_ = 0;
};

// The "mp3" row of the codec registry.
std::unique_ptr<AudioFileWriter> create_mp3_writer(const std::u16string& path, int32_t bit_rate, bool append);

}  // namespace audio
