// Crafted WAV files through the PCM reader (header, sizes, reads, seeks) and
// an append: nothing may crash, loop or read past the file.
#include "audio/wav_pcm.h"
#include "tests/fuzz/fuzz_device.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_device::put("f.wav", data, size);
    {
        audio::FileReaderWAV r(u"\\Temp\\f.wav");
        if (r.is_valid()) {
            // What a player sizes its buffers by must be sane.
            const audio::WaveHeader& h = r.header();
            if (h.channels < 1 || h.channels > audio::WaveHeaderPCM::kMaxChannels || h.bits > 32 ||
                h.block_align != h.channels * ((h.bits + 7) / 8) || !audio::plausible_rate(h.sample_rate))
                std::abort();
            const int32_t total = r.size();
            int32_t got = 0;
            for (audio::AudioBuffer b = r.get_data(4096); b.length() > 0; b = r.get_data(4096)) got += b.length();
            if (got > total) std::abort();
            r.seek(total / 2);
            r.get_data(100);
            (void)r.duration();
        }
    }
    fuzz_device::put("f.wav", data, size);
    {
        audio::FileWriterWAV w(u"\\Temp\\f.wav", true);
        uint8_t samples[64] = {};
        w.on_data(audio::AudioBuffer(SharedBuffer(64, samples), {1, 16, 8000}));
    }
    return 0;
}
