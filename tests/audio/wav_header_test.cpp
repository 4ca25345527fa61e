#include "audio/wav_header.h"

#include "tests/audio/wav_fixtures.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

namespace audio {
namespace {

using namespace wav_fixtures;

struct ReadCase {
    const char* name;
    Layout layout;
    bool ok;
    uint32_t data_offset;
};

Bytes list_chunk(size_t n) {
    return chunk("LIST", Bytes(n, 'x'));
}

TEST(WaveHeaderPCM, ReadsOrRefusesLayouts) {
    const ReadCase cases[] = {
        {"plain 44-byte header", {}, true, 44},
        {"fmt of 18 bytes",
         [] {
             Layout l;
             l.fmt_size = 18;
             return l;
         }(),
         true, 46},
        {"LIST between fmt and data",
         [] {
             Layout l;
             l.before_data = list_chunk(26);
             return l;
         }(),
         true, 78},
        {"two chunks before data",
         [] {
             Layout l;
             l.before_data = list_chunk(4);
             auto f = chunk("fact", Bytes(4, 0));
             l.before_data.insert(l.before_data.end(), f.begin(), f.end());
             return l;
         }(),
         true, 68},
        {"chunk between WAVE and fmt",
         [] {
             Layout l;
             l.before_fmt = list_chunk(4);
             return l;
         }(),
         false, 0},
        {"format tag 2",
         [] {
             Layout l;
             l.tag = 2;
             return l;
         }(),
         false, 0},
        {"no channels",
         [] {
             Layout l;
             l.channels = 0;
             return l;
         }(),
         false, 0},
        {"4 bits a sample",
         [] {
             Layout l;
             l.bits = 4;
             return l;
         }(),
         false, 0},
        {"fmt shorter than its fields",
         [] {
             Layout l;
             l.fmt_size = 12;
             return l;
         }(),
         false, 0},
        {"8-bit stereo",
         [] {
             Layout l;
             l.bits = 8;
             l.channels = 2;
             return l;
         }(),
         true, 44},
        {"24-bit",
         [] {
             Layout l;
             l.bits = 24;
             return l;
         }(),
         true, 44},
        // Sizes that a player or recorder would take for its buffers.
        {"18 channels",
         [] {
             Layout l;
             l.channels = 18;
             return l;
         }(),
         true, 44},
        {"19 channels",
         [] {
             Layout l;
             l.channels = 19;
             return l;
         }(),
         false, 0},
        {"65535 channels",
         [] {
             Layout l;
             l.channels = 65535;
             l.rate = 48000;
             return l;
         }(),
         false, 0},
        {"64 bits a sample",
         [] {
             Layout l;
             l.bits = 64;
             return l;
         }(),
         false, 0},
        {"block align not one frame",
         [] {
             Layout l;
             l.block_align = 60000;
             return l;
         }(),
         false, 0},
        {"block align of a stereo frame in mono",
         [] {
             Layout l;
             l.block_align = 4;
             return l;
         }(),
         false, 0},
        {"rate 0",
         [] {
             Layout l;
             l.rate = 0;
             return l;
         }(),
         false, 0},
        {"rate 999 Hz",
         [] {
             Layout l;
             l.rate = 999;
             return l;
         }(),
         false, 0},
        {"rate 768 kHz",
         [] {
             Layout l;
             l.rate = 768000;
             return l;
         }(),
         true, 44},
        {"rate 4 GHz",
         [] {
             Layout l;
             l.rate = 0xFFFFFFF0u;
             return l;
         }(),
         false, 0},
    };
    testing_support::TempDevice dev;
    for (const ReadCase& c : cases) {
        write_file(dev.host("Temp/h.wav"), wav(c.layout, ramp16(10)));
        FileStream f(u"\\Temp\\h.wav", 0);
        WaveHeaderPCM h;
        EXPECT_EQ(h.read(f), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(h.data_offset, c.data_offset) << c.name;
            EXPECT_EQ(h.data_size, 20u) << c.name;
            EXPECT_EQ(h.channels, c.layout.channels) << c.name;
            EXPECT_EQ(h.bits, c.layout.bits) << c.name;
            EXPECT_EQ(h.sample_rate, c.layout.rate) << c.name;
        }
    }
}

TEST(WaveHeaderPCM, CraftedChunkSizesEndTheSearch) {
    struct Case {
        const char* name;
        uint32_t size;  // stated size of a chunk before "data"
    } cases[] = {
        {"wraps to its own header in 32 bits", 0xFFFFFFF8u},
        {"beyond the file", 1000},
        {"largest", 0xFFFFFFFFu},
    };
    testing_support::TempDevice dev;
    for (const Case& c : cases) {
        Layout l;
        put_id(l.before_data, "LIST");
        put_u32(l.before_data, c.size);
        write_file(dev.host("Temp/c.wav"), wav(l, ramp16(10)));
        FileStream f(u"\\Temp\\c.wav", 0);
        WaveHeaderPCM h;
        EXPECT_FALSE(h.read(f)) << c.name;
    }
}

TEST(WaveHeaderPCM, TruncatedHeadersAreRefused) {
    testing_support::TempDevice dev;
    const Bytes full = wav(Layout{}, ramp16(4));
    for (size_t n : {0, 3, 11, 12, 20, 35, 39, 43}) {
        write_file(dev.host("Temp/t.wav"), Bytes(full.begin(), full.begin() + long(n)));
        FileStream f(u"\\Temp\\t.wav", 0);
        WaveHeaderPCM h;
        EXPECT_FALSE(h.read(f)) << n << " bytes";
    }
}

TEST(WaveHeaderPCM, WritesTheCanonicalLayout) {
    testing_support::TempDevice dev;
    std::filesystem::create_directories(dev.host("Temp"));
    {
        FileStream f(u"\\Temp\\w.wav", 1);
        WaveHeaderPCM h;
        h.channels = 2;
        h.bits = 16;
        h.sample_rate = 22050;
        h.block_align = 4;
        h.avg_bytes_per_sec = 88200;
        h.data_size = 400;
        h.riff_size = 436;
        ASSERT_TRUE(h.write(f));
    }
    const Bytes b = read_bytes(dev.host("Temp/w.wav"));
    ASSERT_EQ(b.size(), 44u);
    struct Field {
        size_t at;
        uint32_t value;
        int width;
    } fields[] = {{4, 436, 4},    {16, 16, 4}, {20, 1, 2},  {22, 2, 2},  {24, 22050, 4},
                  {28, 88200, 4}, {32, 4, 2},  {34, 16, 2}, {40, 400, 4}};
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    for (const Field& f : fields)
        EXPECT_EQ(f.width == 4 ? get_u32(b, f.at) : get_u16(b, f.at), f.value) << "offset " << f.at;
}

TEST(WaveHeaderPCM, ReadsWhatSoxAndFfmpegWrite) {
    testing_support::TempDevice dev;
    std::filesystem::create_directories(dev.host("Temp"));
    struct Case {
        const char* name;
        std::vector<std::string> command;
        uint32_t rate;
        int channels;
    } cases[] = {
        {"sox",
         {"sox", "-n", "-r", "11025", "-c", "2", "-b", "16", dev.host("Temp/s.wav").string(), "synth", "0.1", "sine",
          "440"},
         11025,
         2},
        {"ffmpeg (LIST chunk)",
         {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=440:d=0.1:r=16000", "-c:a", "pcm_s16le",
          dev.host("Temp/s.wav").string()},
         16000,
         1},
    };
    for (const Case& c : cases) {
        const auto made = testing_support::run_tool(c.command);
        ASSERT_EQ(made.status, 0) << c.name << ": " << made.out;
        FileStream f(u"\\Temp\\s.wav", 0);
        WaveHeaderPCM h;
        ASSERT_TRUE(h.read(f)) << c.name;
        EXPECT_EQ(h.sample_rate, c.rate) << c.name;
        EXPECT_EQ(h.channels, c.channels) << c.name;
        EXPECT_EQ(std::to_string(h.data_size / h.block_align), ffprobe(dev.host("Temp/s.wav"), "duration_ts"))
            << c.name;
    }
}

}  // namespace
}  // namespace audio
