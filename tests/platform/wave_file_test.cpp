// The WAV layout the microphone and sndPlaySound read, on crafted headers.
#include "platform/wave/wav_file.h"
#include "tests/platform/wave_test_support.h"

#include <unistd.h>

namespace {

using namespace wave_testing;

Bytes chunk(const char* id, const Bytes& body, std::uint32_t declared) {
    Bytes b(id, id + 4);
    put32(b, declared);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}
Bytes chunk(const char* id, const Bytes& body) {
    return chunk(id, body, std::uint32_t(body.size()));
}

// With `with_extension`, the 18-byte form: a cbSize of 0 after the fields.
Bytes fmt_body(int tag, int channels, int rate, int bits, bool with_extension = false) {
    Bytes b;
    put16(b, std::uint16_t(tag));
    put16(b, std::uint16_t(channels));
    put32(b, std::uint32_t(rate));
    put32(b, std::uint32_t(rate * channels * bits / 8));
    put16(b, std::uint16_t(channels * bits / 8));
    put16(b, std::uint16_t(bits));
    if (with_extension) put16(b, 0);
    return b;
}

Bytes riff(const std::vector<Bytes>& chunks) {
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
    return chunk("RIFF", body);
}

struct Case {
    const char* name;
    Bytes file;
    bool ok;
    std::uint64_t data_offset;
    std::uint64_t data_bytes;
};

TEST(WavLayout, CraftedHeaders) {
    const Bytes audio(100, 7);
    const Bytes fmt = chunk("fmt ", fmt_body(1, 1, 8000, 16));
    const Case cases[] = {
        {"plain", riff({fmt, chunk("data", audio)}), true, 44, 100},
        {"LIST before data", riff({fmt, chunk("LIST", Bytes(26)), chunk("data", audio)}), true, 78, 100},
        {"odd chunk is padded", riff({fmt, chunk("junk", Bytes(3)), Bytes(1), chunk("data", audio)}), true, 56, 100},
        {"18-byte fmt", riff({chunk("fmt ", fmt_body(1, 2, 8000, 16, true)), chunk("data", audio)}), true, 46, 100},
        {"data size 0 reads to the end", riff({fmt, chunk("data", audio, 0)}), true, 44, 100},
        {"data size past the end reads to the end", riff({fmt, chunk("data", audio, 0xFFFFFFFF)}), true, 44, 100},
        {"chunk size past the end", riff({fmt, chunk("LIST", Bytes(4), 0xFFFFFFF0), chunk("data", audio)}), false, 0,
         0},
        {"no data", riff({fmt}), false, 0, 0},
        {"data before fmt", riff({chunk("data", audio), fmt}), false, 0, 0},
        {"not PCM", riff({chunk("fmt ", fmt_body(2, 1, 8000, 4)), chunk("data", audio)}), false, 0, 0},
        {"0 channels", riff({chunk("fmt ", fmt_body(1, 0, 8000, 16)), chunk("data", audio)}), false, 0, 0},
        {"4 bits", riff({chunk("fmt ", fmt_body(1, 1, 8000, 4)), chunk("data", audio)}), false, 0, 0},
        {"short fmt", riff({chunk("fmt ", Bytes(8)), chunk("data", audio)}), false, 0, 0},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, 0, 0},
        {"empty", Bytes{}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char path[] = "/tmp/voxtrel-wav-XXXXXX";
        int fd = ::mkstemp(path);
        ASSERT_GE(fd, 0);
        ::close(fd);
        write_file(path, c.file);
        std::FILE* f = std::fopen(path, "rb");
        ce::wave::WavLayout layout;
        std::string why;
        EXPECT_EQ(ce::wave::read_wav_layout(f, layout, why), c.ok) << why;
        std::fclose(f);
        std::remove(path);
        if (!c.ok) continue;
        EXPECT_EQ(layout.data_offset, c.data_offset);
        EXPECT_EQ(layout.data_bytes, c.data_bytes);
    }
}

}  // namespace
