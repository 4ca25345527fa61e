// bench-mp3-encode IN.wav OUT.mp3 --bitrate K
//
// Encodes a 16-bit PCM WAV file to MP3 through the writer the recorder uses
// (create_writer "mp3", fed in the recorder's 200 ms buffers) and prints the
// audio seconds, the CPU seconds and the realtime factor. Side by side, in
// the same run and on the same input, libshine encodes at the same rate, bit
// rate and channels; both streams are decoded with libmad and the speed and
// segmental-SNR ratios (ours / shine) are printed.
//
// The device is VOXTREL_DEVICE when set, else a temporary one; the writer
// works in its \Temp and the result is moved to OUT. libshine's stream goes
// to OUT with ".shine.mp3" appended, for listening.
#include "audio/codec_registry.h"
#include "audio/recorder_pcm.h"
#include "bench/bench_common.h"
#include "tests/support/audio_measure.h"
#include "tests/support/run_tool.h"

extern "C" {
#include <shine/layer3.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Pcm = std::vector<int16_t>;  // interleaved

double process_cpu() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

Bytes read_host_file(const std::string& path) {
    Bytes b;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return b;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    return b;
}

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
}
uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

struct Wav {
    int channels = 0;
    int rate = 0;
    Pcm samples;
};

// A RIFF/WAVE file of 16-bit PCM; any chunk order.
bool parse_wav(const Bytes& b, Wav* w, std::string* why) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        *why = "not a RIFF/WAVE file";
        return false;
    }
    bool fmt = false;
    for (size_t pos = 12; pos + 8 <= b.size();) {
        const uint32_t size = le32(&b[pos + 4]);
        const size_t body = pos + 8;
        const size_t avail = std::min<size_t>(size, b.size() - body);
        if (std::memcmp(&b[pos], "fmt ", 4) == 0 && avail >= 16) {
            const uint16_t tag = le16(&b[body]);
            w->channels = le16(&b[body + 2]);
            w->rate = int(le32(&b[body + 4]));
            const uint16_t bits = le16(&b[body + 14]);
            if ((tag != 1 && tag != 0xFFFE) || bits != 16 || w->channels < 1 || w->channels > 2) {
                *why = "only 16-bit PCM with one or two channels";
                return false;
            }
            fmt = true;
        } else if (std::memcmp(&b[pos], "data", 4) == 0 && fmt) {
            const size_t frames = avail / (2 * size_t(w->channels));
            w->samples.resize(frames * size_t(w->channels));
            std::memcpy(w->samples.data(), &b[body], w->samples.size() * 2);
            return true;
        }
        pos = body + size + (size & 1);
    }
    *why = "no fmt and data chunks";
    return false;
}

// The producer end that hands buffers to the writer, as the queue does.
class Feeder : public audio::Producer {
public:
    audio::AudioBuffer get_data(int32_t) override { return audio::AudioBuffer::empty(); }
};

// One recording through the registry's writer; false when it failed.
bool encode_ours(const Wav& w, int kbps, const std::u16string& path) {
    auto writer = audio::create_writer(path, audio::kCodecMP3, w.channels, 16, w.rate, kbps * 1000, false);
    if (!writer) return false;
    Feeder feeder;
    audio::connect(&feeder, writer->consumer());
    const int32_t step = audio::RecorderPCM::buffer_bytes(w.channels, w.rate, 16);
    const auto* bytes = reinterpret_cast<const uint8_t*>(w.samples.data());
    const int32_t total = int32_t(w.samples.size() * 2);
    for (int32_t pos = 0; pos < total; pos += step) {
        const int32_t n = std::min(step, total - pos);
        audio::push_to_sink(
            &feeder, audio::AudioBuffer(SharedBuffer(n, bytes + pos), audio::AudioFormat{w.channels, 16, w.rate}));
    }
    const bool ok = writer->status()->is_valid();
    audio::connect(&feeder, nullptr);
    writer.reset();
    return ok;
}

bool encode_shine(const Wav& w, int kbps, const std::string& out_path) {
    shine_config_t config;
    shine_set_config_mpeg_defaults(&config.mpeg);
    config.wave.channels = w.channels == 2 ? PCM_STEREO : PCM_MONO;
    config.wave.samplerate = w.rate;
    config.mpeg.mode = w.channels == 2 ? JOINT_STEREO : MONO;
    config.mpeg.bitr = kbps;
    if (shine_check_config(w.rate, kbps) < 0) return false;
    shine_t s = shine_initialise(&config);
    if (!s) return false;
    FILE* f = std::fopen(out_path.c_str(), "wb");
    if (!f) {
        shine_close(s);
        return false;
    }
    const size_t n = size_t(shine_samples_per_pass(s));
    const size_t frames = w.samples.size() / size_t(w.channels);
    Pcm block(n * size_t(w.channels));
    for (size_t pos = 0; pos < frames; pos += n) {
        std::fill(block.begin(), block.end(), 0);
        const size_t count = std::min(n, frames - pos) * size_t(w.channels);
        std::copy_n(w.samples.begin() + long(pos * size_t(w.channels)), count, block.begin());
        int written = 0;
        unsigned char* data = shine_encode_buffer_interleaved(s, block.data(), &written);
        if (written > 0) std::fwrite(data, 1, size_t(written), f);
    }
    int written = 0;
    unsigned char* data = shine_flush(s, &written);
    if (written > 0) std::fwrite(data, 1, size_t(written), f);
    shine_close(s);
    return std::fclose(f) == 0;
}

// The input's channel c at the given rate (sox resamples when the stream's
// rate is not the input's).
Pcm reference(const Wav& w, const std::string& wav_path, int rate, int c) {
    Pcm in;
    if (rate == w.rate) {
        in = w.samples;
    } else {
        testing_support::ToolOptions options;
        options.merge_stderr = false;
        const auto raw = testing_support::run_tool(
            {"sox", wav_path, "-r", std::to_string(rate), "-b", "16", "-e", "signed", "-t", "raw", "-"}, options);
        if (raw.status != 0) return {};
        in.resize(raw.out.size() / 2);
        std::memcpy(in.data(), raw.out.data(), in.size() * 2);
    }
    Pcm out;
    for (size_t i = size_t(c); i < in.size(); i += size_t(w.channels)) out.push_back(in[i]);
    return out;
}

struct Quality {
    double snr = 0;
    int errors = 0;
    int rate = 0;
};

Quality quality(const Bytes& stream, const Wav& w, const std::string& wav_path) {
    Quality q;
    const audio_measure::Decoded d = audio_measure::decode_with_libmad(stream);
    q.errors = d.errors;
    q.rate = d.rate;
    if (d.frames == 0) return q;
    double sum = 0;
    for (int c = 0; c < w.channels; ++c) {
        const Pcm ref = reference(w, wav_path, d.rate, c);
        // A mono stream is measured against each input channel.
        const Pcm& out = c == 1 && d.channels == 2 ? d.right : d.left;
        // Aligned on every other sample of the first 60000.
        const int lag = audio_measure::best_lag(ref, out, 0, 2999, 0, std::min<size_t>(ref.size(), 60000), 2);
        sum += audio_measure::segmental_snr(ref, out, lag, d.rate);
    }
    q.snr = sum / w.channels;
    return q;
}

// CPU seconds per run of encode, repeated for at least a second of CPU.
template <class F>
double cpu_per_run(F encode, bool* ok) {
    int runs = 0;
    const double start = process_cpu();
    do {
        *ok = encode() && *ok;
        ++runs;
    } while (process_cpu() - start < 1.0 && runs < 100);
    return (process_cpu() - start) / runs;
}

int usage() {
    std::cerr << "usage: bench-mp3-encode IN.wav OUT.mp3 --bitrate K\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string in_path = argv[1], out_path = argv[2];
    int kbps = 64;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--bitrate" && i + 1 < argc)
            kbps = std::atoi(argv[++i]);
        else
            return usage();
    }
    if (kbps <= 0) return usage();

    Wav wav;
    std::string why;
    if (!parse_wav(read_host_file(in_path), &wav, &why)) {
        std::cerr << "bench-mp3-encode: " << in_path << ": " << why << "\n";
        return 1;
    }
    const double audio_seconds = double(wav.samples.size() / size_t(wav.channels)) / wav.rate;
    if (audio_seconds <= 0) {
        std::cerr << "bench-mp3-encode: " << in_path << " holds no audio\n";
        return 1;
    }

    std::filesystem::path temp_device;
    if (!std::getenv("VOXTREL_DEVICE")) {
        char tmpl[] = "/tmp/bench-mp3-encode-XXXXXX";
        if (!::mkdtemp(tmpl)) return 1;
        temp_device = tmpl;
        ce::set_device_root(temp_device);
    }
    const std::string temp_name = "bench-mp3-encode-" + std::to_string(::getpid()) + ".mp3";
    const auto temp_host = bench::device_temp() / temp_name;
    const std::u16string temp_path = u"\\Temp\\" + bench::widen(temp_name);
    const std::string shine_path = out_path + ".shine.mp3";

    bool ours_ok = true, shine_ok = true;
    const double ours_cpu = cpu_per_run([&] { return encode_ours(wav, kbps, temp_path); }, &ours_ok);
    const double shine_cpu = cpu_per_run([&] { return encode_shine(wav, kbps, shine_path); }, &shine_ok);

    std::error_code ec;
    if (ours_ok && !std::filesystem::exists(temp_host)) {
        std::cerr << "bench-mp3-encode: no encoder for " << wav.rate << " Hz at " << kbps
                  << " kbit/s (not a bit rate of the MPEG table?)\n";
        if (!temp_device.empty()) std::filesystem::remove_all(temp_device);
        return 1;
    }
    std::filesystem::copy_file(temp_host, out_path, std::filesystem::copy_options::overwrite_existing, ec);
    std::filesystem::remove(temp_host);
    if (!temp_device.empty()) std::filesystem::remove_all(temp_device);
    if (!ours_ok || ec) {
        std::cerr << "bench-mp3-encode: the writer failed" << (ec ? ": " + ec.message() : std::string()) << "\n";
        return 1;
    }

    const Quality ours = quality(read_host_file(out_path), wav, in_path);
    std::printf("input               %s: %d Hz, %d channel%s, %.3f s of audio\n", in_path.c_str(), wav.rate,
                wav.channels, wav.channels == 2 ? "s" : "", audio_seconds);
    std::printf(
        "ours                %.4f CPU s, realtime x%.1f, segmental SNR %.2f dB (%d Hz stream, %d decode "
        "errors) -> %s\n",
        ours_cpu, audio_seconds / ours_cpu, ours.snr, ours.rate, ours.errors, out_path.c_str());
    if (!shine_ok) {
        std::printf("shine               cannot encode %d Hz at %d kbit/s\n", wav.rate, kbps);
        return 0;
    }
    const Quality shine = quality(read_host_file(shine_path), wav, in_path);
    std::printf(
        "shine               %.4f CPU s, realtime x%.1f, segmental SNR %.2f dB (%d Hz stream, %d decode "
        "errors) -> %s\n",
        shine_cpu, audio_seconds / shine_cpu, shine.snr, shine.rate, shine.errors, shine_path.c_str());
    std::printf(
        "ours / shine        speed %.2f (>= 1: at least as fast), segmental SNR %.3f (%+.2f dB; >= 1: "
        "at least as good)\n",
        shine_cpu / ours_cpu, shine.snr != 0 ? ours.snr / shine.snr : 0.0, ours.snr - shine.snr);
    return 0;
}
