#include "platform/wave/wave_backend.h"

namespace ce::wave {

const WaveBackend* find_wave_backend(const std::string& name) {
    static const WaveBackend* const backends[] = {
        &file_wave_backend,
        &sdl_wave_backend,
        &null_wave_backend,
    };
    for (const WaveBackend* b : backends)
        if (name == b->name) return b;
    return nullptr;
}

}  // namespace ce::wave
