// Writers by codec name, readers by probing. Each codec is one row of a
// table, made by its own files; adding a codec is adding a row. No caller
// outside a codec's own files names its classes.
#pragma once

#include "audio/codec_interfaces.h"

#include <memory>
#include <string>
#include <utility>

namespace audio {

// A new writer for the codec name, or null for a name no writer has.
// Channels, bits and rate are not used: every writer takes its format from
// the first buffer it receives. The bit rate matters only for "mp3".
std::unique_ptr<AudioFileWriter> create_writer(const std::u16string& path, const std::u16string& codec,
                                               int32_t channels, int32_t bits, int32_t sample_rate, int32_t bit_rate,
                                               bool append);
// The first reader that accepts the file, or null.
std::unique_ptr<AudioFileReader> open_reader(const std::u16string& path);

// The text after the last '\' or '/', the whole path when it has neither.
std::u16string title_from_path(const std::u16string& path);

// --- building blocks for the codec rows ------------------------------------

// Writer facade over a file writer that takes PCM itself (the "PCM" row).
template <class FileWriter>
class AudioFileWriterDirect : public AudioFileWriter {
public:
    AudioFileWriterDirect(std::u16string codec, std::unique_ptr<FileWriter> writer)
        : codec_(std::move(codec)), writer_(std::move(writer)) {}
    WriterInfo* info() override { return writer_.get(); }
    Consumer* consumer() override { return writer_.get(); }
    WriterStatus* status() override { return writer_.get(); }
    std::u16string codec_name() override { return codec_; }
    bool accept_source(const std::u16string& source_codec, Producer* producer) override {
        if (source_codec != codec_) return false;
        connect(producer, writer_.get());
        return true;
    }

private:
    std::u16string codec_;
    std::unique_ptr<FileWriter> writer_;
};

// Writer facade over an encoder (Consumer + Producer + WriterInfo) linked to
// its file writer (Consumer + WriterStatus). The encoder goes first, still
// linked, so its last frames reach the file; then the file writer completes
// the file.
template <class FileWriter, class Encoder>
class AudioFileWriterEncoded : public AudioFileWriter {
public:
    AudioFileWriterEncoded(std::u16string codec, std::unique_ptr<FileWriter> writer, std::unique_ptr<Encoder> encoder)
        : writer_(std::move(writer)), encoder_(std::move(encoder)), codec_(std::move(codec)) {
        connect(static_cast<Producer*>(encoder_.get()), static_cast<Consumer*>(writer_.get()));
    }
    ~AudioFileWriterEncoded() override {
        encoder_.reset();
        writer_.reset();
    }
    WriterInfo* info() override { return encoder_.get(); }
    Consumer* consumer() override { return encoder_.get(); }
    WriterStatus* status() override { return writer_.get(); }
    std::u16string codec_name() override { return codec_; }
    bool accept_source(const std::u16string& source_codec, Producer* producer) override {
        if (source_codec != codec_) return false;
        connect(producer, static_cast<Consumer*>(writer_.get()));
        return true;
    }

private:
    std::unique_ptr<FileWriter> writer_;
    std::unique_ptr<Encoder> encoder_;
    std::u16string codec_;
};

// Reader facade: the reader (a Producer with AudioSourceInfo) and, for
// encoded data, the decoder whose push end is linked to the reader.
class CodecFileReader : public AudioFileReader {
public:
    template <class Reader>
    CodecFileReader(std::u16string codec, std::unique_ptr<Reader> reader, std::u16string title,
                    std::unique_ptr<PullDecoder> decoder = nullptr)
        : codec_(std::move(codec)),
          info_(reader.get()),
          reader_(std::move(reader)),
          title_(std::move(title)),
          decoder_(std::move(decoder)) {
        if (decoder_) connect(reader_.get(), static_cast<Consumer*>(decoder_.get()));
    }
    ~CodecFileReader() override;

    Producer* producer() override;
    AudioSourceInfo* info() override { return info_; }
    std::u16string codec_name() override { return codec_; }
    std::u16string title() override { return title_; }
    bool accept_writer(AudioFileWriter& writer) override;
    void prepare_seek() override;

private:
    std::u16string codec_;
    AudioSourceInfo* info_;
    std::unique_ptr<Producer> reader_;
    std::u16string title_;
    std::unique_ptr<PullDecoder> decoder_;
};

// One row of each table.
struct WriterCodec {
    const char16_t* name;
    std::unique_ptr<AudioFileWriter> (*create)(const std::u16string& path, int32_t bit_rate, bool append);
};
struct ReaderCodec {
    const char16_t* name;
    // Builds the candidate; the registry keeps it when its info is valid.
    std::unique_ptr<AudioFileReader> (*create)(const std::u16string& path);
};

}  // namespace audio
