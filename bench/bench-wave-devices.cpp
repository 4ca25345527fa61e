// bench-wave-devices [--seconds S] [--rate R]: what the emulated microphone
// and speaker cost by themselves. Captures and plays S seconds (default 10)
// of 16-bit mono at R Hz (default 44100) through the file backend in real
// time, ten 200 ms input and six 200 ms output buffers kept queued as the
// recorder and the player do, and prints CPU seconds per audio second.
#include "platform/device/device.h"
#include "platform/wave/mmsystem.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

double cpu_seconds() {
    rusage r{};
    ::getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

struct Headers {
    std::vector<std::vector<char>> blocks;
    std::vector<ce::WAVEHDR> headers;
    Headers(int n, std::size_t bytes) : blocks(std::size_t(n), std::vector<char>(bytes)), headers(std::size_t(n)) {
        for (std::size_t i = 0; i < headers.size(); ++i) {
            headers[i] = {};
            headers[i].lpData = blocks[i].data();
            headers[i].dwBufferLength = ce::DWORD(bytes);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    int rate = 44100;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
        if (!std::strcmp(argv[i], "--rate")) rate = std::atoi(argv[i + 1]);
    }
    char root[] = "/tmp/voxtrel-bench-wave-XXXXXX";
    if (!::mkdtemp(root)) return 1;
    ce::set_device_root(root);
    auto profile = ce::default_device_profile();
    profile.set("audio", "file");
    profile.set("mic", "tone");
    profile.save(ce::device_profile_path());

    const ce::WAVEFORMATEX format{ce::WAVE_FORMAT_PCM, 1, ce::DWORD(rate), ce::DWORD(rate * 2), 2, 16, 0};
    const std::size_t bytes = std::size_t(rate / 5) * 2;
    ce::HWAVEIN in = nullptr;
    ce::HWAVEOUT out = nullptr;
    if (ce::waveInOpen(&in, ce::WAVE_MAPPER, &format, 0, 0, ce::CALLBACK_NULL) ||
        ce::waveOutOpen(&out, ce::WAVE_MAPPER, &format, 0, 0, ce::CALLBACK_NULL)) {
        std::fprintf(stderr, "bench-wave-devices: cannot open the devices\n");
        return 1;
    }
    Headers input(10, bytes), output(6, bytes);
    for (auto& h : input.headers) {
        ce::waveInPrepareHeader(in, &h, sizeof h);
        ce::waveInAddBuffer(in, &h, sizeof h);
    }
    for (auto& h : output.headers) {
        ce::waveOutPrepareHeader(out, &h, sizeof h);
        ce::waveOutWrite(out, &h, sizeof h);
    }
    const double cpu_start = cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    ce::waveInStart(in);
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (auto& h : input.headers)
            if (ce::wave_header_flags(&h) & ce::WHDR_DONE) ce::waveInAddBuffer(in, &h, sizeof h);
        for (auto& h : output.headers)
            if (ce::wave_header_flags(&h) & ce::WHDR_DONE) ce::waveOutWrite(out, &h, sizeof h);
    }
    const double cpu = cpu_seconds() - cpu_start;
    const double audio = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ce::waveInReset(in);
    ce::waveOutReset(out);
    ce::waveInClose(in);
    ce::waveOutClose(out);
    std::printf("capture + playback of %.1f s at %d Hz: %.5f CPU s per audio s (%.3f%% of one core)\n", audio, rate,
                cpu / audio, 100 * cpu / audio);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
