#include "audio/codec_registry.h"

#include "audio/adpcm_wav.h"
#include "audio/gsm_wav.h"
#include "audio/mp3_reader.h"
#include "audio/mp3_writer.h"
#include "audio/mpc_reader.h"
#include "audio/vorbis_reader.h"
#include "audio/wav_pcm.h"
#include "foundation/path.h"

#include <iterator>

namespace audio {

std::u16string title_from_path(const std::u16string& path) {
    return file_name_part(path);
}

CodecFileReader::~CodecFileReader() {
    if (decoder_) connect(reader_.get(), nullptr);
    decoder_.reset();
    reader_.reset();
}

Producer* CodecFileReader::producer() {
    if (decoder_) return decoder_.get();
    return reader_.get();
}

bool CodecFileReader::accept_writer(AudioFileWriter& writer) {
    return writer.accept_source(codec_, reader_.get());
}

void CodecFileReader::prepare_seek() {
    if (decoder_) decoder_->reset();
}

namespace {

// Tried in this order.
const WriterCodec kWriters[] = {
    {kCodecPCM, create_pcm_writer},
    {kCodecMP3, create_mp3_writer},
    {kCodecADPCM, create_adpcm_writer},
    {kCodecGSM, create_gsm_writer},
};

// Probed in this order; the MP3 reader, whose check is the weakest, last.
const ReaderCodec kReaders[] = {
    {kCodecPCM, open_pcm_reader},       {kCodecADPCM, open_adpcm_reader}, {kCodecGSM, open_gsm_reader},
    {kCodecVorbis, open_vorbis_reader}, {kCodecMPC, open_mpc_reader},     {kCodecMP3, open_mp3_reader},
};

}  // namespace

std::unique_ptr<AudioFileWriter> create_writer(const std::u16string& path, const std::u16string& codec, int32_t,
                                               int32_t, int32_t, int32_t bit_rate, bool append) {
    for (const WriterCodec& row : kWriters)
        if (codec == row.name) return row.create(path, bit_rate, append);
    return nullptr;
}

std::unique_ptr<AudioFileReader> open_reader(const std::u16string& path) {
    for (const ReaderCodec& row : kReaders) {
        std::unique_ptr<AudioFileReader> candidate = row.create(path);
        if (candidate && candidate->info()->is_valid()) return candidate;
    }
    return nullptr;
}

}  // namespace audio
