#include "audio/vorbis_reader.h"

#include "audio/codec_registry.h"
#include "audio/reader_support.h"

#include <algorithm>
#include <climits>

namespace audio {

namespace {

size_t read_callback(void* ptr, size_t size, size_t count, void* source) {
    if (size == 0 || count == 0) return 0;
    const size_t bytes = std::min<size_t>(size * count, INT_MAX / 2);
    const int got = static_cast<FileStream*>(source)->read(ptr, int(bytes));
    return got > 0 ? size_t(got) / size : 0;
}

// Tremor relies on -1 from a seek that did not happen.
int seek_callback(void* source, ogg_int64_t offset, int whence) {
    FileStream& file = *static_cast<FileStream*>(source);
    int64_t target = offset;
    if (whence == SEEK_CUR)
        target += file.tell();
    else if (whence == SEEK_END)
        target += file.size();
    if (target < 0 || target > int64_t(UINT32_MAX)) return -1;
    return file.seek(uint32_t(target)) ? 0 : -1;
}

int close_callback(void*) {
    return 0;
}  // the reader closes its file itself

long tell_callback(void* source) {
    return long(static_cast<FileStream*>(source)->tell());
}

}  // namespace

FileReaderVorbis::FileReaderVorbis(const std::u16string& path) : file_(path, 0) {
    Lock lock(lock_);
    if (!file_.is_open()) return;
    const ov_callbacks callbacks{read_callback, seek_callback, close_callback, tell_callback};
    if (ov_open_callbacks(&file_, &vf_, nullptr, 0, callbacks) < 0) return;
    info_ = ov_info(&vf_, -1);
    if (!info_ || info_->channels <= 0 || info_->rate <= 0) {
        ov_clear(&vf_);
        info_ = nullptr;
        return;
    }
    // Tremor divides by the stream's length in milliseconds, which is 0 for
    // a cut-off file (no final granule): ask only when there is a length.
    // The average leaves the header pages out, so a very short file can
    // average to nothing; its nominal rate is the better figure then.
    long rate = ov_time_total(&vf_, -1) > 0 ? ov_bitrate(&vf_, -1) : 0;
    if (rate <= 0) rate = info_->bitrate_nominal;
    bit_rate_ = int32_t(std::clamp<long>(rate, 0, INT_MAX));
}

FileReaderVorbis::~FileReaderVorbis() {
    Lock lock(lock_);
    if (info_) ov_clear(&vf_);
}

AudioBuffer FileReaderVorbis::get_data(int32_t n) {
    Lock lock(lock_);
    if (!info_) return AudioBuffer::empty();
    const int32_t m = std::clamp(n, 0, kMaxFramesPerPull);
    const AudioFormat format{info_->channels, 16, int32_t(info_->rate)};
    SharedBuffer pcm(m * frame_bytes(format));
    int bitstream = 0;
    long got = 0;
    // A hole (a lost or damaged page) is reported once; decoding goes on
    // after it, so the rest of the file still plays.
    for (int holes = 0; holes < 64; ++holes) {
        got = m > 0 ? ov_read(&vf_, reinterpret_cast<char*>(pcm.writable_data()), pcm.length(), &bitstream) : 0;
        if (got != OV_HOLE) break;
    }
    if (got < 0) return AudioBuffer::empty();
    return AudioBuffer(SharedBuffer::slice(pcm, 0, int(got)), format);
}

bool FileReaderVorbis::is_valid() {
    Lock lock(lock_);
    return info_ != nullptr;
}

bool FileReaderVorbis::at_end() {
    Lock lock(lock_);
    return !info_ || position() >= size();
}

int32_t FileReaderVorbis::channels() {
    return info_ ? info_->channels : 0;
}

int32_t FileReaderVorbis::sample_rate() {
    return info_ ? int32_t(info_->rate) : 0;
}

int32_t FileReaderVorbis::time_to_position(double seconds) {
    return saturate_int32(sample_rate() * seconds);
}

double FileReaderVorbis::position_to_time(int32_t frames) {
    const int32_t rate = sample_rate();
    return rate == 0 ? 0.0 : double(frames) / rate;
}

int32_t FileReaderVorbis::size() {
    Lock lock(lock_);
    if (!info_) return 0;
    return int32_t(std::clamp<ogg_int64_t>(ov_pcm_total(&vf_, -1), 0, INT_MAX));
}

int32_t FileReaderVorbis::position() {
    Lock lock(lock_);
    if (!info_) return 0;
    return int32_t(std::clamp<ogg_int64_t>(ov_pcm_tell(&vf_), 0, INT_MAX));
}

void FileReaderVorbis::seek(int32_t frames) {
    Lock lock(lock_);
    if (!info_) return;
    ov_pcm_seek(&vf_, std::clamp(frames, 0, size()));
}

bool FileReaderVorbis::skip_by_decoding(int32_t frames) {
    Lock lock(lock_);
    if (!info_) return false;
    return decode_frames_to_sink(*this, frames);
}

std::unique_ptr<AudioFileReader> open_vorbis_reader(const std::u16string& path) {
    return std::make_unique<CodecFileReader>(kCodecVorbis, std::make_unique<FileReaderVorbis>(path),
                                             title_from_path(path));
}

}  // namespace audio
