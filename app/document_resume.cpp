// Resuming a playback that was stopped part-way: playing on from the
// position, or recording on from it.
//
// The resume position is in the reader's own unit (data bytes for PCM and
// MP3, blocks for MS ADPCM and GSM). A cut of the file must land on the
// same audio: after the header for WAV, after an ID3v2 tag for MP3, and in
// whole blocks. The append writer, finding less data than its header says,
// continues after the audio that is really there and rewrites the sizes.
#include "app/document.h"

#include "audio/codec_interfaces.h"
#include "audio/codec_registry.h"
#include "foundation/file_stream.h"
#include "foundation/log.h"

#include <cstring>
#include <optional>

namespace {

uint32_t le32(const uint8_t* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

struct WaveData {
    uint32_t offset = 0;
    uint32_t block_align = 0;
};

// The data chunk's offset and the block size of a RIFF/WAVE file.
std::optional<WaveData> wave_data(FileStream& file) {
    uint8_t head[12];
    if (!file.seek(0) || file.read(head, 12) != 12 || std::memcmp(head, "RIFF", 4) || std::memcmp(head + 8, "WAVE", 4))
        return std::nullopt;
    WaveData found;
    const uint32_t end = file.size();
    for (uint32_t at = 12; at + 8 <= end;) {
        uint8_t chunk[8];
        if (!file.seek(at) || file.read(chunk, 8) != 8) return std::nullopt;
        const uint32_t size = le32(chunk + 4);
        if (!std::memcmp(chunk, "fmt ", 4)) {
            uint8_t fmt[14];
            if (size < 14 || file.read(fmt, 14) != 14) return std::nullopt;
            found.block_align = uint32_t(fmt[12]) | uint32_t(fmt[13]) << 8;
        } else if (!std::memcmp(chunk, "data", 4)) {
            found.offset = at + 8;
            if (found.block_align == 0) return std::nullopt;
            return found;
        }
        const uint64_t next = uint64_t(at) + 8 + size + (size & 1);
        if (next > end) return std::nullopt;
        at = uint32_t(next);
    }
    return std::nullopt;
}

// Bytes of the ID3v2 tag at the start of an MP3 file, 0 when it has none.
uint32_t id3v2_size(FileStream& file) {
    uint8_t h[10];
    if (!file.seek(0) || file.read(h, 10) != 10 || std::memcmp(h, "ID3", 3)) return 0;
    if ((h[6] | h[7] | h[8] | h[9]) & 0x80) return 0;
    const uint32_t size = uint32_t(h[6]) << 21 | uint32_t(h[7]) << 14 | uint32_t(h[8]) << 7 | uint32_t(h[9]);
    return 10 + size + ((h[5] & 0x10) ? 10 : 0);
}

bool has_writer(const std::u16string& codec) {
    return codec == audio::kCodecPCM || codec == audio::kCodecADPCM || codec == audio::kCodecGSM ||
           codec == audio::kCodecMP3;
}

// The file offset at which the audio of the position begins, or nothing
// when the position does not lie in the file's audio.
std::optional<uint32_t> cut_offset(const std::u16string& path, const std::u16string& codec, uint32_t position) {
    FileStream file(path, FileStream::mode_read);
    if (!file.is_open()) return std::nullopt;
    uint64_t offset = 0;
    if (codec == audio::kCodecMP3) {
        offset = uint64_t(id3v2_size(file)) + position;
    } else {
        const auto data = wave_data(file);
        if (!data) return std::nullopt;
        const uint64_t unit = codec == audio::kCodecPCM ? 1 : data->block_align;
        uint64_t bytes = uint64_t(position) * unit;
        bytes -= bytes % data->block_align;
        offset = data->offset + bytes;
    }
    if (offset > file.size()) return std::nullopt;
    return uint32_t(offset);
}

}  // namespace

bool Document::can_resume_record() const {
    if (resume_path.empty()) return false;
    auto probe_reader = audio::open_reader(resume_path);
    return probe_reader && has_writer(probe_reader->codec_name());
}

void Document::resume_play() {
    if (!resume_path.empty()) play(resume_path, int32_t(resume_position));
}

void Document::resume_record() {
    const std::u16string path = resume_path;
    std::u16string codec;
    int32_t bit_rate = 0;
    if (auto probe_reader = audio::open_reader(path)) {
        codec = probe_reader->codec_name();
        bit_rate = probe_reader->info()->bit_rate();
    }
    if (!has_writer(codec)) {
        get_log() << u"resume record refused: no writer for \"" << codec << u"\"\n";
        return;
    }
    const std::optional<uint32_t> cut = cut_offset(path, codec, resume_position);
    if (!cut) {
        get_log() << u"resume record refused: position " << unsigned(resume_position) << u" outside the audio\n";
        return;
    }
    // Make sure the file takes an append before a byte of it goes. Stop
    // first: the file may be the one playing.
    stop();
    {
        auto probe = audio::create_writer(path, codec, 0, 0, 0, bit_rate, true);
        if (!probe || !probe->status()->is_valid()) {
            get_log() << u"resume record refused: the file takes no append\n";
            return;
        }
    }
    {
        FileStream file(path, FileStream::mode_append);
        if (!file.is_open() || (*cut < file.size() && !file.truncate(*cut))) {
            get_log() << u"resume record refused: the file cannot be cut\n";
            return;
        }
    }
    resume_path.clear();
    resume_position = 0;
    append(path);
}
