// Crafted WAV files as the microphone and sndPlaySound meet them: finding
// the layout must neither crash nor claim audio outside the file.
#include "platform/wave/wav_file.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static char path[] = "/tmp/voxtrel-wave-fuzz-XXXXXX";
    static int fd = ::mkstemp(path);
    if (fd < 0) return 0;
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    ce::wave::WavLayout layout;
    std::string why;
    if (ce::wave::read_wav_layout(f, layout, why) &&
        (layout.data_offset > size || layout.data_bytes > size - layout.data_offset))
        std::abort();
    std::fclose(f);
    return 0;
}
