// Speed and quality of the MP3 encoder core against libshine, side by side
// on the same speech at the recorder's formats.
//
// Usage: bench-mp3-core [SPEECH.wav]
// Without an argument the speech is made with espeak-ng. sox converts the
// speech to each format's rate. Both encoders' streams are decoded with
// libmad; the segmental SNR is taken over 20 ms segments with speech.
extern "C" {
#include <shine/layer3.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "audio/mp3enc/encoder.h"
#include "tests/support/audio_measure.h"
#include "tests/support/run_tool.h"

namespace {

using Pcm = std::vector<int16_t>;
using Bytes = std::vector<uint8_t>;

double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

bool read_command(const std::vector<std::string>& argv, Bytes* out) {
    testing_support::ToolOptions options;
    options.merge_stderr = false;
    const auto result = testing_support::run_tool(argv, options);
    out->assign(result.out.begin(), result.out.end());
    return result.status == 0;
}

Pcm speech_at(const std::string& wav, int rate) {
    Bytes raw;
    if (!read_command({"sox", wav, "-r", std::to_string(rate), "-c", "1", "-b", "16", "-e", "signed", "-t", "raw", "-"},
                      &raw))
        return {};
    Pcm pcm(raw.size() / 2);
    std::memcpy(pcm.data(), raw.data(), pcm.size() * 2);
    return pcm;
}

Bytes encode_ours(const Pcm& pcm, int rate, int kbps) {
    Bytes stream;
    const auto p = mp3enc::create_encoder(static_cast<uint32_t>(rate), 1, kbps);
    if (p == nullptr) return stream;
    const int n = mp3enc::get_framesize(p.get());
    uint8_t out[mp3enc::kBufferCapacity];
    for (size_t pos = 0; pos + n <= pcm.size(); pos += n) {
        const int b = mp3enc::encode_buffer(p.get(), &pcm[pos], nullptr, n, out, mp3enc::kBufferCapacity);
        if (b > 0) stream.insert(stream.end(), out, out + b);
    }
    std::vector<uint8_t> tail(mp3enc::flush_bound(p.get()));
    const int b = mp3enc::encode_flush(p.get(), tail.data(), static_cast<int>(tail.size()));
    if (b > 0) stream.insert(stream.end(), tail.begin(), tail.begin() + b);
    return stream;
}

Bytes encode_shine(const Pcm& pcm, int rate, int kbps) {
    Bytes stream;
    shine_config_t config;
    shine_set_config_mpeg_defaults(&config.mpeg);
    config.wave.channels = PCM_MONO;
    config.wave.samplerate = rate;
    config.mpeg.mode = MONO;
    config.mpeg.bitr = kbps;
    if (shine_check_config(rate, kbps) < 0) return stream;
    shine_t s = shine_initialise(&config);
    if (s == nullptr) return stream;
    const int n = shine_samples_per_pass(s);
    Pcm frame(n);
    for (size_t pos = 0; pos + n <= pcm.size(); pos += n) {
        std::copy(pcm.begin() + static_cast<long>(pos), pcm.begin() + static_cast<long>(pos) + n, frame.begin());
        int16_t* channels[1] = {frame.data()};
        int written = 0;
        unsigned char* data = shine_encode_buffer(s, channels, &written);
        stream.insert(stream.end(), data, data + written);
    }
    int written = 0;
    unsigned char* data = shine_flush(s, &written);
    stream.insert(stream.end(), data, data + written);
    shine_close(s);
    return stream;
}

struct Result {
    double cpu = 0;
    double snr = 0;
    int errors = 0;
    size_t bytes = 0;
};

Result measure(Bytes (*encode)(const Pcm&, int, int), const Pcm& pcm, int rate, int kbps, double audio_seconds) {
    Result r;
    Bytes stream;
    int passes = 0;
    const double start = cpu_seconds();
    do {
        stream = encode(pcm, rate, kbps);
        ++passes;
    } while (cpu_seconds() - start < 1.0 && passes < 200);
    r.cpu = (cpu_seconds() - start) / passes;
    r.bytes = stream.size();
    const audio_measure::Decoded decoded = audio_measure::decode_with_libmad(stream);
    r.errors = decoded.errors;
    const Pcm& out = decoded.left;
    // Aligned on every other sample of the first 40000.
    const int lag = audio_measure::best_lag(pcm, out, 0, 2999, 0, std::min<size_t>(pcm.size(), 40000), 2);
    r.snr = audio_measure::segmental_snr(pcm, out, lag, rate);
    (void)audio_seconds;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::string wav;
    if (argc > 1) {
        wav = argv[1];
    } else {
        wav = "/tmp/bench-mp3-core-speech.wav";
        const auto made = testing_support::run_tool(
            {"espeak-ng", "-w", wav,
             "The recorder keeps every voice note on the storage card. Press the red key to start "
             "recording, and press it again to stop. Notes can be renamed, played back and sent "
             "to a friend as a message."});
        if (made.status != 0) {
            std::fprintf(stderr, "give a speech WAV: espeak-ng is not available\n");
            return 1;
        }
    }
    struct Format {
        int rate;
        int kbps;
    };
    const Format formats[] = {{22050, 32}, {44100, 64}, {44100, 96}};
    std::printf("%-14s %7s | %9s %9s %7s | %8s %8s %7s\n", "format", "audio s", "ours x rt", "shine x rt", "speed",
                "ours dB", "shine dB", "dB diff");
    for (const Format& f : formats) {
        const Pcm pcm = speech_at(wav, f.rate);
        if (pcm.empty()) {
            std::fprintf(stderr, "sox could not read %s\n", wav.c_str());
            return 1;
        }
        const double seconds = static_cast<double>(pcm.size()) / f.rate;
        const Result ours = measure(encode_ours, pcm, f.rate, f.kbps, seconds);
        const Result shine = measure(encode_shine, pcm, f.rate, f.kbps, seconds);
        char name[32];
        std::snprintf(name, sizeof(name), "%d/%dk mono", f.rate, f.kbps);
        std::printf("%-14s %7.2f | %9.0f %9.0f %6.2fx | %8.2f %8.2f %+7.2f\n", name, seconds, seconds / ours.cpu,
                    seconds / shine.cpu, shine.cpu / ours.cpu, ours.snr, shine.snr, ours.snr - shine.snr);
        if (ours.errors || shine.errors) {
            std::printf("  decode errors: ours %d, shine %d\n", ours.errors, shine.errors);
        }
    }
    std::printf(
        "speed = shine CPU time / ours (>= 1: ours at least as fast); "
        "dB diff = segmental SNR ours - shine (>= 0: ours at least as good)\n");
    return 0;
}
