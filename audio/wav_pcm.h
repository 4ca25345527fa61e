// PCM WAV files: the writer at the end of a "PCM" recording chain and the
// reader at the head of a PCM playback chain.
#pragma once

#include "audio/chain.h"
#include "audio/codec_interfaces.h"
#include "audio/wav_header.h"

#include <memory>
#include <string>

namespace audio {

class FileWriterWAV : public Filter, public WriterStatus, public WriterInfo {
public:
    // A new file is created at the first buffer. An append opens the file,
    // reads its header and continues after its audio.
    FileWriterWAV(const std::u16string& path, bool append);
    // Completes the header.
    ~FileWriterWAV() override;

    AudioBuffer transform(const AudioBuffer& buffer) override;
    // False for a buffer without a PCM format; no file is made for it.
    virtual bool set_format(const AudioBuffer& first);
    virtual bool write_buffer(const AudioBuffer& buffer);

    bool is_valid() override;
    int32_t data_size() override;
    int32_t bit_rate() override;

private:
    void open_for_append();

    WaveHeaderPCM header_;
    std::u16string path_;
    std::unique_ptr<FileStream> file_;
    bool ok_ = false;
    int32_t frames_ = 0;
    SizeRefreshSchedule refresh_;
};

// The reading side shared by the WAV readers: the file, the ok flag, the lock
// that guards every operation, and the header.
class FileReaderWaveBase : public AudioSourceInfo {
public:
    explicit FileReaderWaveBase(const std::u16string& path);
    virtual WaveHeader& header() = 0;

protected:
    FileStream file_;
    bool ok_ = false;
    CriticalSection lock_;
};

class FileReaderWAV : public Producer, public FileReaderWaveBase {
public:
    explicit FileReaderWAV(const std::u16string& path);

    AudioBuffer get_data(int32_t n) override;

    bool is_valid() override;
    bool at_end() override;
    int32_t channels() override;
    int32_t bits() override;
    int32_t sample_rate() override;
    int32_t bit_rate() override;
    int32_t time_to_position(double seconds) override;
    double position_to_time(int32_t position) override;
    // The header's data size, unless it is 0 (recording cut off) or more
    // than the file holds: then the audio up to the end of the file.
    int32_t size() override;
    int32_t position() override;
    void seek(int32_t position) override;
    bool skip_by_decoding(int32_t distance) override;
    WaveHeader& header() override { return header_; }

private:
    WaveHeaderPCM header_;
};

// The audio a data chunk really holds: the stated size, unless that is 0
// (never completed) or beyond the end of the file, in which case the bytes up
// to the end of the file, in whole blocks.
uint32_t usable_data_size(const WaveHeader& header, uint64_t file_size);

// An existing file opened to append to, or null. Opening read-write alone
// would create a missing file, and a refused append must leave nothing.
std::unique_ptr<FileStream> open_existing_for_update(const std::u16string& path);

// Rows of the codec registry.
std::unique_ptr<AudioFileWriter> create_pcm_writer(const std::u16string& path, int32_t bit_rate, bool append);
std::unique_ptr<AudioFileReader> open_pcm_reader(const std::u16string& path);

}  // namespace audio
