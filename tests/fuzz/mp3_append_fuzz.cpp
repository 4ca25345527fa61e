// Crafted files offered for an MP3 append: the stream search, the checks
// against the encoder at several bit rates and a first pushed frame. Nothing
// may crash or loop, and a refused append leaves the file as it was.
#include "audio/mp3_writer.h"
#include "tests/fuzz/fuzz_device.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<uint8_t> contents() {
    std::ifstream f(fuzz_device::root() / "Temp" / "f.mp3", std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> original(data, data + size);
    for (int32_t bit_rate : {32000, 64000, 118345}) {
        fuzz_device::put("f.mp3", data, size);
        bool refused = false;
        {
            audio::FileWriterMP3 w(u"\\Temp\\f.mp3", true);
            refused = !w.check_append(bit_rate);
            // The input's own first bytes as if they were the encoder's frame.
            w.on_data(audio::AudioBuffer(SharedBuffer(int(std::min<size_t>(size, 64)), data), {1, 0, 22050}));
        }
        if (refused && contents() != original) std::abort();
    }
    return 0;
}
