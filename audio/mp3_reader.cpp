#include "audio/mp3_reader.h"

#include "audio/codec_registry.h"
#include "audio/mp3_decoder.h"
#include "audio/reader_support.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/kernel/types.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace audio {

namespace {

// Bit rates in kbit/s by index 1..14 (ISO/IEC 11172-3 and 13818-3; MPEG-2.5
// uses the MPEG-2 rows).
const int32_t kMpeg1Rates[3][14] = {
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
};
const int32_t kMpeg2Layer1Rates[14] = {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256};
const int32_t kMpeg2Layer23Rates[14] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
const int32_t kSampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

}  // namespace

bool parse_mpeg_header(const uint8_t* b, MpegHeader& out) {
    const uint32_t h = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    const uint32_t layer_bits = (h >> 17) & 3;
    const uint32_t rate_index = (h >> 12) & 15;
    const uint32_t freq_index = (h >> 10) & 3;
    if ((h & 0xFFE00000u) != 0xFFE00000u || layer_bits == 0 || rate_index == 0 || rate_index == 15 ||
        freq_index == 3)
        return false;
    MpegHeader m;
    m.version = ((h >> 20) & 1) == 0 ? 3 : (((h >> 19) & 1) ? 1 : 2);
    m.layer = 4 - int32_t(layer_bits);
    if (m.version == 1)
        m.bit_rate = kMpeg1Rates[m.layer - 1][rate_index - 1];
    else
        m.bit_rate = m.layer == 1 ? kMpeg2Layer1Rates[rate_index - 1] : kMpeg2Layer23Rates[rate_index - 1];
    m.sample_rate = kSampleRates[m.version - 1][freq_index];
    m.channels = ((h >> 6) & 3) == 3 ? 1 : 2;
    const int32_t padding = (h >> 9) & 1;
    if (m.layer == 1) {
        m.frame_length = (12000 * m.bit_rate / m.sample_rate + padding) * 4;
        m.samples = 384;
    } else if (m.layer == 3 && m.version != 1) {
        m.frame_length = 72000 * m.bit_rate / m.sample_rate + padding;
        m.samples = 576;
    } else {
        m.frame_length = 144000 * m.bit_rate / m.sample_rate + padding;
        m.samples = 1152;
    }
    out = m;
    return true;
}

// --- reader ---------------------------------------------------------------------

FileReaderMP3::FileReaderMP3(const std::u16string& path) : file_(path, 0) {
    Lock lock(lock_);
    open();
}

bool FileReaderMP3::usable_at(int32_t offset, MpegHeader& h) const {
    return offset >= 0 && offset <= fill_ - 4 && parse_mpeg_header(window_ + offset, h) &&
           h.frame_length <= kMp3LongestFrame;
}

bool FileReaderMP3::same_stream(const MpegHeader& h) const {
    return h.version == stream_.version && h.layer == stream_.layer && h.sample_rate == stream_.sample_rate &&
           h.samples == stream_.samples && h.channels == stream_.channels;
}

void FileReaderMP3::read_more() {
    if (cursor_ <= fill_ - kKeepUnread || window_end_ >= file_size_) return;
    if (cursor_ > fill_) {
        // The last frame ran past the window: what it skipped is not read.
        window_end_ = std::min(file_size_, window_end_ + (cursor_ - fill_));
        file_.seek(uint32_t(window_end_));
        cursor_ = fill_;
    }
    const int32_t unread = fill_ - cursor_;
    std::memmove(window_, window_ + cursor_, size_t(unread));
    const int32_t want = int32_t(std::min<int64_t>(file_size_ - window_end_, kWindow - unread));
    const int32_t got = std::max(0, file_.read(window_ + unread, want));
    if (ok_ && got < want) {
        get_log() << "FileReaderMP3::read_more error=" << unsigned(ce::GetLastError()) << "\n";
        ok_ = false;
    }
    window_end_ += got;
    fill_ = unread + got;
    cursor_ = 0;
}

bool FileReaderMP3::find_header(MpegHeader& h) {
    for (; cursor_ < fill_ - 4; ++cursor_)
        if (usable_at(cursor_, h)) return true;
    return false;
}

bool FileReaderMP3::next_frame(MpegHeader& h) {
    while (ok_) {
        if (at_end()) return false;
        read_more();
        if (find_header(h)) {
            if (same_stream(h)) {
                read_more();
                return true;
            }
            ++cursor_;
        }
    }
    return false;
}

void FileReaderMP3::open() {
    if (!file_.is_open()) {
        ok_ = false;
        return;
    }
    file_size_ = file_.size();
    if (file_size_ == 0) return;  // valid, all-zero header, at its end at once
    for (;;) {
        while (!find_header(stream_)) {
            read_more();
            if (!ok_ || at_end()) {
                ok_ = false;
                return;
            }
        }
        read_more();
        const int32_t first = cursor_;
        MpegHeader second;
        if (usable_at(first + stream_.frame_length, second) && first + stream_.frame_length < fill_ - 4 &&
            same_stream(second)) {
            cursor_ = first + stream_.frame_length;
            if (at_end()) {
                ok_ = false;
                return;
            }
            break;
        }
        // Not a frame after all. Look again from the next byte, not after
        // the false frame's length, which may reach into the first real one.
        cursor_ = first + 1;
        if (at_end()) {
            ok_ = false;
            return;
        }
    }

    // Average bit rate from evenly spaced samples of the file. A sample
    // counts only when the frame after it confirms it, so a false sync in
    // frame data does not disturb a constant rate.
    const int64_t k = std::min<int64_t>(file_size_ / 100000, 20);
    int64_t sum = stream_.bit_rate, count = 1;
    for (int64_t i = 1; i < k; ++i) {
        seek(int32_t(file_size_ * i / k));
        MpegHeader h;
        for (int attempt = 0; attempt < 16 && next_frame(h); ++attempt) {
            MpegHeader following;
            if (usable_at(cursor_ + h.frame_length, following) && same_stream(following)) {
                sum += h.bit_rate;
                ++count;
                break;
            }
            ++cursor_;
        }
    }
    stream_.bit_rate = int32_t((sum + count / 2) / count);
    seek(0);
    ok_ = true;
}

AudioBuffer FileReaderMP3::get_data(int32_t) {
    Lock lock(lock_);
    if (!ok_) return AudioBuffer::empty();
    MpegHeader h;
    const bool found = next_frame(h);
    if (!found || !ok_ || at_end()) return AudioBuffer::empty();
    SharedBuffer frame(kMp3FrameBufferBytes);
    frame.fill(0);
    std::memcpy(frame.writable_data(), window_ + cursor_, size_t(std::min(kMp3FrameBufferBytes, fill_ - cursor_)));
    cursor_ += h.frame_length;
    return AudioBuffer(frame, AudioFormat{stream_.channels, 16, stream_.sample_rate});
}

bool FileReaderMP3::is_valid() {
    Lock lock(lock_);
    return ok_;
}

bool FileReaderMP3::at_end() {
    Lock lock(lock_);
    return !(ok_ && position64() < file_size_ - 4);
}

int32_t FileReaderMP3::time_to_position(double seconds) {
    return saturate_int32(double(stream_.bit_rate) * seconds * 125);
}

double FileReaderMP3::position_to_time(int32_t bytes) {
    if (stream_.bit_rate == 0) return 0.0;
    return double(bytes) * 8 / stream_.bit_rate * 0.001;
}

int32_t FileReaderMP3::size() {
    Lock lock(lock_);
    return int32_t(std::min<int64_t>(file_size_, INT_MAX));
}

int32_t FileReaderMP3::position() {
    Lock lock(lock_);
    return int32_t(std::clamp<int64_t>(position64(), 0, INT_MAX));
}

void FileReaderMP3::seek(int32_t bytes) {
    Lock lock(lock_);
    const int64_t p = std::clamp<int64_t>(bytes, 0, file_size_);
    file_.seek(uint32_t(p));
    window_end_ = p;
    fill_ = 0;
    cursor_ = 0;
}

bool FileReaderMP3::seek_by_decoding(double seconds) {
    Lock lock(lock_);
    const double start = current_time();
    while (current_time() - start < seconds) {
        const AudioBuffer b = get_data(1);
        if (b.length() == 0) return false;
        push_to_sink(this, b);
    }
    return true;
}

bool FileReaderMP3::skip_by_decoding(int32_t bytes) {
    Lock lock(lock_);
    const int64_t start = position64();
    while (position64() - start < bytes) {
        const AudioBuffer b = get_data(1);
        if (b.length() == 0) return false;
        push_to_sink(this, b);
    }
    return true;
}

// --- ID3v1 ---------------------------------------------------------------------

int64_t find_id3v1_tag(FileStream& file) {
    const int64_t size = file.size();
    const int32_t n = int32_t(std::min<int64_t>(size, 1000));
    uint8_t tail[1000] = {};
    const int64_t start = size - n;
    if (!file.seek(uint32_t(start))) return -1;
    const int32_t m = std::max(0, file.read(tail, n));
    // The last "TAG" followed by a whole tag: a field that happens to hold
    // "TAG" must not hide the tag it belongs to.
    for (int32_t d = m - 3 - 125; d >= 0; --d)
        if (tail[d] == 'T' && tail[d + 1] == 'A' && tail[d + 2] == 'G') return start + d + 3;
    return -1;
}

std::u16string read_id3v1_title(const std::u16string& path) {
    FileStream file(path, 0);
    if (!file.is_open()) return {};
    const int64_t at = find_id3v1_tag(file);
    uint8_t tag[125];
    if (at < 0 || !file.seek(uint32_t(at)) || file.read(tag, 125) != 125) return {};
    const char* title = reinterpret_cast<const char*>(tag);
    size_t length = 0;
    while (length < 30 && title[length] != 0) ++length;
    while (length > 0 && title[length - 1] == ' ') --length;
    return narrow_range_to_wide(title, title + length);
}

std::unique_ptr<AudioFileReader> open_mp3_reader(const std::u16string& path) {
    auto reader = std::make_unique<FileReaderMP3>(path);
    std::u16string title;
    if (reader->is_valid()) title = read_id3v1_title(path);
    if (title.empty()) title = title_from_path(path);
    return std::make_unique<CodecFileReader>(kCodecMP3, std::move(reader), title, std::make_unique<DecoderMP3>());
}

}  // namespace audio
