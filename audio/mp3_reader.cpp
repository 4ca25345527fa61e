#include "audio/mp3_reader.h"

#include "audio/codec_registry.h"
#include "audio/mp3_decoder.h"
#include "audio/reader_support.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/kernel/types.h"

#include <algorithm>
#include <climits>
#include <cmath>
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
    if ((h & 0xFFE00000u) != 0xFFE00000u || layer_bits == 0 || rate_index == 0 || rate_index == 15 || freq_index == 3)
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

// --- tags and summaries ---------------------------------------------------------

namespace {

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t be16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | p[1];
}
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// n bytes at a file offset; false when they are not all there.
bool read_at(ReadStream& file, int64_t at, uint8_t* out, int32_t n) {
    return at >= 0 && at + n <= int64_t(file.size()) && file.seek(uint32_t(at)) && file.read(out, n) == n;
}

// Bytes of the APE tag whose 32-byte footer ends at `end`, or 0.
int64_t ape_tag_bytes(ReadStream& file, int64_t end, int64_t floor) {
    uint8_t footer[32];
    if (end - floor < 32 || !read_at(file, end - 32, footer, 32) || std::memcmp(footer, "APETAGEX", 8) != 0) return 0;
    // The size counts the items and the footer; a header, when flagged, comes on top.
    const int64_t total = int64_t(le32(footer + 12)) + ((le32(footer + 20) & 0x80000000u) ? 32 : 0);
    return total >= 32 && total <= end - floor ? total : 0;
}

bool id3v1_at(ReadStream& file, int64_t at) {
    uint8_t t[3];
    return read_at(file, at, t, 3) && std::memcmp(t, "TAG", 3) == 0;
}

}  // namespace

Mp3Summary parse_mp3_summary(const uint8_t* frame, int32_t length, const MpegHeader& h) {
    Mp3Summary s;
    if (h.layer != 3) return s;
    const int32_t side = h.version == 1 ? (h.channels == 1 ? 17 : 32) : (h.channels == 1 ? 9 : 17);
    // Encoders put it right after the side information; some count the
    // check word of a protected frame in, most do not.
    const bool protected_frame = (frame[1] & 1) == 0;
    for (int32_t at : {4 + side, 6 + side}) {
        if (at == 6 + side && !protected_frame) break;
        if (at + 8 > length) break;
        const bool xing = std::memcmp(frame + at, "Xing", 4) == 0, info = std::memcmp(frame + at, "Info", 4) == 0;
        if (!xing && !info) continue;
        s.kind = xing ? Mp3Summary::Kind::variable_rate : Mp3Summary::Kind::constant_rate;
        const uint32_t flags = be32(frame + at + 4);
        int32_t p = at + 8;
        if ((flags & 1) && p + 4 <= length) {
            s.frames = be32(frame + p);
            p += 4;
        }
        if ((flags & 2) && p + 4 <= length) {
            s.bytes = be32(frame + p);
            p += 4;
        }
        if ((flags & 4) && p + 100 <= length) s.table.assign(frame + p, frame + p + 100);
        return s;
    }
    constexpr int32_t kVbri = 36, kVbriFields = 26;
    if (kVbri + kVbriFields <= length && std::memcmp(frame + kVbri, "VBRI", 4) == 0) {
        const uint8_t* v = frame + kVbri;
        s.kind = Mp3Summary::Kind::variable_rate;
        s.bytes = be32(v + 10);
        s.frames = be32(v + 14);
        const uint32_t entries = be16(v + 18), scale = be16(v + 20), entry_bytes = be16(v + 22);
        const uint32_t per_entry = be16(v + 24);
        if (entry_bytes >= 1 && entry_bytes <= 4 && per_entry > 0 &&
            kVbri + kVbriFields + int64_t(entries) * entry_bytes <= length) {
            s.frames_per_entry = per_entry;
            for (uint32_t i = 0; i < entries; ++i) {
                const uint8_t* e = v + kVbriFields + i * entry_bytes;
                uint32_t value = 0;
                for (uint32_t b = 0; b < entry_bytes; ++b) value = value << 8 | e[b];
                s.table.push_back(uint32_t(std::min<uint64_t>(uint64_t(value) * scale, UINT32_MAX)));
            }
        }
    }
    return s;
}

int64_t id3v2_tags_end(ReadStream& file) {
    int64_t at = 0;
    // A second tag may follow the first; a few are plenty.
    for (int tags = 0; tags < 8; ++tags) {
        uint8_t h[10];
        if (!read_at(file, at, h, 10) || std::memcmp(h, "ID3", 3) != 0 || h[3] == 0xFF || h[4] == 0xFF ||
            ((h[6] | h[7] | h[8] | h[9]) & 0x80) != 0)
            break;
        const int64_t size = int64_t(h[6]) << 21 | int64_t(h[7]) << 14 | int64_t(h[8]) << 7 | h[9];
        const int64_t end = at + 10 + size + ((h[5] & 0x10) ? 10 : 0);
        // A tag that claims more than the file holds is no tag to trust.
        if (end > int64_t(file.size())) break;
        at = end;
    }
    return at;
}

int64_t trailing_tags_start(ReadStream& file, int64_t floor) {
    int64_t end = file.size();
    for (int tags = 0; tags < 4; ++tags) {
        if (end - floor >= 128 && id3v1_at(file, end - 128)) {
            end -= 128;
        } else if (const int64_t ape = ape_tag_bytes(file, end, floor)) {
            end -= ape;
        } else {
            break;
        }
    }
    return end;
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

// The frame at the cursor is followed by another of the stream, or ends the
// data. The window holds the whole frame and the next header (read_more
// keeps 2000 bytes), unless the data ends first.
bool FileReaderMP3::followed_by_frame(const MpegHeader& h) {
    const int32_t next = cursor_ + h.frame_length;
    if (window_end_ - fill_ + next >= data_end_ - 4) return true;
    MpegHeader following;
    return next + 4 > fill_ || (usable_at(next, following) && same_stream(following));
}

void FileReaderMP3::read_more() {
    if (cursor_ <= fill_ - kKeepUnread || window_end_ >= data_end_) return;
    if (cursor_ > fill_) {
        // The last frame ran past the window: what it skipped is not read.
        window_end_ = std::min(data_end_, window_end_ + (cursor_ - fill_));
        file_.seek(uint32_t(window_end_));
        cursor_ = fill_;
    }
    const int32_t unread = fill_ - cursor_;
    std::memmove(window_, window_ + cursor_, size_t(unread));
    const int32_t want = int32_t(std::min<int64_t>(data_end_ - window_end_, kWindow - unread));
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
                if (!confirm_next_ || followed_by_frame(h)) {
                    confirm_next_ = false;
                    return true;
                }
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
    data_start_ = id3v2_tags_end(file_);
    data_end_ = std::max(data_start_, trailing_tags_start(file_, data_start_));
    file_.seek(uint32_t(data_start_));
    window_end_ = data_start_;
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

    // Playing starts at the confirmed frame, or after it when it is an
    // encoder's summary: that frame is silence to a decoder, and its own
    // bit rate says nothing of the stream's.
    const int32_t first = cursor_ - stream_.frame_length;
    const int64_t first_offset = window_end_ - fill_ + first;
    const Mp3Summary summary = parse_mp3_summary(window_ + first, stream_.frame_length, stream_);
    data_start_ = first_offset;
    if (summary.kind != Mp3Summary::Kind::none) {
        data_start_ = file_position();
        MpegHeader audio;
        usable_at(cursor_, audio);
        stream_.bit_rate = audio.bit_rate;
        stream_.frame_length = audio.frame_length;
    }
    if (summary.kind != Mp3Summary::Kind::variable_rate || summary.frames <= 0 || !map_times(summary, first_offset))
        estimate_bit_rate();
    seek(0);
    ok_ = true;
}

// Average bit rate from evenly spaced samples of the data. A sample counts
// only when the frame after it confirms it, so a false sync in frame data
// does not disturb a constant rate.
void FileReaderMP3::estimate_bit_rate() {
    const int64_t k = std::min<int64_t>(data_size() / 100000, 20);
    int64_t sum = stream_.bit_rate, count = 1;
    for (int64_t i = 1; i < k; ++i) {
        seek(int32_t(data_size() * i / k));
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
}

// Times of a variable-rate stream come from its summary: the duration from
// the frame count, positions in between from its table where it has one.
// A file cut short ends the map at its last byte, a longer one goes on at
// the summary's average rate. False when the summary gives nothing to
// convert by.
bool FileReaderMP3::map_times(const Mp3Summary& summary, int64_t summary_offset) {
    const double duration = double(summary.frames) * stream_.samples / stream_.sample_rate;
    // The summary's own count of the bytes starts at its frame.
    const int64_t summary_end = summary.bytes > 0 ? summary_offset + summary.bytes : data_end_;
    const int64_t bytes = std::max<int64_t>(1, summary_end - data_start_);
    std::vector<std::pair<int64_t, double>> points{{0, 0.0}};
    auto add = [&](double file_offset, double seconds) {
        const int64_t at = std::clamp<int64_t>(int64_t(file_offset) - data_start_, points.back().first, bytes);
        points.emplace_back(at, std::clamp(seconds, points.back().second, duration));
    };
    if (summary.frames_per_entry > 0) {
        double offset = double(data_start_);
        int64_t frames = 0;
        for (uint32_t entry : summary.table) {
            offset += entry;
            frames += summary.frames_per_entry;
            add(offset, double(frames) * stream_.samples / stream_.sample_rate);
        }
    } else if (!summary.table.empty()) {
        const double whole = double(summary_end - summary_offset);
        for (size_t i = 1; i < summary.table.size(); ++i)
            add(double(summary_offset) + summary.table[i] * whole / 256, duration * double(i) / 100);
    }
    points.emplace_back(bytes, duration);
    // Points that the clamping made equal in both coordinates add nothing.
    points.erase(std::unique(points.begin(), points.end()), points.end());

    const int64_t size = data_size();
    const double per_byte = duration / double(bytes);
    std::vector<std::pair<int64_t, double>> map;
    for (const auto& p : points) {
        if (p.first > size) break;
        map.push_back(p);
    }
    if (map.back().first < size) {
        const auto a = map.back();
        double t = a.second + double(size - a.first) * per_byte;
        const auto next = std::find_if(points.begin(), points.end(), [&](const auto& p) { return p.first > a.first; });
        if (next != points.end() && next->first > size)
            t = a.second + (next->second - a.second) * double(size - a.first) / double(next->first - a.first);
        map.emplace_back(size, t);
    }
    if (!(map.back().second > 0) || size <= 0) return false;
    time_map_ = std::move(map);
    bits_per_second_ = saturate_int32(std::round(double(size) * 8 / time_map_.back().second));
    stream_.bit_rate = saturate_int32(std::round(bits_per_second_ / 1000.0));
    return true;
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
    return !(ok_ && file_position() < data_end_ - 4);
}

int32_t FileReaderMP3::bit_rate() {
    return time_map_.empty() ? stream_.bit_rate * 1000 : bits_per_second_;
}

int32_t FileReaderMP3::time_to_position(double seconds) {
    if (time_map_.empty()) return saturate_int32(double(stream_.bit_rate) * seconds * 125);
    // Before the start and past the end the average rate goes on.
    const auto& m = time_map_;
    const double per_second = double(m.back().first) / m.back().second;
    if (!(seconds > 0)) return saturate_int32(seconds * per_second);
    if (seconds >= m.back().second)
        return saturate_int32(double(m.back().first) + (seconds - m.back().second) * per_second);
    const auto b = std::upper_bound(m.begin(), m.end(), seconds, [](double t, const auto& p) { return t < p.second; });
    const auto a = b - 1;
    return saturate_int32(double(a->first) +
                          double(b->first - a->first) * (seconds - a->second) / (b->second - a->second));
}

double FileReaderMP3::position_to_time(int32_t bytes) {
    if (time_map_.empty()) {
        if (stream_.bit_rate == 0) return 0.0;
        return double(bytes) * 8 / stream_.bit_rate * 0.001;
    }
    const auto& m = time_map_;
    const double per_byte = m.back().second / double(m.back().first);
    if (bytes <= 0) return double(bytes) * per_byte;
    if (bytes >= m.back().first) return m.back().second + double(bytes - m.back().first) * per_byte;
    const auto b =
        std::upper_bound(m.begin(), m.end(), int64_t(bytes), [](int64_t x, const auto& p) { return x < p.first; });
    const auto a = b - 1;
    return a->second + (b->second - a->second) * double(bytes - a->first) / double(b->first - a->first);
}

int32_t FileReaderMP3::size() {
    Lock lock(lock_);
    return int32_t(std::min<int64_t>(data_size(), INT_MAX));
}

int32_t FileReaderMP3::position() {
    Lock lock(lock_);
    return int32_t(std::clamp<int64_t>(file_position() - data_start_, 0, std::min<int64_t>(data_size(), INT_MAX)));
}

void FileReaderMP3::seek(int32_t bytes) {
    Lock lock(lock_);
    const int64_t p = data_start_ + std::clamp<int64_t>(bytes, 0, data_size());
    file_.seek(uint32_t(p));
    window_end_ = p;
    fill_ = 0;
    cursor_ = 0;
    confirm_next_ = true;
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
    const int64_t start = file_position();
    while (file_position() - start < bytes) {
        const AudioBuffer b = get_data(1);
        if (b.length() == 0) return false;
        push_to_sink(this, b);
    }
    return true;
}

// --- ID3v1 ---------------------------------------------------------------------

int64_t find_id3v1_tag(ReadStream& file) {
    const int64_t size = file.size();
    // Where the tag belongs: last, or just before an APE tag at the end.
    int64_t end = size;
    for (int tags = 0; tags < 4; ++tags) {
        if (end >= 128 && id3v1_at(file, end - 128)) return end - 125;
        const int64_t ape = ape_tag_bytes(file, end, 0);
        if (ape == 0) break;
        end -= ape;
    }
    // Else the last "TAG" with a whole tag after it, in the last 1000 bytes;
    // a field that happens to hold "TAG" must not hide the tag it belongs
    // to, nor may the "TAG" of an APE tag's "APETAGEX" pass for one.
    const int32_t n = int32_t(std::min<int64_t>(size, 1000));
    uint8_t tail[1000] = {};
    const int64_t start = size - n;
    if (!file.seek(uint32_t(start))) return -1;
    const int32_t m = std::max(0, file.read(tail, n));
    for (int32_t d = m - 3 - 125; d >= 0; --d)
        if (tail[d] == 'T' && tail[d + 1] == 'A' && tail[d + 2] == 'G' &&
            !(d >= 3 && std::memcmp(tail + d - 3, "APE", 3) == 0))
            return start + d + 3;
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
