// bench-play FILE
//
// Plays FILE through its reader and the player to the speaker backend of the
// device of VOXTREL_DEVICE, then prints CPU seconds per audio second, what
// the speaker missed and memory. With the file backend, "audio_speed" in the
// device profile runs the device clock faster than real time.
#include "audio/codec_registry.h"
#include "audio/player_pcm.h"
#include "bench/bench_common.h"
#include "platform/wave/wave_settings.h"

#include <chrono>
#include <iostream>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bench-play FILE\n";
        return 2;
    }
    const std::string temp_name = "bench-play-" + std::to_string(::getpid()) + ".tmp";
    const auto temp_host = bench::device_temp() / temp_name;
    std::error_code ec;
    std::filesystem::copy_file(argv[1], temp_host, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        std::cerr << "bench-play: cannot read " << argv[1] << ": " << ec.message() << "\n";
        return 1;
    }
    int rc = 0;
    {
        auto reader = audio::open_reader(u"\\Temp\\" + bench::widen(temp_name));
        if (!reader) {
            std::cerr << "bench-play: no reader accepts " << argv[1] << "\n";
            std::filesystem::remove(temp_host);
            return 1;
        }
        audio::AudioSourceInfo* info = reader->info();
        const double audio_seconds = info->duration();
        const ce::wave::WaveSettings settings = ce::wave::read_wave_settings();
        std::filesystem::remove(settings.speaker, ec);

        audio::PlayerPCM player;
        connect(reader->producer(), &player);
        const double cpu0 = bench::cpu_seconds();
        const auto wall0 = std::chrono::steady_clock::now();
        player.play();
        long rss_early = 0;
        while (!player.is_finished()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!rss_early && info->current_time() >= std::min(10.0, audio_seconds / 2))
                rss_early = bench::current_rss_kb();
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const double cpu = bench::cpu_seconds() - cpu0;
        player.stop();
        connect(reader->producer(), nullptr);
        const bool ok = info->is_valid();

        // The file speaker keeps what it played: compare its length.
        long missing = -1;
        const long frame = info->channels() * ((info->bits() + 7) / 8);
        if (settings.backend == "file" && std::filesystem::exists(settings.speaker) && frame > 0) {
            const long heard = long(std::filesystem::file_size(settings.speaker)) - 44;
            const long expected = long(audio_seconds * info->sample_rate() + 0.5) * frame;
            missing = std::max(0L, expected - heard) / std::max(1L, long(info->sample_rate() / 5) * frame);
        }
        std::printf("played              %.3f s of %s (%s)\n", audio_seconds,
                    std::string(reader->codec_name().begin(), reader->codec_name().end()).c_str(), argv[1]);
        std::printf("wall time           %.3f s (device clock x%.2f)\n", wall, audio_seconds / wall);
        std::printf("cpu per audio s     %.5f s (%.3f%% of one core per second of audio)\n", cpu / audio_seconds,
                    100.0 * cpu / audio_seconds);
        if (missing >= 0)
            std::printf("buffers dropped     %ld (200 ms buffers the speaker did not get)\n", missing);
        else
            std::printf("buffers dropped     n/a (not the file speaker)\n");
        std::printf("memory              peak %ld KB, resident %ld KB early, %ld KB at the end\n", bench::peak_rss_kb(),
                    rss_early, bench::current_rss_kb());
        rc = ok ? 0 : 1;
    }
    std::filesystem::remove(temp_host, ec);
    return rc;
}
