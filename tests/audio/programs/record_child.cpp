// record-child PATH CODEC RATE APPEND FIRST_FRAME
//
// Records into the file PATH of the device in VOXTREL_DEVICE through the
// writer of CODEC, as the recording queue feeds a writer: 200 ms of 16-bit
// mono at RATE at a time, in real time, until it is killed. APPEND 1 appends
// to the file. The audio is the test ramp, starting at sample FIRST_FRAME.
// After each buffer it prints "frames N", the frames handed over so far, so
// that a test can kill it part-way knowing what it had written.
#include "audio/codec_registry.h"
#include "tests/audio/wav_fixtures.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

class Source : public audio::Producer {
public:
    audio::AudioBuffer get_data(int32_t) override { return audio::AudioBuffer::empty(); }
};

std::u16string widen(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: record-child PATH CODEC RATE APPEND FIRST_FRAME\n");
        return 2;
    }
    const int32_t rate = std::atoi(argv[3]);
    const bool append = std::string(argv[4]) == "1";
    const long first = std::atol(argv[5]);
    auto writer = audio::create_writer(widen(argv[1]), widen(argv[2]), 1, 16, rate, 32000, append);
    if (!writer || !writer->status()->is_valid() || rate <= 0) {
        std::fprintf(stderr, "record-child: no writer for %s\n", argv[1]);
        return 1;
    }
    Source source;
    audio::connect(&source, writer->consumer());
    const int32_t frames = rate / 5;
    auto next = std::chrono::steady_clock::now();
    for (long done = 0;;) {
        const wav_fixtures::Bytes b = wav_fixtures::ramp16(size_t(frames), int(first + done));
        audio::push_to_sink(&source, audio::AudioBuffer(SharedBuffer(int32_t(b.size()), b.data()), {1, 16, rate}));
        if (!writer->status()->is_valid()) {
            std::fprintf(stderr, "record-child: the writer failed\n");
            return 1;
        }
        done += frames;
        std::printf("frames %ld\n", done);
        std::fflush(stdout);
        next += std::chrono::milliseconds(200);
        std::this_thread::sleep_until(next);
    }
}
