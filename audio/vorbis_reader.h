// Ogg Vorbis files, decoded by Tremor (the integer Vorbis decoder) through
// its vorbisfile interface, reading the file through callbacks. The reader
// is its own decoder: it hands out 16-bit PCM. Positions are sample frames.
#pragma once

#include "audio/chain.h"
#include "audio/codec_interfaces.h"
#include "foundation/file_stream.h"

#include <tremor/ivorbisfile.h>

#include <memory>
#include <string>

namespace audio {

class FileReaderVorbis : public Producer, public AudioSourceInfo {
public:
    explicit FileReaderVorbis(const std::u16string& path);
    ~FileReaderVorbis() override;

    // At most min(n, 8192) frames: what one decoding step gives.
    AudioBuffer get_data(int32_t n) override;

    bool is_valid() override;
    bool at_end() override;
    int32_t channels() override;
    int32_t bits() override { return 16; }
    int32_t sample_rate() override;
    int32_t bit_rate() override { return bit_rate_; }
    int32_t time_to_position(double seconds) override;
    double position_to_time(int32_t frames) override;
    int32_t size() override;
    int32_t position() override;
    // Clamped to 0 .. size.
    void seek(int32_t frames) override;
    bool skip_by_decoding(int32_t frames) override;

    static constexpr int32_t kMaxFramesPerPull = 8192;

private:
    FileStream file_;
    OggVorbis_File vf_{};
    vorbis_info* info_ = nullptr;  // null: not an Ogg Vorbis file
    int32_t bit_rate_ = 0;
    CriticalSection lock_;
};

// Row of the codec registry.
std::unique_ptr<AudioFileReader> open_vorbis_reader(const std::u16string& path);

}  // namespace audio
