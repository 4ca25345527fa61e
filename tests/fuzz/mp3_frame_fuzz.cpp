// Crafted MPEG audio streams through the header parser, the MP3 reader's
// window, its tags and summaries, and libmad: nothing may crash or read past
// a buffer.
#include "audio/mp3_decoder.h"
#include "audio/mp3_reader.h"
#include "tests/fuzz/fuzz_device.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= 4) {
        audio::MpegHeader h;
        if (audio::parse_mpeg_header(data, h) && (h.frame_length <= 0 || h.samples <= 0)) std::abort();
    }
    const std::u16string path = fuzz_device::put("f.mp3", data, size);
    audio::FileReaderMP3 reader(path);
    if (!reader.is_valid()) return 0;
    audio::DecoderMP3 decoder;
    audio::connect(&reader, static_cast<audio::Consumer*>(&decoder));
    for (int i = 0; i < 200 && decoder.get_data(4096).length() > 0; ++i) {}
    if (reader.position() > reader.size() + audio::kMp3FrameBufferBytes) std::abort();
    // Times from a crafted summary's count and table stay numbers, and a
    // seek by time stays inside the data.
    const double duration = reader.duration();
    if (!(duration >= 0)) std::abort();
    for (double t : {-1.0, duration / 3, duration, duration * 2}) {
        reader.seek_time(t);
        if (reader.position() < 0 || reader.position() > reader.size()) std::abort();
        if (!(reader.current_time() >= 0)) std::abort();
    }
    decoder.reset();
    reader.seek(reader.size() / 3);
    decoder.get_data(1152);
    reader.seek(-100);
    if (reader.position() != 0) std::abort();
    (void)audio::read_id3v1_title(path);
    audio::connect(&reader, nullptr);
    return 0;
}
