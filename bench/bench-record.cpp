// bench-record OUT --seconds S --codec NAME --rate R [--bitrate K] [--boost]
//
// Records the microphone of the device of VOXTREL_DEVICE through the whole
// recording chain (recorder, boost, level meter, duration meter, queue, the
// writer of the codec) into OUT, then prints CPU seconds per audio second,
// buffers dropped and memory. With the file backend, "audio_speed" in the
// device profile runs the device clock faster than real time.
#include "audio/boost_filter.h"
#include "audio/codec_registry.h"
#include "audio/meters.h"
#include "audio/recorder_pcm.h"
#include "audio/recording_queue.h"
#include "bench/bench_common.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

namespace {

// Counts the buffers that pass; nothing else.
class Tap : public audio::Filter {
public:
    audio::AudioBuffer transform(const audio::AudioBuffer& b) override {
        ++buffers;
        return b;
    }
    std::atomic<long> buffers{0};
};

int usage() {
    std::cerr << "usage: bench-record OUT --seconds S --codec NAME --rate R [--bitrate K] [--boost]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string out = argv[1];
    double seconds = 5.0;
    std::string codec = "PCM";
    int rate = 22050, kbps = 64;
    bool boost = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--seconds")
            seconds = std::atof(value().c_str());
        else if (a == "--codec")
            codec = value();
        else if (a == "--rate")
            rate = std::atoi(value().c_str());
        else if (a == "--bitrate")
            kbps = std::atoi(value().c_str());
        else if (a == "--boost")
            boost = true;
        else
            return usage();
    }
    if (seconds <= 0 || rate <= 0) return usage();

    const std::string temp_name = "bench-record-" + std::to_string(::getpid()) + ".tmp";
    const auto temp_host = bench::device_temp() / temp_name;
    const std::u16string temp_path = u"\\Temp\\" + bench::widen(temp_name);

    auto writer = audio::create_writer(temp_path, bench::widen(codec), 1, 16, rate, kbps * 1000, false);
    if (!writer) {
        std::cerr << "bench-record: no writer for codec \"" << codec << "\"\n";
        return 1;
    }

    audio::BoostFilter gain;
    gain.set_factor(boost ? 8 : 1);
    audio::LevelMeter level(2.0);
    audio::DurationMeter duration;
    Tap into_queue, out_of_queue;
    audio::ActiveBuffer queue;
    auto recorder = std::make_unique<audio::RecorderPCM>(1, rate, 16);

    connect(recorder.get(), &gain);
    connect(&gain, &level);
    connect(&level, &duration);
    connect(&duration, &into_queue);
    connect(&into_queue, &queue);
    connect(&queue, &out_of_queue);
    connect(&out_of_queue, writer->consumer());

    const double cpu0 = bench::cpu_seconds();
    const auto wall0 = std::chrono::steady_clock::now();
    if (!recorder->start()) {
        std::cerr << "bench-record: the microphone did not start\n";
        connect(recorder.get(), nullptr);
        return 1;
    }
    long rss_early = 0;
    while (duration.seconds() < seconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!rss_early && duration.seconds() >= std::min(10.0, seconds / 2)) rss_early = bench::current_rss_kb();
        if (!queue.is_valid() || !writer->status()->is_valid()) break;
    }
    // Stop as the application does: recorder off, queue drained, writer last.
    connect(recorder.get(), nullptr);
    recorder.reset();
    while (queue.queued_count() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    gain.reset();
    const bool queue_ok = queue.is_valid();
    const bool writer_ok = writer->status()->is_valid();
    queue.reset();
    connect(&out_of_queue, nullptr);
    const long data_bytes = writer->status()->data_size();
    writer.reset();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = bench::cpu_seconds() - cpu0;
    const long rss_end = bench::current_rss_kb();

    std::error_code ec;
    std::filesystem::rename(temp_host, out, ec);
    if (ec) {
        std::filesystem::copy_file(temp_host, out, std::filesystem::copy_options::overwrite_existing, ec);
        std::filesystem::remove(temp_host);
    }
    if (ec) {
        std::cerr << "bench-record: cannot write " << out << ": " << ec.message() << "\n";
        return 1;
    }

    const double audio_seconds = duration.seconds();
    std::printf("recorded            %.3f s of %s at %d Hz into %s (%ld data bytes)\n", audio_seconds, codec.c_str(),
                rate, out.c_str(), data_bytes);
    std::printf("wall time           %.3f s (device clock x%.2f)\n", wall, audio_seconds / wall);
    std::printf("cpu per audio s     %.5f s (%.3f%% of one core per second of audio)\n", cpu / audio_seconds,
                100.0 * cpu / audio_seconds);
    std::printf("buffers dropped     %ld (queue took %ld, writer got %ld)%s%s\n",
                into_queue.buffers - out_of_queue.buffers, long(into_queue.buffers), long(out_of_queue.buffers),
                queue_ok ? "" : " QUEUE REFUSED", writer_ok ? "" : " WRITER FAILED");
    std::printf("memory              peak %ld KB, resident %ld KB early, %ld KB at the end\n", bench::peak_rss_kb(),
                rss_early, rss_end);
    return queue_ok && writer_ok ? 0 : 1;
}
