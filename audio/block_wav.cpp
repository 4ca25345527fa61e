#include "audio/block_wav.h"

#include "audio/reader_support.h"

#include <algorithm>

namespace audio {

// --- header -----------------------------------------------------------------

bool WaveHeaderBlocks::update_sizes_in_place(FileStream& s) {
    if (!WaveHeader::update_sizes_in_place(s)) return false;
    return fact_offset == 0 || (s.seek(fact_offset) && write_u32(s, fact_samples));
}

bool WaveHeaderBlocks::read_fact(FileStream& s, uint32_t fmt_bytes_read) {
    // A "fmt " body that ends before the fields its kind needs is broken; a
    // longer one has more after them that is not ours to read.
    if (fmt_size < fmt_bytes_read) return false;
    const uint32_t rest = fmt_size - fmt_bytes_read;
    if (rest > s.size()) return false;
    if (rest > 0 && s.skip(int32_t(rest)) != int32_t(rest)) return false;
    uint32_t size = 0;
    if (!find_chunk(s, "fact", size)) return false;
    fact_offset = s.tell();
    if (!read_u32(s, fact_samples)) return false;
    // "data" is looked for after the fact chunk, whatever its size says.
    if (size > 4) {
        const uint64_t next = uint64_t(s.tell()) + (size - 4);
        if (next > s.size() || !s.seek(uint32_t(next))) return false;
    }
    return true;
}

bool WaveHeaderBlocks::write_fact(FileStream& s) {
    // Known from now on, so that a recording can bring the count up to date
    // in place.
    fact_offset = s.tell() + 8;
    return write_id(s, "fact") && write_u32(s, 4) && write_u32(s, fact_samples);
}

// --- block files ---------------------------------------------------------------

BlockWavWriter::BlockWavWriter(const std::u16string& path, bool append, std::unique_ptr<WaveHeaderBlocks> header)
    : header_(std::move(header)), path_(path) {
    if (append)
        open_for_append();
    else
        ok_ = true;
}

void BlockWavWriter::open_for_append() {
    file_ = open_existing_for_update(path_);
    if (!file_ || !header_->read(*file_) || header_->block_align == 0) {
        file_.reset();
        return;
    }
    // Continue after the whole blocks that are really there: a size of 0
    // (recording cut off) or beyond the end would cut off or pad the audio,
    // and a counted pad byte would put every new block off the grid.
    uint32_t usable = usable_data_size(*header_, file_->size());
    usable -= usable % header_->block_align;
    header_->data_size = usable;
    blocks_ = int32_t(usable / header_->block_align);
    // Once blocks follow it, the unused tail of the old last block is played
    // in the middle of the stream: the count covers every old block whole.
    header_->fact_samples = uint32_t(blocks_) * header_->samples_per_block;
    // The sizes are made right at once: a recording killed before its first
    // refresh must not leave counts that disagree with the blocks.
    const uint32_t end = header_->data_offset + usable;
    if (!file_->truncate(end) || !header_->refresh_sizes(*file_)) {
        file_.reset();
        return;
    }
    refresh_.refreshed(header_->data_size);
    ok_ = file_->is_open();
}

BlockWavWriter::~BlockWavWriter() {
    Lock lock(Consumer::lock());
    if (file_ && file_->is_open()) {
        header_->riff_size = header_->data_offset + header_->data_size - 8;
        header_->complete(*file_);
    }
    file_.reset();
}

void BlockWavWriter::on_data(const AudioBuffer& buffer) {
    Lock lock(Consumer::lock());
    push_to_sink(this, transform(buffer));
}

AudioBuffer BlockWavWriter::transform(const AudioBuffer& buffer) {
    Lock lock(Consumer::lock());
    if (!ok_) return buffer;
    if (!file_) {
        if (!set_format(buffer)) return buffer;
        file_ = std::make_unique<FileStream>(path_, 1);
        ok_ = header_->write(*file_);
        refresh_.refreshed(header_->data_size);
    }
    if (ok_) ok_ = write_blocks(buffer);
    // Until the writer closes, the header's counts are all that other tools
    // and the next append know of this recording.
    if (ok_ && refresh_.due(header_->data_size, header_->avg_bytes_per_sec)) {
        ok_ = header_->refresh_sizes(*file_);
        refresh_.refreshed(header_->data_size);
    }
    return buffer;
}

bool BlockWavWriter::write_blocks(const AudioBuffer& buffer) {
    if (!accepts(buffer)) return true;
    const int32_t block = header_->block_align;
    if (block <= 0) return false;
    const int32_t written = buffer.length() > 0 ? file_->write(buffer.bytes(), buffer.length()) : 0;
    const int32_t k = written / block;
    blocks_ += k;
    header_->data_size += uint32_t(k * block);
    header_->fact_samples += uint32_t(k) * header_->samples_per_block;
    if (k * block != written) {
        file_->truncate(header_->data_offset + header_->data_size);
        return false;
    }
    return written == buffer.length();
}

bool BlockWavWriter::is_valid() {
    Lock lock(Consumer::lock());
    return ok_;
}

int32_t BlockWavWriter::data_size() {
    Lock lock(Consumer::lock());
    return blocks_ * header_->block_align;
}

BlockWavReader::BlockWavReader(const std::u16string& path, std::unique_ptr<WaveHeaderBlocks> header, int32_t skip_step)
    : FileReaderWaveBase(path), header_(std::move(header)), skip_step_(skip_step) {
    Lock lock(lock_);
    ok_ = header_->read(file_) && header_->block_align > 0 && header_->samples_per_block > 0;
}

AudioBuffer BlockWavReader::get_data(int32_t n) {
    Lock lock(lock_);
    if (!ok_) return AudioBuffer::empty();
    const int32_t align = header_->block_align;
    // A pull never needs more than a few seconds; the cap keeps a crafted
    // size from asking for gigabytes at once.
    const int32_t cap = std::max(1, (1 << 22) / align);
    const int32_t m = std::clamp(std::min(n, size() - block_), 0, cap);
    SharedBuffer data(m * align);
    const int32_t got = m > 0 ? file_.read(data.writable_data(), m * align) : 0;
    const int32_t k = std::max(got, 0) / align;
    block_ += k;
    if (got != k * align) file_.seek(header_->data_offset + uint32_t(block_) * align);
    return AudioBuffer(SharedBuffer::slice(data, 0, k * align), block_format(), align);
}

bool BlockWavReader::is_valid() {
    Lock lock(lock_);
    return ok_;
}

bool BlockWavReader::at_end() {
    Lock lock(lock_);
    return !ok_ || block_ >= size();
}

int32_t BlockWavReader::channels() {
    Lock lock(lock_);
    return header_->channels;
}

int32_t BlockWavReader::sample_rate() {
    Lock lock(lock_);
    return int32_t(header_->sample_rate);
}

int32_t BlockWavReader::bit_rate() {
    Lock lock(lock_);
    return int32_t(header_->avg_bytes_per_sec * 8);
}

int32_t BlockWavReader::time_to_position(double seconds) {
    Lock lock(lock_);
    if (header_->samples_per_block == 0) return 0;
    return saturate_int32(header_->sample_rate * seconds / header_->samples_per_block);
}

double BlockWavReader::position_to_time(int32_t blocks) {
    Lock lock(lock_);
    if (header_->sample_rate == 0) return 0.0;
    return double(blocks) * header_->samples_per_block / header_->sample_rate;
}

int32_t BlockWavReader::size() {
    Lock lock(lock_);
    if (header_->samples_per_block == 0 || header_->block_align == 0) return 0;
    // Only whole blocks that are in the file play: a file cut short keeps
    // its old counts, and a seek by them would land past the real end.
    const uint64_t present = usable_data_size(*header_, file_.size()) / header_->block_align;
    if (header_->fact_samples == 0) return int32_t(present);
    // A last block that is only partly used still holds audio: count it.
    const uint64_t counted =
        (uint64_t(header_->fact_samples) + header_->samples_per_block - 1) / header_->samples_per_block;
    return int32_t(std::min(counted, present));
}

int32_t BlockWavReader::position() {
    Lock lock(lock_);
    return block_;
}

void BlockWavReader::seek(int32_t block) {
    Lock lock(lock_);
    block = std::clamp(block, 0, std::max(size(), 0));
    if (block == block_) return;
    block_ = block;
    file_.seek(uint32_t(header_->data_offset + uint64_t(block) * header_->block_align));
}

bool BlockWavReader::skip_by_decoding(int32_t blocks) {
    Lock lock(lock_);
    if (!ok_) return false;
    while (blocks > 0) {
        const AudioBuffer b = get_data(std::min(blocks, skip_step_));
        const int32_t got = b.length() / header_->block_align;
        if (got == 0) return false;
        push_to_sink(this, b);
        blocks -= got;
    }
    return true;
}

}  // namespace audio
