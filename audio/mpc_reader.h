// Musepack files (stream versions 7 and 8), decoded by libmpcdec through its
// demuxer, reading the file through callbacks. The reader is its own
// decoder: it hands out 16-bit PCM. Positions are sample frames.
#pragma once

#include "audio/chain.h"
#include "audio/codec_interfaces.h"
#include "foundation/file_stream.h"

#include <mpc/mpcdec.h>

#include <memory>
#include <string>

namespace audio {

class FileReaderMPC : public Producer, public AudioSourceInfo {
public:
    explicit FileReaderMPC(const std::u16string& path);
    ~FileReaderMPC() override;

    // Decodes one frame when nothing is held, then hands out up to n frames
    // of what is held.
    AudioBuffer get_data(int32_t n) override;

    bool is_valid() override;
    bool at_end() override;
    int32_t channels() override { return int32_t(info_.channels); }
    int32_t bits() override { return 16; }
    int32_t sample_rate() override { return int32_t(info_.sample_freq); }
    int32_t bit_rate() override;
    int32_t time_to_position(double seconds) override;
    double position_to_time(int32_t frames) override;
    int32_t size() override;
    int32_t position() override;
    // Clamped to 0 .. size. What is still held of the frame decoded before
    // is handed out first.
    void seek(int32_t frames) override;
    bool skip_by_decoding(int32_t frames) override;

    // The library's float samples (1.0 full scale) to 16 bits, rounded and
    // clamped.
    static int16_t to_int16(MPC_SAMPLE_FORMAT sample);

private:
    FileStream file_;
    mpc_reader reader_{};
    mpc_demux* demux_ = nullptr;
    mpc_streaminfo info_{};
    int64_t length_ = 0;
    int64_t position_ = 0;
    AudioBuffer held_;
    CriticalSection lock_;
};

// Row of the codec registry.
std::unique_ptr<AudioFileReader> open_mpc_reader(const std::u16string& path);

}  // namespace audio
