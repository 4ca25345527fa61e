// bench-decode IN OUT.wav
//
// Opens IN through open_reader (any kind the player plays), pulls from its
// producer what the player would get, writes that PCM to OUT.wav, and prints
// the audio seconds, the CPU seconds and the realtime factor.
#include "audio/codec_registry.h"
#include "bench/bench_common.h"

#include <cstdint>
#include <iostream>
#include <vector>

namespace {

void put_u16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put_u32(std::vector<uint8_t>& b, uint32_t v) {
    put_u16(b, v & 0xFFFF);
    put_u16(b, v >> 16);
}

std::vector<uint8_t> wav_header(const audio::AudioFormat& f, uint32_t data_bytes) {
    std::vector<uint8_t> h;
    const uint32_t align = uint32_t(audio::frame_bytes(f));
    for (char c : std::string("RIFF")) h.push_back(uint8_t(c));
    put_u32(h, 36 + data_bytes);
    for (char c : std::string("WAVEfmt ")) h.push_back(uint8_t(c));
    put_u32(h, 16);
    put_u16(h, 1);
    put_u16(h, uint32_t(f.channels));
    put_u32(h, uint32_t(f.rate));
    put_u32(h, uint32_t(f.rate) * align);
    put_u16(h, align);
    put_u16(h, uint32_t(f.bits));
    for (char c : std::string("data")) h.push_back(uint8_t(c));
    put_u32(h, data_bytes);
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bench-decode IN OUT.wav\n";
        return 2;
    }
    // The readers open device paths, which stay inside the device folder:
    // put the input into the device's \Temp (a hard link when it can be).
    const std::string link_name = "bench-decode-" + std::to_string(::getpid()) + ".in";
    const auto link_host = bench::device_temp() / link_name;
    std::error_code ec;
    std::filesystem::remove(link_host, ec);
    std::filesystem::create_hard_link(argv[1], link_host, ec);
    if (ec) {
        ec.clear();
        std::filesystem::copy_file(argv[1], link_host, ec);
    }
    if (ec) {
        std::cerr << "bench-decode: cannot read " << argv[1] << "\n";
        std::filesystem::remove(link_host, ec);
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::cerr << "bench-decode: cannot write " << argv[2] << "\n";
        std::filesystem::remove(link_host, ec);
        return 1;
    }
    int rc = 0;
    {
        const double cpu0 = bench::cpu_seconds();
        auto reader = audio::open_reader(u"\\Temp\\" + bench::widen(link_name));
        if (!reader) {
            std::cerr << "bench-decode: no reader accepts " << argv[1] << "\n";
            std::fclose(out);
            std::filesystem::remove(link_host, ec);
            return 1;
        }
        audio::AudioSourceInfo* info = reader->info();
        audio::AudioFormat format{};
        uint64_t bytes = 0;
        bool format_changed = false;
        std::vector<uint8_t> header = wav_header(format, 0);
        std::fwrite(header.data(), 1, header.size(), out);
        // The player pulls 16,384 frames at a time and stops at an empty
        // buffer or a change of format.
        for (;;) {
            const audio::AudioBuffer b = reader->producer()->get_data(16384);
            if (b.length() == 0) break;
            if (bytes == 0) format = b.format;
            if (!audio::audio_format_equal(b.format, format)) {
                format_changed = true;
                break;
            }
            std::fwrite(b.bytes(), 1, size_t(b.length()), out);
            bytes += uint64_t(b.length());
        }
        const double cpu = bench::cpu_seconds() - cpu0;
        header = wav_header(format, uint32_t(std::min<uint64_t>(bytes, 0xFFFFFFFFu - 36)));
        std::fseek(out, 0, SEEK_SET);
        std::fwrite(header.data(), 1, header.size(), out);
        const int frame = audio::frame_bytes(format);
        const double seconds = frame > 0 && format.rate > 0 ? double(bytes) / frame / format.rate : 0.0;
        const std::u16string codec = reader->codec_name();
        std::printf("codec               %s, %d ch, %d Hz, %d bit/s (%s)\n",
                    std::string(codec.begin(), codec.end()).c_str(), format.channels, format.rate, info->bit_rate(),
                    argv[1]);
        std::printf("audio seconds       %.3f (the reader says %.3f)\n", seconds, info->duration());
        std::printf("cpu seconds         %.4f\n", cpu);
        std::printf("realtime factor     %.1f x\n", cpu > 0 ? seconds / cpu : 0.0);
        if (format_changed) std::printf("stopped             at a change of format, as the player does\n");
        if (!info->is_valid()) std::printf("reader              reported a read error\n");
        rc = bytes > 0 ? 0 : 1;
    }
    std::fclose(out);
    std::filesystem::remove(link_host, ec);
    return rc;
}
