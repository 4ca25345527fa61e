#include "audio/wav_pcm.h"

#include "audio/codec_registry.h"

#include <algorithm>

namespace audio {

uint32_t usable_data_size(const WaveHeader& h, uint64_t file_size) {
    const uint64_t available = file_size > h.data_offset ? file_size - h.data_offset : 0;
    if (h.data_size > 0 && h.data_size <= available) return h.data_size;
    uint64_t n = std::min<uint64_t>(available, 0x7FFFFFFF);
    if (h.block_align > 0) n -= n % h.block_align;
    return uint32_t(n);
}

std::unique_ptr<FileStream> open_existing_for_update(const std::u16string& path) {
    if (!FileStream(path, FileStream::mode_read).is_open()) return nullptr;
    auto file = std::make_unique<FileStream>(path, FileStream::mode_read_write);
    if (!file->is_open()) return nullptr;
    return file;
}

// --- writer ---------------------------------------------------------------

FileWriterWAV::FileWriterWAV(const std::u16string& path, bool append) : path_(path) {
    if (append)
        open_for_append();
    else
        ok_ = true;
}

void FileWriterWAV::open_for_append() {
    file_ = open_existing_for_update(path_);
    if (!file_ || !header_.read(*file_) || header_.block_align == 0) {
        // Not ours to touch: nothing is written to it, not even a header.
        file_.reset();
        return;
    }
    // An interrupted recording still says 0 (or a size it never reached):
    // continue after the audio that is really there instead of cutting it off.
    // A size that ends inside a frame would put every new frame off the grid.
    header_.data_size = usable_data_size(header_, file_->size());
    header_.data_size -= header_.data_size % header_.block_align;
    // The sizes are made right at once: a recording killed before its first
    // refresh must not leave a header that disagrees with the data.
    const uint32_t end = header_.data_offset + header_.data_size;
    if (!file_->truncate(end) || !header_.refresh_sizes(*file_)) {
        file_.reset();
        return;
    }
    refresh_.refreshed(header_.data_size);
    ok_ = file_->is_open();
    frames_ = int32_t(header_.data_size / header_.block_align);
}

FileWriterWAV::~FileWriterWAV() {
    Lock lock(Consumer::lock());
    if (file_ && file_->is_open()) {
        header_.riff_size = header_.data_offset + header_.data_size - 8;
        header_.complete(*file_);
    }
    file_.reset();
}

AudioBuffer FileWriterWAV::transform(const AudioBuffer& buffer) {
    Lock lock(Consumer::lock());
    if (!ok_) return buffer;
    if (!file_) {
        if (!set_format(buffer)) return buffer;
        file_ = std::make_unique<FileStream>(path_, 1);
        ok_ = header_.write(*file_);
        refresh_.refreshed(header_.data_size);
    }
    if (ok_) ok_ = write_buffer(buffer);
    // Until the writer closes, the header's sizes are all that other tools
    // and the next append know of this recording.
    if (ok_ && refresh_.due(header_.data_size, header_.avg_bytes_per_sec)) {
        ok_ = header_.refresh_sizes(*file_);
        refresh_.refreshed(header_.data_size);
    }
    return buffer;
}

bool FileWriterWAV::set_format(const AudioBuffer& first) {
    // A buffer that carries no audio (0/0/0) cannot set up a file; the
    // writer waits for one that does.
    if (first.format.channels < 1 || first.format.bits < 8 || first.format.rate <= 0) return false;
    header_.channels = first.format.channels;
    header_.bits = first.format.bits;
    header_.sample_rate = uint32_t(first.format.rate);
    header_.block_align = uint16_t(int16_t(frame_bytes(first.format)));
    header_.avg_bytes_per_sec = uint32_t(header_.block_align) * header_.sample_rate;
    return true;
}

bool FileWriterWAV::write_buffer(const AudioBuffer& buffer) {
    const AudioFormat mine{header_.channels, header_.bits, int32_t(header_.sample_rate)};
    if (!audio_format_equal(buffer.format, mine)) return true;
    const int32_t frame = frame_bytes(mine);
    if (frame <= 0) return false;
    const int32_t written = buffer.length() > 0 ? file_->write(buffer.bytes(), buffer.length()) : 0;
    const int32_t k = written / frame;
    frames_ += k;
    header_.data_size += uint32_t(k * frame);
    if (k * frame != written) {
        file_->truncate(header_.data_offset + header_.data_size);
        return false;
    }
    return written == buffer.length();
}

bool FileWriterWAV::is_valid() {
    Lock lock(Consumer::lock());
    return ok_;
}

int32_t FileWriterWAV::data_size() {
    Lock lock(Consumer::lock());
    return header_.channels * ((header_.bits + 7) / 8) * frames_;
}

int32_t FileWriterWAV::bit_rate() {
    Lock lock(Consumer::lock());
    return int32_t(header_.avg_bytes_per_sec * 8);
}

// --- reader ---------------------------------------------------------------

FileReaderWaveBase::FileReaderWaveBase(const std::u16string& path) : file_(path, 0) {}

FileReaderWAV::FileReaderWAV(const std::u16string& path) : FileReaderWaveBase(path) {
    Lock lock(lock_);
    ok_ = header_.read(file_);
}

AudioBuffer FileReaderWAV::get_data(int32_t n) {
    Lock lock(lock_);
    if (!ok_) return AudioBuffer::empty();
    const int64_t want = int64_t(std::max(n, 0)) * header_.block_align;
    const int64_t left = int64_t(size()) - position();
    const int32_t m = int32_t(std::max<int64_t>(0, std::min(want, left)));
    SharedBuffer data(m);
    const int32_t got = m > 0 ? file_.read(data.writable_data(), m) : 0;
    if (got != m) {
        ok_ = false;
        return AudioBuffer::empty();
    }
    return AudioBuffer(data, AudioFormat{header_.channels, header_.bits, int32_t(header_.sample_rate)});
}

bool FileReaderWAV::is_valid() {
    Lock lock(lock_);
    return ok_;
}

bool FileReaderWAV::at_end() {
    Lock lock(lock_);
    return !ok_ || position() >= size();
}

int32_t FileReaderWAV::channels() {
    Lock lock(lock_);
    return header_.channels;
}

int32_t FileReaderWAV::bits() {
    Lock lock(lock_);
    return header_.bits;
}

int32_t FileReaderWAV::sample_rate() {
    Lock lock(lock_);
    return int32_t(header_.sample_rate);
}

int32_t FileReaderWAV::bit_rate() {
    Lock lock(lock_);
    return int32_t(header_.avg_bytes_per_sec * 8);
}

int32_t FileReaderWAV::time_to_position(double seconds) {
    Lock lock(lock_);
    return int32_t(int64_t(seconds * header_.sample_rate) * header_.block_align);
}

double FileReaderWAV::position_to_time(int32_t position) {
    Lock lock(lock_);
    if (header_.block_align == 0 || header_.sample_rate == 0) return 0.0;
    return double(position) / header_.block_align / header_.sample_rate;
}

int32_t FileReaderWAV::size() {
    Lock lock(lock_);
    return int32_t(usable_data_size(header_, file_.size()));
}

int32_t FileReaderWAV::position() {
    Lock lock(lock_);
    return int32_t(int64_t(file_.tell()) - header_.data_offset);
}

void FileReaderWAV::seek(int32_t position) {
    Lock lock(lock_);
    if (header_.block_align == 0) return;
    int64_t p = position - position % header_.block_align;
    p = std::clamp<int64_t>(p, 0, int64_t(file_.size()));
    file_.seek(uint32_t(header_.data_offset + p));
}

bool FileReaderWAV::skip_by_decoding(int32_t distance) {
    Lock lock(lock_);
    if (!ok_ || header_.block_align == 0) return false;
    int32_t frames = distance / header_.block_align;
    while (frames > 0) {
        AudioBuffer b = get_data(std::min(frames, 5000));
        const int32_t got = frame_count(b);
        if (got == 0) return false;
        push_to_sink(this, b);
        frames -= got;
    }
    return true;
}

std::unique_ptr<AudioFileWriter> create_pcm_writer(const std::u16string& path, int32_t, bool append) {
    return std::make_unique<AudioFileWriterDirect<FileWriterWAV>>(kCodecPCM,
                                                                  std::make_unique<FileWriterWAV>(path, append));
}

std::unique_ptr<AudioFileReader> open_pcm_reader(const std::u16string& path) {
    return std::make_unique<CodecFileReader>(kCodecPCM, std::make_unique<FileReaderWAV>(path), title_from_path(path));
}

}  // namespace audio
