// sndPlaySound: the start and end sounds of a recording. It plays through a
// wave output device of its own, so it works while another device is open.
#include "platform/kernel/host_text.h"
#include "platform/wave/mmsystem.h"
#include "platform/wave/wav_file.h"
#include "platform/wave/wave_device_internal.h"

#include <array>
#include <thread>
#include <vector>

namespace ce {
namespace {

struct File {
    std::FILE* f;
    ~File() {
        if (f) std::fclose(f);
    }
};

}  // namespace

BOOL sndPlaySound(const char16_t* sound, UINT /*flags*/) {
    // Nothing ever plays in the background, so "stop the sound" is done.
    if (!sound) return 1;
    auto path = wave::device_file(to_host_text(sound));
    if (path.empty()) return 0;
    File file{std::fopen(path.c_str(), "rb")};
    wave::WavLayout layout;
    std::string why;
    if (!file.f || !wave::read_wav_layout(file.f, layout, why)) return 0;

    const wave::PcmFormat& pcm = layout.format;
    WAVEFORMATEX format{WAVE_FORMAT_PCM,
                        WORD(pcm.channels),
                        DWORD(pcm.rate),
                        DWORD(pcm.rate * pcm.frame_bytes()),
                        WORD(pcm.frame_bytes()),
                        WORD(pcm.bits),
                        0};
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return 0;

    // Four buffers of a fifth of a second stream a sound of any length.
    const std::size_t buffer_bytes = std::size_t(pcm.rate / 5) * pcm.frame_bytes();
    std::array<WAVEHDR, 4> headers{};
    std::array<std::vector<char>, 4> blocks;
    std::uint64_t left = layout.data_bytes / pcm.frame_bytes() * pcm.frame_bytes();
    bool ok = ::fseeko(file.f, off_t(layout.data_offset), SEEK_SET) == 0;
    for (;;) {
        bool busy = false;
        for (std::size_t i = 0; i < headers.size(); ++i) {
            WAVEHDR& h = headers[i];
            const DWORD flags = wave_header_flags(&h);
            if (flags & WHDR_INQUEUE) {
                busy = true;
                continue;
            }
            if (!ok || left == 0) continue;
            if (flags & WHDR_PREPARED) waveOutUnprepareHeader(device, &h, sizeof h);
            blocks[i].resize(buffer_bytes);
            std::size_t want = std::size_t(std::min<std::uint64_t>(left, buffer_bytes));
            std::size_t got = std::fread(blocks[i].data(), 1, want, file.f);
            got -= got % pcm.frame_bytes();
            if (got == 0) {
                ok = false;
                continue;
            }
            left -= got;
            h = WAVEHDR{};
            h.lpData = blocks[i].data();
            h.dwBufferLength = DWORD(got);
            waveOutPrepareHeader(device, &h, sizeof h);
            if (waveOutWrite(device, &h, sizeof h) == MMSYSERR_NOERROR) busy = true;
        }
        if (!busy) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (WAVEHDR& h : headers)
        if (wave_header_flags(&h) & WHDR_PREPARED) waveOutUnprepareHeader(device, &h, sizeof h);
    waveOutClose(device);
    return 1;
}

}  // namespace ce
