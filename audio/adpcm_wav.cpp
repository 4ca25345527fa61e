#include "audio/adpcm_wav.h"

#include "audio/codec_registry.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace audio {

// --- header -----------------------------------------------------------------

WaveHeaderADPCM::WaveHeaderADPCM() {
    format_tag = kTagADPCM;
    bits = 4;
    fmt_size = 50;
    data_offset = 90;
    coefficients.assign(std::begin(kAdpcmCoefficients), std::end(kAdpcmCoefficients));
}

bool WaveHeaderADPCM::read_ext(FileStream& s) {
    uint16_t ext_size, spb, pairs;
    if (!read_u16(s, ext_size) || !read_u16(s, spb) || !read_u16(s, pairs)) return false;
    samples_per_block = spb;
    coefficients.clear();
    if (pairs != 7) return false;
    for (uint16_t i = 0; i < pairs; ++i) {
        uint16_t c1, c2;
        if (!read_u16(s, c1) || !read_u16(s, c2)) return false;
        coefficients.push_back({int16_t(c1), int16_t(c2)});
    }
    if (!read_fact(s, 16 + 6 + 4u * pairs)) return false;
    if (format_tag != kTagADPCM || (channels != 1 && channels != 2) || bits != 4) return false;
    // The decoder lays blocks out by block align alone; a header whose
    // samples per block disagree with that (or that has no room for the
    // channel headers, or no rate) would be played at the wrong length.
    const int32_t expected = adpcm_samples_per_block(block_align, channels, bits);
    if (!plausible_rate(sample_rate) || block_align > kMaxBlockAlignPerChannel * channels) return false;
    return expected > 0 && samples_per_block == expected;
}

bool WaveHeaderADPCM::write_ext(FileStream& s) {
    if (!write_u16(s, uint16_t(4 * (coefficients.size() + 1))) || !write_u16(s, samples_per_block) ||
        !write_u16(s, uint16_t(coefficients.size())))
        return false;
    for (const AdpcmCoefficients& c : coefficients)
        if (!write_u16(s, uint16_t(c.c1)) || !write_u16(s, uint16_t(c.c2))) return false;
    return write_fact(s);
}

// --- encoder and decoder -----------------------------------------------------

EncoderADPCM::EncoderADPCM(int32_t block_align) : fixed_align_(block_align) {}

AudioBuffer EncoderADPCM::prepare(const AudioBuffer& first) {
    const AudioFormat f = first.format;
    if (f.bits != 16 || (f.channels != 1 && f.channels != 2) || f.rate <= 0) return AudioBuffer::empty();
    const int32_t align = fixed_align_ > 0 ? fixed_align_ : adpcm_block_align(f.rate, f.channels);
    const int32_t spb = adpcm_samples_per_block(align, f.channels);
    if (spb <= 0) return AudioBuffer::empty();
    block_align_ = align;
    samples_per_block_ = spb;
    bit_rate_ = int32_t(8 * (int64_t(f.rate) * align / spb));
    scratch_.assign(size_t(align), 0);
    return AudioBuffer(SharedBuffer(spb * f.channels * 2), f);
}

AudioBuffer EncoderADPCM::encode(const AudioBuffer& block) {
    const int32_t ch = block.format.channels;
    std::vector<int16_t> samples(size_t(samples_per_block_ * ch));
    std::memcpy(samples.data(), block.bytes(), samples.size() * 2);
    SharedBuffer out(block_align_);
    out.fill(0);
    int32_t best = 100000;
    for (int32_t predictor = 0; predictor < 7; ++predictor) {
        std::fill(scratch_.begin(), scratch_.end(), 0);
        int32_t error = 0;
        adpcm_encode_block(predictor, samples.data(), ch, samples_per_block_, scratch_.data(), error);
        if (error < best) {
            best = error;
            std::memcpy(out.writable_data(), scratch_.data(), scratch_.size());
        }
    }
    if (best >= 100000) return AudioBuffer::empty();
    return AudioBuffer(out, AudioFormat{ch, 4, block.format.rate}, block_align_);
}

int32_t EncoderADPCM::bit_rate() {
    Lock lock(Consumer::lock());
    return bit_rate_;
}

AudioBuffer DecoderADPCM::decode(const AudioBuffer& blocks) {
    const AudioFormat f = blocks.format;
    const int32_t spb = adpcm_samples_per_block(blocks.block_size, f.channels, f.bits);
    if (spb <= 0) return AudioBuffer::empty();
    const int32_t k = blocks.length() / blocks.block_size;
    const int64_t bytes = int64_t(k) * spb * f.channels * 2;
    if (k == 0 || bytes > INT_MAX) return AudioBuffer::empty();
    SharedBuffer out{int32_t(bytes)};
    out.fill(0);
    int16_t* samples = reinterpret_cast<int16_t*>(out.writable_data());
    for (int32_t i = 0; i < k; ++i)
        adpcm_decode_block(blocks.bytes() + int64_t(i) * blocks.block_size, blocks.block_size,
                           samples + int64_t(i) * spb * f.channels, f.channels, spb);
    return AudioBuffer(out, AudioFormat{f.channels, 16, f.rate});
}

// --- MS ADPCM files -------------------------------------------------------------

FileWriterADPCM::FileWriterADPCM(const std::u16string& path, bool append)
    : BlockWavWriter(path, append, std::make_unique<WaveHeaderADPCM>()) {}

bool FileWriterADPCM::set_format(const AudioBuffer& first) {
    const int32_t ch = first.format.channels;
    const int32_t spb = adpcm_samples_per_block(first.block_size, ch, first.format.bits);
    if (spb <= 0 || first.format.rate <= 0) return false;
    header_->block_align = uint16_t(first.block_size);
    header_->channels = ch;
    header_->sample_rate = uint32_t(first.format.rate);
    header_->samples_per_block = uint16_t(spb);
    header_->avg_bytes_per_sec = uint32_t(int64_t(first.format.rate) * first.block_size / spb);
    return true;
}

bool FileWriterADPCM::accepts(const AudioBuffer& b) {
    const AudioFormat mine{header_->channels, header_->bits, int32_t(header_->sample_rate)};
    return audio_format_equal(b.format, mine) && b.block_size == header_->block_align;
}

FileReaderADPCM::FileReaderADPCM(const std::u16string& path)
    : BlockWavReader(path, std::make_unique<WaveHeaderADPCM>(), 5) {}

AudioFormat FileReaderADPCM::block_format() {
    return AudioFormat{header_->channels, header_->bits, int32_t(header_->sample_rate)};
}

std::unique_ptr<AudioFileWriter> create_adpcm_writer(const std::u16string& path, int32_t, bool append) {
    auto writer = std::make_unique<FileWriterADPCM>(path, append);
    // An existing file keeps its block size, whatever rate rule made it.
    const int32_t align = append && writer->is_valid() ? writer->header().block_align : 0;
    return std::make_unique<AudioFileWriterEncoded<FileWriterADPCM, EncoderADPCM>>(
        kCodecADPCM, std::move(writer), std::make_unique<EncoderADPCM>(align));
}

std::unique_ptr<AudioFileReader> open_adpcm_reader(const std::u16string& path) {
    return std::make_unique<CodecFileReader>(kCodecADPCM, std::make_unique<FileReaderADPCM>(path),
                                             title_from_path(path), std::make_unique<DecoderADPCM>());
}

}  // namespace audio
