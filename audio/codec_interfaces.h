// What the rest of the system sees of a file writer or reader: the facades
// returned by create_writer and open_reader, and the small interfaces behind
// them. No caller outside the codec registry names a codec class.
#pragma once

#include "audio/chain.h"

#include <cstdint>
#include <memory>
#include <string>

namespace audio {

// Codec names, compared case-sensitively and in full.
inline constexpr char16_t kCodecPCM[] = u"PCM";
inline constexpr char16_t kCodecADPCM[] = u"ADPCM";
inline constexpr char16_t kCodecGSM[] = u"GSM";
inline constexpr char16_t kCodecMP3[] = u"mp3";
inline constexpr char16_t kCodecVorbis[] = u"Vorbis";
inline constexpr char16_t kCodecMPC[] = u"MPC";

class WriterStatus {
public:
    virtual ~WriterStatus() = default;
    // The file is open and every write so far was complete.
    virtual bool is_valid() = 0;
    // Bytes of audio data in the file so far (old data of an append included).
    virtual int32_t data_size() = 0;
};

class WriterInfo {
public:
    virtual ~WriterInfo() = default;
    virtual int32_t bit_rate() = 0;  // bits per second
};

// The information and seeking interface of every file reader. Positions are
// in the reader's own unit (data bytes for PCM and MP3, blocks for MS ADPCM
// and GSM); callers use only positions the same reader gave them, or
// fractions of its size.
class AudioSourceInfo {
public:
    virtual ~AudioSourceInfo() = default;
    virtual bool is_valid() = 0;
    virtual bool at_end() = 0;
    virtual int32_t channels() = 0;
    virtual int32_t bits() = 0;  // of the data the reader's producer delivers
    virtual int32_t sample_rate() = 0;
    virtual int32_t bit_rate() = 0;
    virtual int32_t time_to_position(double seconds) = 0;
    virtual double position_to_time(int32_t position) = 0;
    double duration() { return position_to_time(size()); }
    double current_time() { return position_to_time(position()); }
    void seek_time(double seconds) { seek(time_to_position(seconds)); }
    virtual int32_t size() = 0;
    virtual int32_t position() = 0;
    virtual void seek(int32_t position) = 0;
    // Reach a time (or skip a distance) by reading and pushing the data to
    // the reader's sink. Never use them in a playback chain: the player
    // refuses pushes. A reader whose positions are linear in time goes the
    // distance of the time; one whose are not (MP3's bytes) overrides it.
    virtual bool seek_by_decoding(double seconds) { return skip_by_decoding(time_to_position(seconds)); }
    virtual bool skip_by_decoding(int32_t distance) = 0;
};

class AudioFileWriter {
public:
    virtual ~AudioFileWriter() = default;
    virtual WriterInfo* info() = 0;
    // Head of the writer's chain; the Document links its queue to it.
    virtual Consumer* consumer() = 0;
    virtual WriterStatus* status() = 0;
    virtual std::u16string codec_name() = 0;
    // The writer of that very codec links the producer straight to its file
    // writer and returns true; any other codec returns false.
    virtual bool accept_source(const std::u16string& source_codec, Producer* producer) = 0;
};

class AudioFileReader {
public:
    virtual ~AudioFileReader() = default;
    // What to link to the player: the decoder when there is one, else the reader.
    virtual Producer* producer() = 0;
    virtual AudioSourceInfo* info() = 0;
    virtual std::u16string codec_name() = 0;
    virtual std::u16string title() = 0;
    virtual bool accept_writer(AudioFileWriter& writer) = 0;
    // Before each seek: decoders drop what they still hold of the old place.
    virtual void prepare_seek() = 0;
};

}  // namespace audio
