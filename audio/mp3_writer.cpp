#include "audio/mp3_writer.h"

#include "audio/codec_registry.h"
#include "audio/mp3_reader.h"
#include "foundation/log.h"
#include "platform/kernel/types.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace audio {

namespace {

std::u16string wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

}  // namespace

// --- encoder ----------------------------------------------------------------

EncoderMP3::EncoderMP3(int32_t bit_rate) : bit_rate_(bit_rate) {}

EncoderMP3::~EncoderMP3() {
    Lock lock(Consumer::lock());
    // A frame completed exactly by the last buffer waits for one more that
    // will not come.
    if (encoder_ != nullptr && waiting_count_ > 0 &&
        waiting_count_ == mp3enc::get_framesize(encoder_.get()) * (bits_ * channels_ / 8))
        encode_waiting();
    flush_encoder();
}

AudioBuffer EncoderMP3::get_data(int32_t) {
    return AudioBuffer::empty();
}

int32_t EncoderMP3::bit_rate() {
    return bit_rate_;
}

int32_t EncoderMP3::waiting_bytes() {
    Lock lock(Consumer::lock());
    return waiting_count_;
}

void EncoderMP3::flush_encoder() {
    if (encoder_ == nullptr) return;
    // The tail is two or three frames (four or five at the lower rates) plus
    // what the reservoir still holds: sized by the encoder, not guessed.
    std::vector<uint8_t> tail(size_t(std::max(mp3enc::flush_bound(encoder_.get()), 1)));
    const int n = mp3enc::encode_flush(encoder_.get(), tail.data(), int(tail.size()));
    if (n > 0)
        push_to_sink(this, AudioBuffer(SharedBuffer(n, tail.data()), AudioFormat{channels_, 0, encoder_->output_rate}));
    else if (n < 0)
        get_log() << "EncoderMP3::flush error=" << n << "\n";
    encoder_.reset();
}

void EncoderMP3::on_data(const AudioBuffer& buffer) {
    Lock lock(Consumer::lock());
    const AudioFormat f = buffer.format;
    if (buffer.length() == 0 || f.rate <= 0 || f.bits == 0 || (f.channels != 1 && f.channels != 2)) return;
    // Only 8- and 16-bit samples can be prepared, and only they fit the
    // waiting area.
    if (f.bits != 8 && f.bits != 16) return;
    if (f.channels != channels_ || f.rate != rate_) {
        flush_encoder();
        channels_ = f.channels;
        rate_ = f.rate;
    }
    if (encoder_ == nullptr) {
        waiting_count_ = 0;
        encoder_ = mp3enc::create_encoder(uint32_t(f.rate), f.channels, bit_rate_ / 1000);
        if (encoder_ == nullptr) return;
    } else if (f.bits != bits_) {
        // The waiting bytes are samples of the old size; read as the new one
        // they would be noise (and could exceed the new frame).
        waiting_count_ = 0;
    }
    bits_ = f.bits;
    const int32_t frame = mp3enc::get_framesize(encoder_.get()) * (f.bits * f.channels / 8);
    if (frame <= 0 || frame > kWaitingCapacity) return;

    const uint8_t* src = buffer.bytes();
    int32_t left = buffer.length();
    while (waiting_count_ + left > frame) {
        const int32_t take = frame - waiting_count_;
        std::memcpy(waiting_ + waiting_count_, src, size_t(take));
        src += take;
        left -= take;
        waiting_count_ = frame;
        encode_waiting();
        waiting_count_ = 0;
    }
    std::memcpy(waiting_ + waiting_count_, src, size_t(left));
    waiting_count_ += left;
}

void EncoderMP3::encode_waiting() {
    const int n = mp3enc::get_framesize(encoder_.get());
    if (bits_ == 16) {
        if (channels_ == 1) {
            std::memcpy(left_, waiting_, size_t(n) * 2);
            std::memset(right_, 0, sizeof(right_));
        } else {
            for (int i = 0; i < n; ++i) {
                const uint8_t* s = waiting_ + 4 * i;
                left_[i] = int16_t(uint16_t(s[0] | s[1] << 8));
                right_[i] = int16_t(uint16_t(s[2] | s[3] << 8));
            }
        }
    } else {
        for (int i = 0; i < n; ++i) {
            if (channels_ == 1) {
                left_[i] = int16_t((waiting_[i] - 128) * 256);
                right_[i] = 0;
            } else {
                left_[i] = int16_t((waiting_[2 * i] - 128) * 256);
                right_[i] = int16_t((waiting_[2 * i + 1] - 128) * 256);
            }
        }
    }
    const int bytes = mp3enc::encode_buffer(encoder_.get(), left_, right_, n, output_, mp3enc::kBufferCapacity);
    if (bytes < 0) {
        get_log() << "EncoderMP3::on_data error=" << bytes << "\n";
        return;
    }
    push_to_sink(this, AudioBuffer(SharedBuffer(bytes, output_), AudioFormat{channels_, 0, encoder_->output_rate}));
}

// --- the stream of a file to append to ------------------------------------

namespace {

// A layer III header at p, in the reader's terms. The reserved version code,
// which the reader takes for MPEG-2.5, never starts a stream to continue: the
// encoder could not write frames that match it bit for bit.
bool layer3_header_at(const uint8_t* p, MpegHeader* h) {
    if (((p[1] >> 3) & 3) == 1) return false;
    return parse_mpeg_header(p, *h) && h->layer == 3;
}

bool same_stream(const MpegHeader& a, const MpegHeader& b) {
    return a.version == b.version && a.sample_rate == b.sample_rate && a.channels == b.channels;
}

uint32_t get_be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
void put_be32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// The check sum that guards an encoder's extension of the "Info" summary
// (CRC-16, polynomial 0x8005 reflected, starting at 0).
uint16_t crc16(const uint8_t* p, size_t n) {
    uint16_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

// Where a summary's four letters sit in a first frame: after the header and
// the side information. Encoders and players leave the check word of a
// protected frame out of this count.
uint32_t summary_offset_of(const MpegHeader& h) {
    return 4 + uint32_t(h.version == 1 ? (h.channels == 1 ? 17 : 32) : (h.channels == 1 ? 9 : 17));
}

}  // namespace

bool find_mp3_stream(ReadStream& stream, Mp3StreamFormat* format) {
    const uint32_t size = stream.size();
    const uint32_t start = uint32_t(id3v2_tags_end(stream));
    if (!stream.seek(start)) return false;
    // A window over the file that always holds a whole frame and the next
    // header beyond the position looked at, while the file has them.
    constexpr uint32_t kChunk = 65536, kReach = 2 * 1441 + 8;
    std::vector<uint8_t> window;
    uint32_t window_start = start, read_end = start;
    for (uint32_t pos = start; pos + 4 <= size; ++pos) {
        if (pos + kReach > read_end && read_end < size) {
            window.erase(window.begin(), window.begin() + (pos - window_start));
            window_start = pos;
            const uint32_t want = std::min(kChunk, size - read_end);
            const size_t old = window.size();
            window.resize(old + want);
            const int got = stream.read(window.data() + old, int(want));
            if (got <= 0) return false;
            window.resize(old + size_t(got));
            read_end += uint32_t(got);
        }
        const uint32_t have = window_start + uint32_t(window.size());
        if (pos + 4 > have) return false;
        MpegHeader h, next;
        if (!layer3_header_at(&window[pos - window_start], &h)) continue;
        const uint32_t next_pos = pos + uint32_t(h.frame_length);
        if (next_pos + 4 > have) continue;
        if (!layer3_header_at(&window[next_pos - window_start], &next) || !same_stream(h, next)) continue;
        format->version = h.version == 1 ? 1 : 0;
        format->mpeg25 = h.version == 3;
        format->sample_rate = h.sample_rate;
        format->channels = h.channels;
        format->first_frame = pos;
        format->first_frame_length = h.frame_length;
        format->summary = Mp3StreamFormat::Summary::none;
        const uint8_t* frame = &window[pos - window_start];
        const uint32_t at = summary_offset_of(h);
        if (at + 4 <= uint32_t(h.frame_length)) {
            if (std::memcmp(frame + at, "Xing", 4) == 0) format->summary = Mp3StreamFormat::Summary::variable_rate;
            if (std::memcmp(frame + at, "Info", 4) == 0) format->summary = Mp3StreamFormat::Summary::constant_rate;
            format->summary_offset = at;
        }
        if (format->summary == Mp3StreamFormat::Summary::none &&
            parse_mp3_summary(frame, h.frame_length, h).kind == Mp3Summary::Kind::variable_rate)
            format->summary = Mp3StreamFormat::Summary::variable_rate;  // "VBRI"
        return true;
    }
    return false;
}

namespace {

bool continues(const Mp3StreamFormat& f, const MpegHeader& h) {
    return (h.version == 1 ? 1 : 0) == f.version && (h.version == 3) == f.mpeg25 && h.sample_rate == f.sample_rate &&
           h.channels == f.channels;
}

// Where the stream's last whole frame before `end` ends, when the stream
// runs up to `end` in a frame cut short; otherwise `end` (a stream that ends
// in a whole frame, or bytes after it that are no frames of it, which are
// left alone). Only the last few frames are looked at: a chain of them from
// a header to the end, with at least one whole frame before the piece.
uint32_t whole_frames_end(ReadStream& stream, const Mp3StreamFormat& f, uint32_t end) {
    constexpr uint32_t kTail = 8192;
    const uint32_t from = end - std::min(end - f.first_frame, kTail);
    std::vector<uint8_t> t(end - from);
    if (!stream.seek(from) || stream.read(t.data(), int(t.size())) != int(t.size())) return end;
    MpegHeader h;
    for (size_t p = 0; p + 4 <= t.size(); ++p) {
        if (!layer3_header_at(&t[p], &h) || !continues(f, h)) continue;
        size_t q = p;
        bool cut_short = false;
        for (;;) {
            if (q == t.size()) return end;
            // The piece may end inside the header, or inside the frame.
            cut_short = q + 4 > t.size() ||
                        (layer3_header_at(&t[q], &h) && continues(f, h) && q + size_t(h.frame_length) > t.size());
            if (cut_short || !layer3_header_at(&t[q], &h) || !continues(f, h)) break;
            q += size_t(h.frame_length);
        }
        if (cut_short && q > p) return from + uint32_t(q);
    }
    return end;
}

}  // namespace

// --- file writer ------------------------------------------------------------

FileWriterMP3::FileWriterMP3(const std::u16string& path, bool append) : append_(append), path_(path) {
    if (!append) {
        file_ = std::make_unique<FileStream>(path, FileStream::mode_create);
        return;
    }
    // An append to a file that is not there makes a new one; like a new
    // recording, it must not stay behind empty.
    created_ = !file_exists(path);
    file_ = std::make_unique<FileStream>(path, FileStream::mode_read_write);
    if (!file_->is_open()) return;
    const uint32_t size = file_->size();
    if (size > 0) has_stream_ = find_mp3_stream(*file_, &stream_);
    uint32_t audio_end = size;
    if (has_stream_ && size >= stream_.first_frame + uint32_t(stream_.first_frame_length) + 128 &&
        file_->seek(size - 128) && file_->read(tag_, 128) == 128 && std::memcmp(tag_, "TAG", 3) == 0) {
        moves_tag_ = true;
        audio_end = size - 128;
    }
    const uint32_t write_at = has_stream_ ? whole_frames_end(*file_, stream_, audio_end) : audio_end;
    cut_old_tail_ = write_at < audio_end;
    file_->seek(write_at);
    data_size_ = int32_t(size - (audio_end - write_at));
}

FileWriterMP3::~FileWriterMP3() {
    Lock lock(Consumer::lock());
    finish();
    if (file_ && file_->is_open() && (!append_ || created_) && file_->size() == 0) {
        file_->close();
        remove_file(path_);
    }
    file_.reset();
}

bool FileWriterMP3::valid_locked() const {
    return last_write_complete_ && file_ && file_->is_open();
}

void FileWriterMP3::refuse(const std::u16string& reason) {
    error_ = reason;
    get_log() << "FileWriterMP3 refused: " << reason << "\n";
    // Closed without a byte written: the recording stays as it was.
    file_.reset();
    buffer_count_ = 0;
}

bool FileWriterMP3::check_append(int32_t bit_rate) {
    Lock lock(Consumer::lock());
    if (!append_ || !valid_locked()) return valid_locked();
    // An empty (or new) file simply starts a stream.
    if (file_->size() == 0) return true;
    if (!has_stream_) {
        refuse(u"no MPEG layer III stream in the file to append to");
        return false;
    }
    if (stream_.summary == Mp3StreamFormat::Summary::variable_rate) {
        // Frames of one rate after them would leave the summary's counts
        // and seek table wrong, and its average would not describe them.
        refuse(u"the file's stream has a variable bit rate");
        return false;
    }
    const int32_t kbps = bit_rate / 1000;
    if (bit_rate % 1000 != 0 || !mp3enc::is_bit_rate(kbps, stream_.version)) {
        refuse(u"bit rate " + wide(std::to_string(bit_rate)) + u" bit/s is not a rate of the stream's table");
        return false;
    }
    const auto probe = mp3enc::create_encoder(uint32_t(stream_.sample_rate), stream_.channels, kbps);
    if (probe == nullptr) {
        refuse(u"no encoder for " + wide(std::to_string(stream_.sample_rate)) + u" Hz at " +
               wide(std::to_string(kbps)) + u" kbit/s");
        return false;
    }
    const int32_t output_rate = probe->output_rate;
    if (output_rate != stream_.sample_rate) {
        refuse(u"at " + wide(std::to_string(kbps)) + u" kbit/s the encoder makes " + wide(std::to_string(output_rate)) +
               u" Hz frames, the file's stream is " + wide(std::to_string(stream_.sample_rate)) + u" Hz");
        return false;
    }
    return true;
}

bool FileWriterMP3::write_all(const uint8_t* bytes, int32_t n, const char* where, bool frames) {
    const bool with_tag = frames && moves_tag_;
    if (with_tag && n <= kBufferSize) {
        // Frames and tag in one write: a process killed in between would
        // leave the file without its tag.
        std::memcpy(with_tag_, bytes, size_t(n));
        std::memcpy(with_tag_ + n, tag_, 128);
        last_write_complete_ = file_->write(with_tag_, n + 128) == n + 128;
    } else {
        last_write_complete_ = file_->write(bytes, n) == n;
        // Frames first: on a full card the audio is kept rather than the tag.
        if (last_write_complete_ && with_tag) last_write_complete_ = file_->write(tag_, 128) == 128;
    }
    if (last_write_complete_ && with_tag) file_->seek(file_->tell() - 128);
    if (last_write_complete_ && frames && cut_old_tail_) {
        // What is left of the old frame cut short lies after the new end.
        cut_old_tail_ = false;
        const uint32_t at = file_->tell();
        const uint32_t end = at + (with_tag ? 128 : 0);
        if (file_->size() > end) last_write_complete_ = file_->truncate(end) && file_->seek(at);
    }
    if (!last_write_complete_) {
        const unsigned code = unsigned(ce::GetLastError());
        get_log() << "FileWriterMP3::" << where << " error=" << code << "\n";
        if (error_.empty()) error_ = u"write failed, error " + wide(std::to_string(code));
    }
    return last_write_complete_;
}

// Writes the buffered bytes, or only those up to the end of the last whole
// frame, so that the file never ends in a frame cut short while recording.
bool FileWriterMP3::write_pending(bool whole_frames_only, const char* where) {
    const int64_t end = whole_frames_only && frames_known_ ? whole_end_ : accepted_;
    const int32_t n = int32_t(end - written_);
    if (n <= 0) return valid_locked();
    const bool ok = write_all(buffer_, n, where);
    // Written or not, these bytes were handed to the file once; writing
    // them again would repeat the part that did reach it.
    std::memmove(buffer_, buffer_ + n, size_t(buffer_count_ - n));
    buffer_count_ -= n;
    written_ = end;
    if (written_ >= whole_end_) unwritten_seconds_ = 0;
    if (ok && has_stream_) update_summary();
    return valid_locked();
}

void FileWriterMP3::on_data(const AudioBuffer& buffer) {
    Lock lock(Consumer::lock());
    if (!valid_locked()) return;
    const int32_t n = buffer.length();
    if (has_stream_ && !first_frame_checked_ && n >= 4) {
        // The file's own reader skips frames of another stream: appended
        // audio that would never play is refused instead.
        first_frame_checked_ = true;
        MpegHeader h;
        const bool ours = layer3_header_at(buffer.bytes(), &h);
        if (!ours || h.sample_rate != stream_.sample_rate || h.channels != stream_.channels ||
            (h.version == 1 ? 1 : 0) != stream_.version) {
            refuse(u"the new frames do not continue the file's stream");
            return;
        }
    }
    data_size_ += n;
    if (buffer_count_ + n > kBufferSize) {
        if (!write_pending(true, "on_data1")) {
            buffer_count_ = 0;
            return;
        }
        // The start of a frame that stayed behind, and bytes too many for
        // the room that is left.
        if (buffer_count_ + n > kBufferSize && !write_pending(false, "on_data1")) return;
    }
    walk_frames(buffer.bytes(), n);
    if (n <= kBufferSize) {
        std::memcpy(buffer_ + buffer_count_, buffer.bytes(), size_t(n));
        buffer_count_ += n;
    } else {
        write_all(buffer.bytes(), n, "on_data2");
        written_ = accepted_;
        unwritten_seconds_ = 0;
        if (valid_locked() && has_stream_) update_summary();
        return;
    }
    if (frames_known_ && unwritten_seconds_ >= kLongestUnwrittenSeconds && !write_pending(true, "on_data1"))
        buffer_count_ = 0;
}

void FileWriterMP3::walk_frames(const uint8_t* bytes, int32_t n) {
    int64_t at = accepted_;
    accepted_ += n;
    while (n > 0 && frames_known_) {
        if (frame_left_ > 0) {
            const int32_t take = std::min(frame_left_, n);
            frame_left_ -= take;
            bytes += take;
            n -= take;
            at += take;
            if (frame_left_ == 0) {
                whole_end_ = at;
                ++whole_frames_;
                unwritten_seconds_ += frame_seconds_;
            }
            continue;
        }
        header_[header_fill_++] = *bytes++;
        --n;
        ++at;
        if (header_fill_ < 4) continue;
        header_fill_ = 0;
        MpegHeader h;
        if (!layer3_header_at(header_, &h)) {
            frames_known_ = false;
            return;
        }
        frame_left_ = h.frame_length - 4;
        frame_seconds_ = double(h.samples) / h.sample_rate;
    }
}

// Players take the duration of a file with an "Info" summary from its frame
// count, so frames appended without counting them there would not play. It
// is brought up to date with every write, so that it also holds for a
// recording that is killed.
bool FileWriterMP3::update_summary() {
    const int64_t frames = whole_frames_ - summary_frames_;
    const int64_t bytes = whole_end_ - summary_bytes_;
    if (stream_.summary != Mp3StreamFormat::Summary::constant_rate || !frames_known_ || frames <= 0 ||
        written_ < whole_end_)
        return true;
    std::vector<uint8_t> f(size_t(stream_.first_frame_length));
    const uint32_t end = file_->tell();
    if (!file_->seek(stream_.first_frame) || file_->read(f.data(), int(f.size())) != int(f.size())) {
        file_->seek(end);
        return true;
    }
    const size_t t = stream_.summary_offset;
    if (t + 8 > f.size() || std::memcmp(&f[t], "Info", 4) != 0) {
        file_->seek(end);
        return true;
    }
    const uint32_t flags = get_be32(&f[t + 4]);
    const size_t frames_at = t + 8;
    const size_t bytes_at = frames_at + ((flags & 1) ? 4 : 0);
    // An encoder's extension may follow: 36 bytes ending in the length of
    // the music and a check sum of everything before that sum. Only an
    // extension whose sum holds is touched.
    const size_t extension = bytes_at + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) + ((flags & 8) ? 4 : 0);
    const size_t crc_at = extension + 34;
    const bool has_extension =
        crc_at + 2 <= f.size() && crc16(f.data(), crc_at) == uint16_t(f[crc_at] << 8 | f[crc_at + 1]);
    bool changed = false;
    if ((flags & 1) && frames_at + 4 <= f.size()) {
        put_be32(&f[frames_at], get_be32(&f[frames_at]) + uint32_t(frames));
        changed = true;
    }
    if ((flags & 2) && bytes_at + 4 <= f.size()) {
        put_be32(&f[bytes_at], get_be32(&f[bytes_at]) + uint32_t(bytes));
        changed = true;
    }
    if (changed && has_extension) {
        put_be32(&f[extension + 28], get_be32(&f[extension + 28]) + uint32_t(bytes));
        const uint16_t sum = crc16(f.data(), crc_at);
        f[crc_at] = uint8_t(sum >> 8);
        f[crc_at + 1] = uint8_t(sum);
    }
    bool ok = true;
    if (changed) {
        ok = file_->seek(stream_.first_frame) && write_all(f.data(), int32_t(f.size()), "summary", false);
        summary_frames_ = whole_frames_;
        summary_bytes_ = whole_end_;
    }
    file_->seek(end);
    return ok;
}

bool FileWriterMP3::finish() {
    Lock lock(Consumer::lock());
    if (valid_locked()) write_pending(false, "finish");
    buffer_count_ = 0;
    return valid_locked();
}

bool FileWriterMP3::is_valid() {
    Lock lock(Consumer::lock());
    return valid_locked();
}

int32_t FileWriterMP3::data_size() {
    Lock lock(Consumer::lock());
    return data_size_;
}

std::u16string FileWriterMP3::error() {
    Lock lock(Consumer::lock());
    return error_;
}

std::unique_ptr<AudioFileWriter> create_mp3_writer(const std::u16string& path, int32_t bit_rate, bool append) {
    auto writer = std::make_unique<FileWriterMP3>(path, append);
    if (append) writer->check_append(bit_rate);
    return std::make_unique<AudioFileWriterEncoded<FileWriterMP3, EncoderMP3>>(kCodecMP3, std::move(writer),
                                                                               std::make_unique<EncoderMP3>(bit_rate));
}

}  // namespace audio
