// Crafted WAV headers through every header kind, the block-file readers and
// an append: nothing may crash, loop or read past the file.
#include "audio/adpcm_wav.h"
#include "audio/gsm_wav.h"
#include "tests/fuzz/fuzz_device.h"

#include <cstdlib>

namespace {

template <class Reader, class Decoder>
void play(const std::u16string& path, size_t size_of_file) {
    Reader reader(path);
    if (!reader.is_valid()) return;
    Decoder decoder;
    audio::connect(&reader, static_cast<audio::Consumer*>(&decoder));
    const int32_t blocks = reader.size();
    // Never more blocks than the file holds after its header.
    const audio::WaveHeader& h = reader.header();
    if (int64_t(blocks) * h.block_align > int64_t(size_of_file) - int64_t(h.data_offset) && blocks > 0) std::abort();
    for (int i = 0; i < 64 && decoder.get_data(4096).length() > 0; ++i) {}
    if (reader.position() > blocks) std::abort();
    reader.seek(blocks / 2);
    reader.seek(-1);
    if (reader.position() != 0) std::abort();
    decoder.get_data(100);
    (void)reader.duration();
    (void)reader.time_to_position(1e12);
    audio::connect(&reader, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string path = fuzz_device::put("h.wav", data, size);
    {
        FileStream f(path, 0);
        audio::WaveHeaderADPCM a;
        a.read(f);
    }
    {
        FileStream f(path, 0);
        audio::WaveHeaderGSM g;
        g.read(f);
    }
    play<audio::FileReaderADPCM, audio::DecoderADPCM>(path, size);
    play<audio::FileReaderGSM, audio::DecoderGSM>(path, size);
    {
        audio::FileWriterADPCM w(path, true);
        audio::EncoderADPCM e(w.is_valid() ? w.header().block_align : 0);
        audio::connect(static_cast<audio::Producer*>(&e), static_cast<audio::Consumer*>(&w));
        int16_t samples[2048] = {};
        e.on_data(audio::AudioBuffer(SharedBuffer(sizeof samples, samples), {1, 16, 8000}));
        audio::connect(static_cast<audio::Producer*>(&e), nullptr);
    }
    fuzz_device::put("h.wav", data, size);
    {
        audio::FileWriterGSM w(path, true);
        uint8_t block[65] = {};
        w.on_data(audio::AudioBuffer(SharedBuffer(65, block), {}, 65));
    }
    return 0;
}
