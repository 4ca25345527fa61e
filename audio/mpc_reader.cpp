#include "audio/mpc_reader.h"

#include "audio/codec_registry.h"
#include "audio/reader_support.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace audio {

namespace {

FileStream& stream_of(mpc_reader* r) {
    return *static_cast<FileStream*>(r->data);
}

mpc_int32_t read_callback(mpc_reader* r, void* buffer, mpc_int32_t size) {
    if (size <= 0) return 0;
    return std::max(0, stream_of(r).read(buffer, size));
}

mpc_bool_t seek_callback(mpc_reader* r, mpc_int32_t offset) {
    return offset >= 0 && stream_of(r).seek(uint32_t(offset));
}

mpc_int32_t tell_callback(mpc_reader* r) {
    return mpc_int32_t(std::min<uint32_t>(stream_of(r).tell(), INT_MAX));
}

mpc_int32_t size_callback(mpc_reader* r) {
    return mpc_int32_t(std::min<uint32_t>(stream_of(r).size(), INT_MAX));
}

mpc_bool_t can_seek_callback(mpc_reader*) {
    return 1;
}

}  // namespace

int16_t FileReaderMPC::to_int16(MPC_SAMPLE_FORMAT sample) {
    const double v = std::nearbyint(double(sample) * 32768.0);
    if (!(v > -32768.0)) return sample != sample ? 0 : -32768;
    return int16_t(std::min(v, 32767.0));
}

FileReaderMPC::FileReaderMPC(const std::u16string& path) : file_(path, 0) {
    Lock lock(lock_);
    info_.channels = 0;
    if (!file_.is_open()) return;
    reader_.read = read_callback;
    reader_.seek = seek_callback;
    reader_.tell = tell_callback;
    reader_.get_size = size_callback;
    reader_.canseek = can_seek_callback;
    reader_.data = &file_;
    demux_ = mpc_demux_init(&reader_);
    if (!demux_) return;
    mpc_demux_get_info(demux_, &info_);
    if (info_.channels < 1 || info_.channels > 2 || info_.sample_freq == 0) {
        info_.channels = 0;
        return;
    }
    length_ = std::max<int64_t>(0, mpc_streaminfo_get_length_samples(&info_));
}

FileReaderMPC::~FileReaderMPC() {
    Lock lock(lock_);
    if (demux_) mpc_demux_exit(demux_);
}

AudioBuffer FileReaderMPC::get_data(int32_t n) {
    Lock lock(lock_);
    if (info_.channels == 0) return AudioBuffer::empty();
    if (held_.length() == 0) {
        MPC_SAMPLE_FORMAT samples[MPC_DECODER_BUFFER_LENGTH];
        mpc_frame_info frame{};
        frame.buffer = samples;
        // A frame may carry no samples (the decoder's start-up); take the
        // next one then.
        for (int tries = 0; tries < 8; ++tries) {
            if (mpc_demux_decode(demux_, &frame) != MPC_STATUS_OK || frame.bits == -1) return AudioBuffer::empty();
            if (frame.samples > 0) break;
        }
        const int32_t m = int32_t(std::min<mpc_uint32_t>(frame.samples, MPC_FRAME_LENGTH));
        if (m == 0) return AudioBuffer::empty();
        const int32_t count = m * int32_t(info_.channels);
        SharedBuffer pcm(count * 2);
        int16_t* out = reinterpret_cast<int16_t*>(pcm.writable_data());
        for (int32_t i = 0; i < count; ++i) out[i] = to_int16(samples[i]);
        held_ = AudioBuffer(pcm, AudioFormat{int32_t(info_.channels), 16, int32_t(info_.sample_freq)});
        position_ += m;
    }
    const int64_t wanted = int64_t(std::max(n, 0)) * frame_bytes(held_.format);
    const int32_t m = int32_t(std::min<int64_t>(wanted, held_.length()));
    const AudioBuffer out = held_.slice(0, m);
    held_ = held_.slice(m, held_.length() - m);
    return out;
}

bool FileReaderMPC::is_valid() {
    Lock lock(lock_);
    return info_.channels != 0;
}

bool FileReaderMPC::at_end() {
    Lock lock(lock_);
    return info_.channels == 0 || position_ >= length_;
}

int32_t FileReaderMPC::bit_rate() {
    return saturate_int32(info_.average_bitrate);
}

int32_t FileReaderMPC::time_to_position(double seconds) {
    return saturate_int32(info_.sample_freq * seconds);
}

double FileReaderMPC::position_to_time(int32_t frames) {
    return info_.sample_freq == 0 ? 0.0 : double(frames) / info_.sample_freq;
}

int32_t FileReaderMPC::size() {
    Lock lock(lock_);
    return int32_t(std::min<int64_t>(length_, INT_MAX));
}

int32_t FileReaderMPC::position() {
    Lock lock(lock_);
    return int32_t(std::min<int64_t>(position_, INT_MAX));
}

void FileReaderMPC::seek(int32_t frames) {
    Lock lock(lock_);
    if (info_.channels == 0) return;
    position_ = std::clamp<int64_t>(frames, 0, length_);
    mpc_demux_seek_sample(demux_, mpc_uint64_t(position_));
}

bool FileReaderMPC::skip_by_decoding(int32_t frames) {
    Lock lock(lock_);
    if (info_.channels == 0) return false;
    return decode_frames_to_sink(*this, frames);
}

std::unique_ptr<AudioFileReader> open_mpc_reader(const std::u16string& path) {
    return std::make_unique<CodecFileReader>(kCodecMPC, std::make_unique<FileReaderMPC>(path), title_from_path(path));
}

}  // namespace audio
