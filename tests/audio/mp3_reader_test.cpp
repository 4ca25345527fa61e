#include "audio/mp3_reader.h"
#include "audio/mp3_decoder.h"
#include "foundation/log.h"
#include "foundation/registry.h"

#include "tests/audio/decode_fixtures.h"
#include "tests/support/device_log.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

namespace audio {
namespace {

using namespace wav_fixtures;
using namespace decode_fixtures;

Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes text_bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

void put_be32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// An APE tag with one "Title" item: header, item, footer.
Bytes ape_tag(const std::string& title) {
    Bytes item;
    put_u32(item, uint32_t(title.size()));
    put_u32(item, 0);
    item = cat(cat(item, text_bytes(std::string("Title", 6))), text_bytes(title));
    auto block = [&](bool header) {
        Bytes b = text_bytes("APETAGEX");
        put_u32(b, 2000);
        put_u32(b, uint32_t(item.size() + 32));  // items and footer
        put_u32(b, 1);
        put_u32(b, 0x80000000u | (header ? 0x20000000u : 0));
        b.resize(32, 0);
        return b;
    };
    return cat(cat(block(true), item), block(false));
}

// An ID3v2 frame: its id, size (synchsafe from version 4 on), no flags.
Bytes id3v2_frame(int version, const char* id, const Bytes& body) {
    Bytes f = text_bytes(std::string(id, 4));
    const uint32_t n = uint32_t(body.size());
    const uint32_t size =
        version >= 4 ? (n & 0x7F) | (n & 0x3F80) << 1 | (n & 0x1FC000) << 2 | (n & 0xFE00000) << 3 : n;
    f.resize(10, 0);
    put_be32(f, 4, size);
    return cat(f, body);
}

// An ID3v2 tag: 10-byte header with a synchsafe size, the frames, padding,
// and (version 4) a footer when asked for.
Bytes id3v2_tag(int version, const std::vector<Bytes>& frames, size_t padding, bool footer) {
    Bytes body;
    for (const Bytes& f : frames) body = cat(body, f);
    body.resize(body.size() + padding, 0);
    auto block = [&](const char* id) {
        Bytes b = text_bytes(id);
        b.push_back(uint8_t(version));
        b.push_back(0);
        b.push_back(footer ? 0x10 : 0);
        const uint32_t n = uint32_t(body.size());
        for (int shift : {21, 14, 7, 0}) b.push_back(uint8_t((n >> shift) & 0x7F));
        return b;
    };
    Bytes tag = cat(block("ID3"), body);
    return footer ? cat(tag, block("3DI")) : tag;
}

// Start and length of each MPEG audio frame, walked from the first header.
struct Frame {
    size_t offset, length;
};
std::vector<Frame> walk_frames(const Bytes& s, size_t from = 0) {
    std::vector<Frame> out;
    MpegHeader h;
    for (size_t at = from; at + 4 <= s.size() && parse_mpeg_header(&s[at], h); at += size_t(h.frame_length))
        out.push_back({at, size_t(h.frame_length)});
    return out;
}

TEST(MpegHeaderParse, FieldsOfEachVersionAndLayer) {
    struct Case {
        uint8_t b[4];
        bool usable;
        MpegHeader h;  // version, layer, channels, rate, kbit/s, length, samples
    } cases[] = {
        {{0xFF, 0xFB, 0x90, 0x64}, true, {1, 3, 2, 44100, 128, 417, 1152}},
        {{0xFF, 0xFB, 0x92, 0x64}, true, {1, 3, 2, 44100, 128, 418, 1152}},  // padded
        {{0xFF, 0xF3, 0x40, 0xC4}, true, {2, 3, 1, 22050, 32, 104, 576}},
        {{0xFF, 0xF5, 0x84, 0x44}, true, {2, 2, 2, 24000, 64, 384, 1152}},
        {{0xFF, 0xE3, 0x18, 0xC4}, true, {3, 3, 1, 8000, 8, 72, 576}},
        {{0xFF, 0xFF, 0x90, 0x00}, true, {1, 1, 2, 44100, 288, 312, 384}},
        // MPEG-2.5 layer II: parsed, but longer than a frame buffer.
        {{0xFF, 0xE5, 0xE8, 0x00}, true, {3, 2, 2, 8000, 160, 2880, 1152}},
        // The reserved version code is taken as MPEG-2.5.
        {{0xFF, 0xEB, 0x18, 0xC4}, true, {3, 3, 1, 8000, 8, 72, 576}},
        {{0xFF, 0xFB, 0x00, 0x64}, false, {}},  // free format
        {{0xFF, 0xFB, 0xF0, 0x64}, false, {}},  // bit-rate index 15
        {{0xFF, 0xFB, 0x9C, 0x64}, false, {}},  // sample-rate index 3
        {{0xFF, 0xF9, 0x90, 0x64}, false, {}},  // layer 00
        {{0xFF, 0xDB, 0x90, 0x64}, false, {}},  // sync one bit short
        {{0x00, 0x00, 0x00, 0x00}, false, {}},
    };
    for (const Case& c : cases) {
        MpegHeader h;
        ASSERT_EQ(parse_mpeg_header(c.b, h), c.usable) << int(c.b[1]) << " " << int(c.b[2]);
        if (!c.usable) continue;
        EXPECT_EQ(h.version, c.h.version);
        EXPECT_EQ(h.layer, c.h.layer);
        EXPECT_EQ(h.channels, c.h.channels);
        EXPECT_EQ(h.sample_rate, c.h.sample_rate);
        EXPECT_EQ(h.bit_rate, c.h.bit_rate);
        EXPECT_EQ(h.frame_length, c.h.frame_length);
        EXPECT_EQ(h.samples, c.h.samples);
    }
}

TEST(MadConvert, ClipsAndCarriesTheTruncationError) {
    struct Case {
        std::vector<mad_fixed_t> in;
        std::vector<int16_t> out;
    } cases[] = {
        {{0x10000000}, {32767}},
        {{-0x10000000}, {-32768}},
        {{0x7FFFFFFF, 0x7FFFFFFF}, {32767, 32767}},  // no overflow with the carried error
        {{-0x7FFFFFFF - 1}, {-32768}},
        {{0x1000, 0x1000, 0x1000, 0x1000}, {0, 1, 0, 1}},  // half a step each
        {{0x2000, -0x2000}, {1, -1}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(c.in.size() * 2);
        MadDecoder::convert(c.in.data(), nullptr, int32_t(c.in.size()), 1, out.data());
        for (size_t i = 0; i < c.out.size(); ++i) EXPECT_EQ(int16_t(out[2 * i] | out[2 * i + 1] << 8), c.out[i]) << i;
    }
    // Each channel carries its own error.
    const mad_fixed_t left[2] = {0x1000, 0x1000}, right[2] = {0, 0};
    uint8_t out[8];
    MadDecoder::convert(left, right, 2, 2, out);
    EXPECT_EQ(out[4] | out[5] << 8, 1);
    EXPECT_EQ(out[6] | out[7] << 8, 0);
}

class Mp3Files : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dev.host("Temp")); }
    std::filesystem::path host(const std::string& name) { return dev.host("Temp/" + name); }
    static std::u16string device(const std::string& name) {
        return u"\\Temp\\" + std::u16string(name.begin(), name.end());
    }
    // A tone encoded by lame with the given options.
    bool lame(const std::string& name, int rate, int channels, double seconds, const std::string& options) {
        return make_tone(host("src.wav"), rate, channels, seconds) &&
               sh("lame --quiet " + options + " " + quoted(host("src.wav")) + " " + quoted(host(name)));
    }
    static int frames_of(AudioFileReader& r) {
        int n = 0;
        while (r.info()->is_valid()) {
            Producer* reader = dynamic_cast<Producer*>(r.info());
            if (!reader || reader->get_data(1).length() == 0) break;
            ++n;
        }
        return n;
    }
    testing_support::TempDevice dev;
};

// libmad and ffmpeg agree within a few steps of the last bit once the start
// is aligned (ffmpeg drops the encoder delay; libmad plays it).
TEST_F(Mp3Files, DecodesLikeFfmpeg) {
    struct Case {
        const char* name;
        int rate, channels;
        const char* options;
        int32_t bit_rate;  // 0: variable
    } cases[] = {
        {"cbr44.mp3", 44100, 2, "-b 128", 128000},     {"mpeg2.mp3", 22050, 1, "-b 32", 32000},
        {"mpeg25.mp3", 8000, 1, "-b 16", 16000},       {"vbr.mp3", 44100, 2, "-V 4", 0},
        {"js48.mp3", 48000, 2, "-b 192 -m j", 192000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(lame(c.name, c.rate, c.channels, 1.5, c.options));
        auto r = open_reader(device(c.name));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->codec_name(), kCodecMP3);
        EXPECT_EQ(r->info()->channels(), c.channels);
        EXPECT_EQ(r->info()->sample_rate(), c.rate);
        if (c.bit_rate) {
            EXPECT_EQ(r->info()->bit_rate(), c.bit_rate);
        }
        const Bytes ours = pull_all(*r->producer());
        const Bytes ff = ffmpeg_s16(host(c.name));
        ASSERT_GT(ff.size(), 0u);
        const size_t shift = best_shift(ff, ours, 4000 * size_t(c.channels), 3000);
        EXPECT_EQ(shift % size_t(c.channels), 0u);
        EXPECT_GT(snr_db(ff, ours, 0, shift), 60.0);
        EXPECT_LE(max_difference(ff, ours, 0, shift), 4);
        // Everything ffmpeg plays is there.
        EXPECT_GE(samples(ours), samples(ff) + shift);
        if (c.bit_rate) {
            const double probed =
                std::stod(wav_fixtures::tool_stdout({"ffprobe", "-v", "error", "-show_entries", "format=duration",
                                                     "-of", "csv=p=0", host(c.name).string()}));
            EXPECT_NEAR(r->info()->duration(), probed, 0.08);
        }
    }
}

// The file with its "Xing" summary frame replaced by a "VBRI" one under the
// same header, whose table gives the bytes of every ten audio frames.
Bytes with_vbri_summary(const Bytes& file) {
    const auto frames = walk_frames(file);
    constexpr size_t kPerEntry = 10;
    Bytes table;
    for (size_t i = 1; i < frames.size(); i += kPerEntry) {
        size_t bytes = 0;
        for (size_t j = i; j < std::min(frames.size(), i + kPerEntry); ++j) bytes += frames[j].length;
        table.push_back(uint8_t(bytes >> 8));
        table.push_back(uint8_t(bytes));
    }
    Bytes v = text_bytes("VBRI");
    v.resize(26, 0);
    auto be16 = [&](size_t at, size_t x) {
        v[at] = uint8_t(x >> 8);
        v[at + 1] = uint8_t(x);
    };
    be16(4, 1);   // version
    be16(8, 75);  // quality
    put_be32(v, 10, uint32_t(file.size()));
    put_be32(v, 14, uint32_t(frames.size() - 1));
    be16(18, table.size() / 2);
    be16(20, 1);  // scale
    be16(22, 2);  // bytes an entry
    be16(24, kPerEntry);
    v = cat(v, table);
    Bytes out = file;
    std::fill(out.begin() + 4, out.begin() + long(frames[0].length), 0);
    std::copy(v.begin(), v.end(), out.begin() + 36);
    return out;
}

// A summary frame in front (an encoder's "Xing" or "VBRI" for a variable
// rate, "Info" for a constant one) gives the duration by its frame count and
// the seek targets by its table; the frame itself is no audio. The signal is
// 5 s of near silence, then 5.3 s of noise, so that bytes and times part ways.
TEST_F(Mp3Files, SummaryFrameGivesDurationAndSeekTargets) {
    struct Case {
        const char* name;
        const char* lame;
        Bytes (*craft)(const Bytes&);
        bool constant_rate;
        double seek_tolerance;  // seconds; 0: no table, so no promise where a seek lands
    } cases[] = {
        {"XingWithTable", "-V 4", [](const Bytes& b) { return b; }, false, 0.1},
        {"XingWithoutTable", "-V 4",
         [](const Bytes& b) {
             Bytes out = b;
             out[36 + 7] &= uint8_t(~4);
             return out;
         },
         false, 0},
        {"Vbri", "-V 4", with_vbri_summary, false, 0.05},
        {"InfoOfAConstantRate", "-b 128", [](const Bytes& b) { return b; }, true, 0.03},
    };
    ASSERT_TRUE(sh("sox -n -r 44100 -c 2 -b 16 " + quoted(host("quiet.wav")) + " synth 5 sine 440 vol 0.001"));
    ASSERT_TRUE(sh("sox -n -r 44100 -c 2 -b 16 " + quoted(host("noise.wav")) + " synth 5.3 whitenoise vol 0.5"));
    ASSERT_TRUE(
        sh("sox " + quoted(host("quiet.wav")) + " " + quoted(host("noise.wav")) + " " + quoted(host("mix.wav"))));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            sh("lame --quiet " + std::string(c.lame) + " " + quoted(host("mix.wav")) + " " + quoted(host("made.mp3"))));
        const Bytes file = c.craft(read_bytes(host("made.mp3")));
        write_file(host("s.mp3"), file);
        const auto frames = walk_frames(file);
        ASSERT_EQ(frames.back().offset + frames.back().length, file.size());
        const double seconds = double(frames.size() - 1) * 1152 / 44100;
        auto r = open_reader(device("s.mp3"));
        ASSERT_TRUE(r);
        AudioSourceInfo* info = r->info();
        EXPECT_NEAR(info->duration(), seconds, 0.001);
        const double probed =
            std::stod(run("ffprobe -v error -show_entries format=duration -of csv=p=0 " + quoted(host("s.mp3"))));
        EXPECT_NEAR(info->duration(), probed, 0.03);
        EXPECT_EQ(info->size(), int32_t(file.size() - frames[0].length));
        if (c.constant_rate) {
            EXPECT_EQ(info->bit_rate(), 128000);
        } else {
            EXPECT_NEAR(info->bit_rate(), double(info->size()) * 8 / seconds, 1.0);
        }
        EXPECT_EQ(samples(pull_all(*r->producer())) / 2, (frames.size() - 1) * 1152);
        for (double t : {2.5, 5.0, 7.5, 10.0}) {
            r->prepare_seek();
            info->seek_time(t);
            // Where playing goes on: the first whole frame at the position.
            size_t k = 1;
            while (k < frames.size() && frames[k].offset - frames[0].length < size_t(info->position())) ++k;
            const double landed = double(k - 1) * 1152 / 44100;
            if (c.seek_tolerance > 0) {
                EXPECT_NEAR(landed, t, c.seek_tolerance) << t;
            }
            // No seek lands at the end; the first frames after one may fail
            // to decode (their reservoir lies before the seek).
            const double rest = double(samples(pull_all(*r->producer()))) / 2 / 44100;
            EXPECT_GT(rest, 0.05) << t;
            EXPECT_LE(rest, seconds - landed + 0.001) << t;
        }
    }
}

TEST_F(Mp3Files, PositionsAreBytesAndSeeksClamp) {
    ASSERT_TRUE(lame("s.mp3", 44100, 2, 2.0, "-b 128"));
    auto r = open_reader(device("s.mp3"));
    ASSERT_TRUE(r);
    AudioSourceInfo* info = r->info();
    EXPECT_DOUBLE_EQ(info->position_to_time(16000), 1.0);
    EXPECT_EQ(info->time_to_position(1.0), 16000);
    const int32_t size = info->size();
    // All but lame's "Info" frame in front.
    const Bytes file = read_bytes(host("s.mp3"));
    EXPECT_EQ(size, int32_t(file.size() - walk_frames(file)[0].length));
    struct Case {
        int32_t to, lands;
    } cases[] = {{-1000, 0}, {INT32_MIN, 0}, {size + 1000, size}, {size / 2, size / 2}, {0, 0}};
    const size_t total = pull_all(*r->producer()).size();
    for (const Case& c : cases) {
        r->prepare_seek();
        info->seek(c.to);
        EXPECT_EQ(info->position(), c.lands) << c.to;
        const size_t rest = pull_all(*r->producer()).size();
        // What is left scales with the bytes left, within a few frames.
        const double expected = double(total) * (size - c.lands) / size;
        EXPECT_NEAR(double(rest), expected, 4 * 4608.0) << c.to;
        EXPECT_TRUE(info->at_end());
    }
}

TEST_F(Mp3Files, Id3v1Title) {
    ASSERT_TRUE(lame("plain.mp3", 22050, 1, 0.5, "-b 32"));
    const Bytes plain = read_bytes(host("plain.mp3"));
    auto tag = [](const std::string& title, const std::string& artist) {
        Bytes t = {'T', 'A', 'G'};
        std::string fields = title;
        fields.resize(30, '\0');
        std::string a = artist;
        a.resize(30, '\0');
        fields += a;
        fields.resize(125, '\0');
        t.insert(t.end(), fields.begin(), fields.end());
        return t;
    };
    // Long enough that a whole ID3v1 tag's length follows the "TAG" in the
    // APE header's "APETAGEX".
    const std::string long_title =
        "An APE title, longer than the 125 bytes that an ID3v1 tag holds after its "
        "three letters, so that it looks like one";
    struct Case {
        const char* name;
        Bytes tail;
        std::u16string title;
        bool tail_is_data = false;  // what follows the audio is no tag the reader knows
    } cases[] = {
        {"none.mp3", {}, u"none.mp3"},
        {"four.mp3", tag(std::string("Four  \0\0 ", 10), "Someone"), u"Four"},
        {"empty.mp3", tag("", "Someone"), u"empty.mp3"},
        {"full.mp3", tag("A title of thirty characters!!", ""), u"A title of thirty characters!!"},
        {"followed.mp3",
         [&] {
             Bytes t = tag("Followed", "");
             t.resize(t.size() + 300, 0x55);
             return t;
         }(),
         u"Followed", true},
        // A field that holds "TAG" must not hide the tag itself.
        {"tagged.mp3", tag("Real", "TAG team"), u"Real"},
        // An APE tag after the ID3v1 tag ("APETAGEX" holds "TAG" too), or
        // before it, where taggers usually put it.
        {"ape-after.mp3", cat(tag("Real", ""), ape_tag(long_title)), u"Real"},
        {"ape-before.mp3", cat(ape_tag(long_title), tag("Real", "")), u"Real"},
        {"ape-only.mp3", ape_tag(long_title), u"ape-only.mp3"},
    };
    for (const Case& c : cases) {
        Bytes b = plain;
        b.insert(b.end(), c.tail.begin(), c.tail.end());
        write_file(host(c.name), b);
        auto r = open_reader(device(c.name));
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->title(), c.title) << c.name;
        // Tags at the end are no audio.
        EXPECT_EQ(r->info()->size(), int32_t(plain.size() + (c.tail_is_data ? c.tail.size() : 0))) << c.name;
    }
    // lame's own tag.
    ASSERT_TRUE(sh("lame --quiet -b 32 --id3v1-only --tt Lame\\ title " + quoted(host("src.wav")) + " " +
                   quoted(host("lame.mp3"))));
    EXPECT_EQ(read_id3v1_title(device("lame.mp3")), u"Lame title");
}

// Junk before the stream, with a header-like pattern whose frame would
// reach into the first real frame: no real frame may be lost, neither when
// playing from the start nor after a seek back to it.
TEST_F(Mp3Files, JunkBeforeTheStreamCostsNoFrame) {
    ASSERT_TRUE(lame("clean.mp3", 44100, 2, 0.5, "-b 128 -t"));  // the first frame is audio
    const Bytes clean = read_bytes(host("clean.mp3"));
    Bytes junk(100, 0x20);
    const uint8_t fake[4] = {0xFF, 0xFB, 0x90, 0x64};  // would claim 417 bytes
    std::copy(fake, fake + 4, junk.begin() + 40);
    junk.insert(junk.end(), clean.begin(), clean.end());
    write_file(host("junk.mp3"), junk);
    auto a = open_reader(device("clean.mp3"));
    auto b = open_reader(device("junk.mp3"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(frames_of(*b), frames_of(*a));
    EXPECT_EQ(b->info()->bit_rate(), 128000);
    EXPECT_EQ(b->info()->size(), a->info()->size());
    auto c = open_reader(device("clean.mp3"));
    auto d = open_reader(device("junk.mp3"));
    const Bytes want = pull_all(*c->producer());
    ASSERT_GT(want.size(), 0u);
    EXPECT_EQ(pull_all(*d->producer()), want);
    d->prepare_seek();
    d->info()->seek(0);
    EXPECT_EQ(pull_all(*d->producer()), want);
}

// An ID3v2 tag at the start is skipped by its size, whatever it holds: its
// bytes are neither searched for frames nor counted in size or duration.
TEST_F(Mp3Files, Id3v2TagAtTheStartIsSkipped) {
    ASSERT_TRUE(lame("bare.mp3", 44100, 2, 3.0, "-b 128"));
    const Bytes bare = read_bytes(host("bare.mp3"));
    // Three MPEG-2 mono headers 104 bytes apart: a stream of their own.
    Bytes false_stream(400, 0x20);
    for (size_t at : {10, 114, 218}) {
        const uint8_t h[4] = {0xFF, 0xF3, 0x40, 0xC4};
        std::copy(h, h + 4, false_stream.begin() + long(at));
    }
    Bytes cover(48 * 1024);
    uint32_t x = 11;
    for (uint8_t& b : cover) b = uint8_t((x = x * 1103515245 + 12345) >> 16);
    struct Case {
        const char* name;
        Bytes tag;
    } cases[] = {
        {"FalseStreamInAText", id3v2_tag(3, {id3v2_frame(3, "TXXX", false_stream)}, 0, false)},
        {"CoverAndFooter", id3v2_tag(4, {id3v2_frame(4, "APIC", cover)}, 0, true)},
        {"Padding", id3v2_tag(3, {id3v2_frame(3, "TIT2", text_bytes(std::string("\0Title", 6)))}, 4000, false)},
    };
    auto plain = open_reader(device("bare.mp3"));
    ASSERT_TRUE(plain);
    const Bytes want = pull_all(*plain->producer());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(host("tagged.mp3"), cat(c.tag, bare));
        auto r = open_reader(device("tagged.mp3"));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->info()->sample_rate(), 44100);
        EXPECT_EQ(r->info()->channels(), 2);
        EXPECT_EQ(r->info()->bit_rate(), 128000);
        EXPECT_EQ(r->info()->size(), plain->info()->size());
        EXPECT_DOUBLE_EQ(r->info()->duration(), plain->info()->duration());
        const double probed =
            std::stod(run("ffprobe -v error -show_entries format=duration -of csv=p=0 " + quoted(host("tagged.mp3"))));
        EXPECT_NEAR(r->info()->duration(), probed, 0.03);
        EXPECT_EQ(pull_all(*r->producer()), want);
    }
}

// Frames that cannot travel in one frame buffer are skipped, never read
// past it; the stream around them still plays.
TEST_F(Mp3Files, OverlongFramesAreSkipped) {
    Bytes crafted;
    const uint8_t long_frame[4] = {0xFF, 0xE5, 0xE8, 0x00};  // MPEG-2.5 layer II, 2880 bytes
    for (int i = 0; i < 40; ++i) {
        crafted.insert(crafted.end(), long_frame, long_frame + 4);
        crafted.resize(crafted.size() + 2876, uint8_t(i));
    }
    write_file(host("long.mp3"), crafted);
    EXPECT_FALSE(FileReaderMP3(device("long.mp3")).is_valid());

    ASSERT_TRUE(lame("good.mp3", 8000, 1, 1.0, "-b 16"));
    const Bytes good = read_bytes(host("good.mp3"));
    Bytes mixed(good.begin(), good.begin() + long(good.size() / 2));
    mixed.insert(mixed.end(), crafted.begin(), crafted.begin() + 3 * 2880);
    mixed.insert(mixed.end(), good.begin() + long(good.size() / 2), good.end());
    write_file(host("mixed.mp3"), mixed);
    auto r = open_reader(device("mixed.mp3"));
    ASSERT_TRUE(r);
    const Bytes decoded = pull_all(*r->producer());
    EXPECT_GE(decoded.size(), pull_all(*open_reader(device("good.mp3"))->producer()).size() - 4 * 1152);
}

TEST_F(Mp3Files, TruncatedOrGarbledFilesEndEarlyWithoutHarm) {
    ASSERT_TRUE(lame("t.mp3", 44100, 2, 1.0, "-b 128"));
    const Bytes whole = read_bytes(host("t.mp3"));
    const size_t full = pull_all(*open_reader(device("t.mp3"))->producer()).size();
    write_file(host("cut.mp3"), Bytes(whole.begin(), whole.begin() + long(whole.size() / 2) + 123));
    auto cut = open_reader(device("cut.mp3"));
    ASSERT_TRUE(cut);
    const size_t half = pull_all(*cut->producer()).size();
    EXPECT_LT(half, full);
    EXPECT_GT(half, full / 3);
    Bytes noisy = whole;
    uint32_t x = 7;
    for (size_t i = 2000; i < noisy.size(); i += 3) noisy[i] = uint8_t((x = x * 1103515245 + 12345) >> 16);
    write_file(host("noise.mp3"), noisy);
    if (auto r = open_reader(device("noise.mp3"))) {
        EXPECT_LE(pull_all(*r->producer()).size(), full + 4608);
    }
    // Short files: nothing or one frame, and no reader crash.
    for (size_t n : {size_t(0), size_t(3), size_t(417), size_t(420)}) {
        write_file(host("short.mp3"), Bytes(whole.begin(), whole.begin() + long(n)));
        if (auto r = open_reader(device("short.mp3"))) pull_all(*r->producer());
    }
}

TEST_F(Mp3Files, EmptyFileIsAnMp3AtItsEnd) {
    write_file(host("empty.mp3"), {});
    auto r = open_reader(device("empty.mp3"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->codec_name(), kCodecMP3);
    EXPECT_TRUE(r->info()->at_end());
    EXPECT_EQ(r->info()->channels(), 0);
    EXPECT_EQ(r->producer()->get_data(100).length(), 0);
}

// Sampling the bit rate of a file over 100 MB must not overflow the
// positions it computes.
TEST_F(Mp3Files, BitRateOfAFileOverOneHundredMegabytes) {
    ASSERT_TRUE(lame("one.mp3", 44100, 1, 1.0, "-b 128 -t"));  // no header frame
    const Bytes one = read_bytes(host("one.mp3"));
    {
        std::ofstream out(host("big.mp3"), std::ios::binary);
        for (int64_t written = 0; written < 115'000'000; written += int64_t(one.size()))
            out.write(reinterpret_cast<const char*>(one.data()), std::streamsize(one.size()));
    }
    FileReaderMP3 r(device("big.mp3"));
    ASSERT_TRUE(r.is_valid());
    EXPECT_EQ(r.bit_rate(), 128000);
    EXPECT_NEAR(r.duration(), 115'000'000 * 8.0 / 128000, 10.0);
    r.seek(r.size() - 100000);
    EXPECT_EQ(r.position(), r.size() - 100000);
    std::filesystem::remove(host("big.mp3"));
}

// A file that shrinks under the reader (a card pulled, a file cut by
// another program) ends the stream once, with a line in the log.
TEST_F(Mp3Files, ShortReadEndsTheStreamAndIsLogged) {
    ASSERT_TRUE(write_registry_dword(u"HKEY_CURRENT_USER\\Software\\QUARN", u"Log", 1));
    get_log() << "";
    ASSERT_TRUE(lame("shrinks.mp3", 44100, 2, 3.0, "-b 128"));
    const size_t whole = std::filesystem::file_size(host("shrinks.mp3"));
    {
        auto r = open_reader(device("shrinks.mp3"));
        ASSERT_TRUE(r);
        std::filesystem::resize_file(host("shrinks.mp3"), whole / 2);
        const size_t played = pull_all(*r->producer()).size();
        EXPECT_FALSE(r->info()->is_valid());
        EXPECT_TRUE(r->info()->at_end());
        EXPECT_LT(played, size_t(3.0 * 44100 * 4 * 0.7));
        EXPECT_EQ(r->producer()->get_data(1).length(), 0);
    }
    write_registry_dword(u"HKEY_CURRENT_USER\\Software\\QUARN", u"Log", 0);
    get_log() << "";
    std::string relative;
    for (char16_t c : log_file_path().substr(1)) relative += c == u'\\' ? '/' : char(c);
    const std::string text = testing_support::read_device_log(dev.host(relative));
    const std::string line = "FileReaderMP3::read_more error=";
    EXPECT_NE(text.find(line), std::string::npos);
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos);  // once
}

TEST(DecoderMP3Frames, DamagedFrameGivesNothingAndTheNextOneDecodes) {
    // One frame of digital silence, made by hand: 44.1 kHz stereo 128 kbit/s
    // with every side-information field zero decodes to silence.
    std::vector<uint8_t> frames(3 * 417 + kMp3FrameBufferBytes, 0);
    for (int i = 0; i < 3; ++i) {
        const uint8_t h[4] = {0xFF, 0xFB, 0x90, 0x04};
        std::copy(h, h + 4, frames.begin() + i * 417);
    }
    DecoderMP3 decoder;
    const AudioBuffer pcm = decoder.decode(AudioBuffer(SharedBuffer(kMp3FrameBufferBytes, frames.data()), {}));
    EXPECT_EQ(pcm.length(), 4608);
    EXPECT_EQ(pcm.format.channels, 2);
    EXPECT_EQ(pcm.format.bits, 16);
    EXPECT_EQ(pcm.format.rate, 44100);
    std::vector<uint8_t> bad(frames);
    bad[1] = 0x00;  // not a header
    EXPECT_EQ(decoder.decode(AudioBuffer(SharedBuffer(kMp3FrameBufferBytes, bad.data()), {})).length(), 0);
    EXPECT_EQ(decoder.decode(AudioBuffer(SharedBuffer(3, frames.data()), {})).length(), 0);
    EXPECT_EQ(decoder.decode(AudioBuffer(SharedBuffer(kMp3FrameBufferBytes, frames.data() + 417), {})).length(), 4608);
    decoder.reset();
    EXPECT_EQ(decoder.decode(AudioBuffer(SharedBuffer(kMp3FrameBufferBytes, frames.data() + 834), {})).length(), 4608);
}

}  // namespace
}  // namespace audio
