// GSM 6.10 WAV files (format tag 49): 8,000 Hz mono in 65-byte blocks of two
// frames (320 samples), coded by libgsm in its WAV49 layout.
#pragma once

#include "audio/block_encoder.h"
#include "audio/block_wav.h"
#include "audio/codec_interfaces.h"

#include <memory>
#include <string>

struct gsm_state;

namespace audio {

inline constexpr int32_t kGsmBlockBytes = 65;
inline constexpr int32_t kGsmBlockSamples = 320;

class WaveHeaderGSM : public WaveHeaderBlocks {
public:
    // A new file's header: tag 49, 8,000 Hz mono, 65-byte blocks.
    WaveHeaderGSM();
    bool read_ext(FileStream& stream) override;
    bool write_ext(FileStream& stream) override;
    uint32_t written_data_offset() const override { return 60; }

protected:
    uint32_t written_fmt_size() const override { return 20; }
};

// One libgsm state in WAV49 mode; blocks must pass through it in order.
class GsmCodecState {
public:
    GsmCodecState();
    ~GsmCodecState();
    GsmCodecState(const GsmCodecState&) = delete;
    GsmCodecState& operator=(const GsmCodecState&) = delete;
    gsm_state* get() const { return state_; }

private:
    gsm_state* state_;
};

class EncoderGSM : public BlockEncoder, public WriterInfo {
public:
    AudioBuffer prepare(const AudioBuffer& first) override;
    AudioBuffer encode(const AudioBuffer& block) override;
    int32_t bit_rate() override { return 13000; }

private:
    GsmCodecState gsm_;
};

class DecoderGSM : public PullDecoder {
public:
    AudioBuffer decode(const AudioBuffer& blocks) override;
    int32_t units_for_frames(int32_t n) override { return (n + 159) / 160; }

private:
    GsmCodecState gsm_;
};

class FileWriterGSM : public BlockWavWriter {
public:
    FileWriterGSM(const std::u16string& path, bool append);
    bool set_format(const AudioBuffer&) override { return true; }

protected:
    bool accepts(const AudioBuffer&) override { return true; }
};

class FileReaderGSM : public BlockWavReader {
public:
    explicit FileReaderGSM(const std::u16string& path);

protected:
    // The decoder needs only the length.
    AudioFormat block_format() override { return AudioFormat{}; }
};

// Rows of the codec registry.
std::unique_ptr<AudioFileWriter> create_gsm_writer(const std::u16string& path, int32_t bit_rate, bool append);
std::unique_ptr<AudioFileReader> open_gsm_reader(const std::u16string& path);

}  // namespace audio
