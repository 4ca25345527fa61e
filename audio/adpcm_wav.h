// MS ADPCM WAV files: the header kind, the encoder and decoder chain
// elements, and the file writer and reader.
#pragma once

#include "audio/adpcm_codec.h"
#include "audio/block_encoder.h"
#include "audio/block_wav.h"
#include "audio/codec_interfaces.h"

#include <memory>
#include <string>
#include <vector>

namespace audio {

class WaveHeaderADPCM : public WaveHeaderBlocks {
public:
    // Four times the largest block a rate calls for: larger blocks are a
    // crafted header, not a file.
    static constexpr int32_t kMaxBlockAlignPerChannel = 8192;

    // A new file's header: tag 2, 4 bits, the seven standard pairs.
    WaveHeaderADPCM();
    bool read_ext(FileStream& stream) override;
    bool write_ext(FileStream& stream) override;
    uint32_t written_data_offset() const override { return 90; }

    std::vector<AdpcmCoefficients> coefficients;

protected:
    uint32_t written_fmt_size() const override { return 50; }
};

class EncoderADPCM : public BlockEncoder, public WriterInfo {
public:
    // block_align 0: by the sample rate (adpcm_block_align). An append passes
    // the file's own, so that its blocks match the ones already there.
    explicit EncoderADPCM(int32_t block_align = 0);
    AudioBuffer prepare(const AudioBuffer& first) override;
    AudioBuffer encode(const AudioBuffer& block) override;
    int32_t bit_rate() override;

private:
    int32_t fixed_align_;
    int32_t block_align_ = 0;
    int32_t samples_per_block_ = 0;
    int32_t bit_rate_ = 0;
    std::vector<uint8_t> scratch_;
};

class DecoderADPCM : public PullDecoder {
public:
    AudioBuffer decode(const AudioBuffer& blocks) override;
    int32_t units_for_frames(int32_t) override { return 1; }
};

class FileWriterADPCM : public BlockWavWriter {
public:
    FileWriterADPCM(const std::u16string& path, bool append);
    bool set_format(const AudioBuffer& first) override;

protected:
    bool accepts(const AudioBuffer& blocks) override;
};

class FileReaderADPCM : public BlockWavReader {
public:
    explicit FileReaderADPCM(const std::u16string& path);

protected:
    AudioFormat block_format() override;
};

// Rows of the codec registry.
std::unique_ptr<AudioFileWriter> create_adpcm_writer(const std::u16string& path, int32_t bit_rate, bool append);
std::unique_ptr<AudioFileReader> open_adpcm_reader(const std::u16string& path);

}  // namespace audio
