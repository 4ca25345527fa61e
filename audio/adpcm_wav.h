// MS ADPCM WAV files: the header kind, the encoder and decoder chain
// elements, and the file writer and reader. The block-file writer and reader
// bases here are shared with GSM 6.10, whose files have the same shape:
// whole blocks of a fixed size after a header with a "fact" sample count.
#pragma once

#include "audio/adpcm_block_encoder.h"
#include "audio/adpcm_codec.h"
#include "audio/codec_interfaces.h"
#include "audio/wav_header.h"
#include "audio/wav_pcm.h"

#include <memory>
#include <string>
#include <vector>

namespace audio {

// A header kind whose data is whole blocks with a "fact" sample count.
class WaveHeaderBlocks : public WaveHeader {
public:
    // Also brings the fact count up to date where it is in the file.
    bool update_sizes_in_place(FileStream& stream) override;

    uint16_t samples_per_block = 1;
    uint32_t fact_samples = 0;
    // File position of the fact count, 0 until a header was read.
    uint32_t fact_offset = 0;

protected:
    // Skips what a longer "fmt " body holds after the fields already read,
    // then finds "fact" and reads its count.
    bool read_fact(FileStream& stream, uint32_t fmt_bytes_read);
    bool write_fact(FileStream& stream);
};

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

// --- files of whole blocks (MS ADPCM and GSM 6.10) ----------------------------

class BlockWavWriter : public LockedConsumer, public Producer, public WriterStatus {
public:
    // Completes the header: whole at 0 for our own layout, sizes in place
    // for any other.
    ~BlockWavWriter() override;

    void on_data(const AudioBuffer& buffer) override;
    AudioBuffer get_data(int32_t) override { return AudioBuffer::empty(); }
    AudioBuffer transform(const AudioBuffer& buffer);
    virtual bool set_format(const AudioBuffer& first) = 0;
    virtual bool write_blocks(const AudioBuffer& blocks);

    bool is_valid() override;
    int32_t data_size() override;
    // The header as read or made; for the registry to match an appending
    // encoder to the file.
    const WaveHeaderBlocks& header() const { return *header_; }

protected:
    BlockWavWriter(const std::u16string& path, bool append, std::unique_ptr<WaveHeaderBlocks> header);
    // Blocks that do not belong to this file are skipped.
    virtual bool accepts(const AudioBuffer& blocks) = 0;

    std::unique_ptr<WaveHeaderBlocks> header_;

private:
    void open_for_append();

    std::u16string path_;
    std::unique_ptr<FileStream> file_;
    bool ok_ = false;
    int32_t blocks_ = 0;
    SizeRefreshSchedule refresh_;
};

class BlockWavReader : public Producer, public FileReaderWaveBase {
public:
    // n blocks at most.
    AudioBuffer get_data(int32_t n) override;

    bool is_valid() override;
    bool at_end() override;
    int32_t channels() override;
    int32_t bits() override { return 16; }
    int32_t sample_rate() override;
    int32_t bit_rate() override;
    int32_t time_to_position(double seconds) override;
    double position_to_time(int32_t blocks) override;
    // Blocks the fact count covers (a partly used last block included), but
    // never more than the whole blocks the file holds; a file whose header
    // was never completed (fact 0) plays the whole blocks it holds.
    int32_t size() override;
    int32_t position() override;
    // Clamped to 0 .. size.
    void seek(int32_t block) override;
    bool seek_by_decoding(double seconds) override;
    bool skip_by_decoding(int32_t blocks) override;
    WaveHeader& header() override { return *header_; }

protected:
    BlockWavReader(const std::u16string& path, std::unique_ptr<WaveHeaderBlocks> header, int32_t skip_step);
    // The format the handed-out blocks carry.
    virtual AudioFormat block_format() = 0;

    std::unique_ptr<WaveHeaderBlocks> header_;

private:
    int32_t block_ = 0;
    int32_t skip_step_;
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
