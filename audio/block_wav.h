// WAV files of whole blocks of a fixed size after a header with a "fact"
// sample count: the shape MS ADPCM and GSM 6.10 share. The header kind and
// the file writer and reader bases; each codec adds its own "fmt " fields
// and block format.
#pragma once

#include "audio/chain.h"
#include "audio/codec_interfaces.h"
#include "audio/wav_header.h"
#include "audio/wav_pcm.h"

#include <memory>
#include <string>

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

}  // namespace audio
