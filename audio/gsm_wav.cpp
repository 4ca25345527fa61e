#include "audio/gsm_wav.h"

#include "audio/codec_registry.h"

#include <gsm/gsm.h>

#include <cstring>

namespace audio {

WaveHeaderGSM::WaveHeaderGSM() {
    format_tag = kTagGSM;
    channels = 1;
    sample_rate = 8000;
    avg_bytes_per_sec = 1625;
    block_align = kGsmBlockBytes;
    bits = 0;
    samples_per_block = kGsmBlockSamples;
    fmt_size = 20;
    data_offset = 60;
}

bool WaveHeaderGSM::read_ext(FileStream& s) {
    uint16_t ext_size, spb;
    if (!read_u16(s, ext_size) || !read_u16(s, spb)) return false;
    samples_per_block = spb;
    if (!read_fact(s, 20)) return false;
    return format_tag == kTagGSM && channels == 1 && sample_rate == 8000 && samples_per_block == kGsmBlockSamples &&
           block_align == kGsmBlockBytes;
}

bool WaveHeaderGSM::write_ext(FileStream& s) {
    return write_u16(s, 2) && write_u16(s, samples_per_block) && write_fact(s);
}

GsmCodecState::GsmCodecState() : state_(gsm_create()) {
    if (state_) {
        int one = 1;
        gsm_option(state_, GSM_OPT_WAV49, &one);
    }
}

GsmCodecState::~GsmCodecState() {
    if (state_) gsm_destroy(state_);
}

AudioBuffer EncoderGSM::prepare(const AudioBuffer& first) {
    const AudioFormat f = first.format;
    if (f.bits != 16 || f.channels != 1 || f.rate != 8000 || !gsm_.get()) return AudioBuffer::empty();
    return AudioBuffer(SharedBuffer(kGsmBlockSamples * 2), f);
}

AudioBuffer EncoderGSM::encode(const AudioBuffer& block) {
    gsm_signal samples[kGsmBlockSamples];
    std::memcpy(samples, block.bytes(), sizeof samples);
    SharedBuffer out(kGsmBlockBytes);
    out.fill(0);
    // In the WAV49 layout the first call fills 32 1/2 bytes and the second
    // the rest, so the calls must stay paired and in order.
    gsm_encode(gsm_.get(), samples, out.writable_data());
    gsm_encode(gsm_.get(), samples + 160, out.writable_data() + 32);
    return AudioBuffer(out, AudioFormat{}, kGsmBlockBytes);
}

AudioBuffer DecoderGSM::decode(const AudioBuffer& blocks) {
    const int32_t k = blocks.length() / kGsmBlockBytes;
    if (k == 0 || !gsm_.get()) return AudioBuffer::empty();
    SharedBuffer out(k * kGsmBlockSamples * 2);
    out.fill(0);
    gsm_signal* samples = reinterpret_cast<gsm_signal*>(out.writable_data());
    // libgsm reads its input through non-const pointers; hand it a copy.
    gsm_byte frame[kGsmBlockBytes];
    for (int32_t i = 0; i < k; ++i) {
        std::memcpy(frame, blocks.bytes() + i * kGsmBlockBytes, sizeof frame);
        gsm_decode(gsm_.get(), frame, samples + i * kGsmBlockSamples);
        gsm_decode(gsm_.get(), frame + 33, samples + i * kGsmBlockSamples + 160);
    }
    return AudioBuffer(out, AudioFormat{1, 16, 8000});
}

FileWriterGSM::FileWriterGSM(const std::u16string& path, bool append)
    : BlockWavWriter(path, append, std::make_unique<WaveHeaderGSM>()) {}

FileReaderGSM::FileReaderGSM(const std::u16string& path)
    : BlockWavReader(path, std::make_unique<WaveHeaderGSM>(), 10) {}

std::unique_ptr<AudioFileWriter> create_gsm_writer(const std::u16string& path, int32_t, bool append) {
    return std::make_unique<AudioFileWriterEncoded<FileWriterGSM, EncoderGSM>>(
        kCodecGSM, std::make_unique<FileWriterGSM>(path, append), std::make_unique<EncoderGSM>());
}

std::unique_ptr<AudioFileReader> open_gsm_reader(const std::u16string& path) {
    return std::make_unique<CodecFileReader>(kCodecGSM, std::make_unique<FileReaderGSM>(path), title_from_path(path),
                                             std::make_unique<DecoderGSM>());
}

}  // namespace audio
