#include "audio/mp3_decoder.h"

#include "audio/mp3_reader.h"

#include <new>

namespace audio {

MadDecoder::MadDecoder() {
    mad_stream_init(&stream_);
    mad_frame_init(&frame_);
    mad_synth_init(&synth_);
}

MadDecoder::~MadDecoder() {
    mad_synth_finish(&synth_);
    mad_frame_finish(&frame_);
    mad_stream_finish(&stream_);
}

std::unique_ptr<MadDecoder> MadDecoder::create() {
    return std::unique_ptr<MadDecoder>(new (std::nothrow) MadDecoder);
}

int MadDecoder::decode(const uint8_t* input, int32_t length, uint8_t* output, int32_t capacity, int32_t& written,
                       int32_t& consumed) {
    written = 0;
    consumed = 0;
    mad_stream_buffer(&stream_, input, unsigned(length));
    if (mad_frame_decode(&frame_, &stream_) == -1) {
        if (stream_.error == MAD_ERROR_BUFLEN) return need_input;
        return MAD_RECOVERABLE(stream_.error) ? recoverable : failed;
    }
    frame_.options &= ~MAD_OPTION_HALFSAMPLERATE;
    mad_synth_frame(&synth_, &frame_);
    const int32_t n = synth_.pcm.length;
    const int32_t channels = synth_.pcm.channels;
    if (capacity < n * channels * 2) return no_room;
    convert(synth_.pcm.samples[0], synth_.pcm.samples[1], n, channels, output);
    written = n * channels * 2;
    consumed = int32_t(stream_.next_frame - input);
    return ok;
}

void MadDecoder::convert(const mad_fixed_t* left, const mad_fixed_t* right, int32_t n, int32_t channels, uint8_t* out) {
    const mad_fixed_t* source[2] = {left, right};
    int64_t error[2] = {0, 0};
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t c = 0; c < channels; ++c) {
            // 64 bits: a sample near the top of libmad's range plus the
            // carried error would overflow 32.
            int64_t s = int64_t(source[c][i]) + error[c];
            if (s >= MAD_F_ONE)
                s = MAD_F_ONE - 1;
            else if (s < -MAD_F_ONE)
                s = -MAD_F_ONE;
            const int64_t q = s & ~int64_t(0x1FFF);
            error[c] = s - q;
            const int32_t v = int32_t(q >> 13);
            *out++ = uint8_t(v);
            *out++ = uint8_t(uint32_t(v) >> 8);
        }
    }
}

DecoderMP3::DecoderMP3() : mad_(MadDecoder::create()) {}

void DecoderMP3::reset() {
    Lock lock(LockedConsumer::lock());
    PullDecoder::reset();
    mad_.reset();
    mad_ = MadDecoder::create();
}

AudioBuffer DecoderMP3::decode(const AudioBuffer& frame) {
    MpegHeader h;
    if (!mad_ || frame.length() < 4 || !parse_mpeg_header(frame.bytes(), h)) return AudioBuffer::empty();
    switch (h.sample_rate) {
    case 8000:
    case 11025:
    case 12000:
    case 16000:
    case 22050:
    case 24000:
    case 32000:
    case 44100:
    case 48000:
        break;
    default:
        return AudioBuffer::empty();
    }
    const int32_t capacity = h.samples * h.channels * 2;
    SharedBuffer out(capacity);
    int32_t written = 0, consumed = 0;
    if (mad_->decode(frame.bytes(), frame.length(), out.writable_data(), capacity, written, consumed) != MadDecoder::ok)
        return AudioBuffer::empty();
    return AudioBuffer(SharedBuffer::slice(out, 0, written), AudioFormat{h.channels, 16, h.sample_rate});
}

}  // namespace audio
