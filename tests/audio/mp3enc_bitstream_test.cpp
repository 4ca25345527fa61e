// Bit stream of the MP3 encoder: ancillary fill, side information, the
// silent stream bit for bit, and the generated tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "audio/mp3enc/state.h"
#include "audio/mp3enc/tables.h"
#include "mp3enc_test_support.h"

namespace {

std::vector<uint8_t> fill(int bits) {
    const auto p = mp3enc::create_with_defaults();
    mp3enc::State* s = p->state.get();
    mp3enc::init_bitstream(s);
    mp3enc::fill_ancillary(s, bits);
    std::vector<uint8_t> out(64);
    const int n = mp3enc::copy_output(s, out.data(), 0);
    out.resize(n);
    return out;
}

std::vector<uint8_t> bytes(const std::string& text, std::initializer_list<uint8_t> more = {}) {
    std::vector<uint8_t> v(text.begin(), text.end());
    v.insert(v.end(), more);
    return v;
}

TEST(Mp3EncAncillary, FillCases) {
    struct Row {
        int bits;
        std::vector<uint8_t> expected;
    };
    const Row rows[] = {
        {8, bytes("V")},
        {16, bytes("VX")},
        {40, bytes("VXTR", {0x55})},        // fewer than 32 left: no version text
        {72, bytes("VXTR1.01.")},           // five characters fill the 40 bits left
        {88, bytes("VXTR1.01.0", {0x55})},  // then single alternating bits
    };
    for (const Row& r : rows) EXPECT_EQ(fill(r.bits), r.expected) << r.bits;
}

TEST(Mp3EncAncillary, SingleBitsAlternateAcrossCalls) {
    const auto p = mp3enc::create_with_defaults();
    mp3enc::State* s = p->state.get();
    mp3enc::init_bitstream(s);
    mp3enc::fill_ancillary(s, 3);  // 0 1 0
    mp3enc::fill_ancillary(s, 5);  // 1 0 1 0 1
    mp3enc::fill_ancillary(s, 8);  // "V"
    mp3enc::fill_ancillary(s, 4);  // 0 1 0 1
    mp3enc::fill_ancillary(s, 4);  // 0 1 0 1
    std::vector<uint8_t> out(8);
    ASSERT_EQ(mp3enc::copy_output(s, out.data(), 0), 3);
    EXPECT_EQ(out[0], 0x55);
    EXPECT_EQ(out[1], 'V');
    EXPECT_EQ(out[2], 0x55);
}

TEST(Mp3EncSideInfo, TableFourteenIsWrittenAsSixteen) {
    const auto p = mp3enc::create_encoder(44100, 1, 64);
    mp3enc::State* s = p->state.get();
    for (int gr = 0; gr < 2; ++gr) mp3enc::reset_granule(&s->gi[gr][0]);
    s->gi[0][0].table_select[1] = 14;
    s->gi[0][0].big_values = 20;
    mp3enc::build_side_info(p.get(), 1664);
    const auto si = mp3test::parse_side_info(s->queue[0].bytes, 1, 1);
    EXPECT_EQ(si.gr[0][0].table_select[1], 16);
    EXPECT_EQ(s->gi[0][0].table_select[1], 16);
    EXPECT_EQ(s->queue[1].write_timing, 1664);
}

// Frames of a stream with their side information.
struct Walk {
    std::vector<mp3test::FrameHeader> frames;
    std::vector<mp3test::SideInfo> side;
};

Walk walk(const std::vector<uint8_t>& s, int channels) {
    Walk w;
    w.frames = mp3test::frames_of(s);
    for (const auto& f : w.frames) w.side.push_back(mp3test::parse_side_info(&s[f.offset], f.version, channels));
    return w;
}

std::vector<uint8_t> silent_stream() {
    return mp3test::encode(mp3test::Pcm(44100, 0), 44100, 1, 64);
}

TEST(Mp3EncSilence, EveryFrameIsUnsearchedAndSharesScalefactors) {
    const auto s = silent_stream();
    const Walk w = walk(s, 1);
    // 44100 + 1728 samples to encode: 40 frames of 1152.
    ASSERT_EQ(w.frames.size(), 40u);
    int previous_begin = 0;
    for (size_t i = 0; i < w.frames.size(); ++i) {
        const auto& si = w.side[i];
        for (int gr = 0; gr < 2; ++gr) {
            EXPECT_EQ(si.gr[gr][0].global_gain, 210) << i;
            EXPECT_EQ(si.gr[gr][0].part2_3_length, 0) << i;
            EXPECT_EQ(si.gr[gr][0].big_values, 0) << i;
            EXPECT_EQ(si.gr[gr][0].scalefac_compress, 0) << i;
            EXPECT_EQ(si.gr[gr][0].window_switching, 0) << i;
        }
        for (int g = 0; g < 4; ++g) EXPECT_EQ(si.scfsi[0][g], 1) << i;
        EXPECT_LE(si.main_data_begin, 511) << i;
        EXPECT_GE(si.main_data_begin, i == 0 ? 0 : std::min(previous_begin, 400)) << i;
        previous_begin = si.main_data_begin;
    }
    EXPECT_EQ(w.side[0].main_data_begin, 0);
    // The stream ends at the end of its last frame; what the reservoir cannot
    // keep is filled with the ancillary text, written where the main data stands
    // (up to 511 bytes before the frame that pays for it).
    EXPECT_EQ(w.frames.back().offset + w.frames.back().length, s.size());
    const std::string text(s.end() - 700, s.end());
    EXPECT_NE(text.find("VXTR1.01.0"), std::string::npos);
}

TEST(Mp3EncSilence, MatchesTheGoldenStream) {
    const auto s = silent_stream();
    const std::string golden = std::string(VOXTREL_SOURCE_DIR) + "/tests/audio/data/silence-44100-mono-64.mp3";
    if (std::getenv("VOXTREL_UPDATE_GOLDEN") != nullptr) {
        mp3test::write_file(golden, s.data(), s.size());
    }
    const auto want = testing_support::read_bytes(golden);
    ASSERT_FALSE(want.empty()) << golden;
    EXPECT_EQ(s, want);
    const auto d = mp3test::decode_with_libmad(s);
    EXPECT_EQ(d.errors, 0);
    for (int16_t v : d.left) ASSERT_EQ(v, 0);
}

TEST(Mp3EncStereo, IdenticalChannelsLeaveTheSideEmpty) {
    struct Row {
        const char* name;
        int sign;  // right = sign * left
        int silent_channel;
    };
    const Row rows[] = {{"SameSignal", 1, 1}};
    for (const Row& r : rows) {
        auto pcm = mp3test::noise(44100, 2, 0.5, 0.3);
        for (size_t i = 0; i < pcm.size(); i += 2) pcm[i + 1] = static_cast<int16_t>(r.sign * pcm[i]);
        const auto s = mp3test::encode(pcm, 44100, 2, 128);
        const Walk w = walk(s, 2);
        ASSERT_GT(w.frames.size(), 10u) << r.name;
        int coded = 0;
        for (size_t i = 0; i < w.frames.size(); ++i) {
            EXPECT_EQ(w.frames[i].mode, 1) << r.name;
            EXPECT_EQ(w.frames[i].mode_extension, 2) << r.name;
            for (int ch = 0; ch < 2; ++ch)
                for (int g = 0; g < 4; ++g) EXPECT_EQ(w.side[i].scfsi[ch][g], 1) << r.name << i;
            for (int gr = 0; gr < 2; ++gr) {
                EXPECT_EQ(w.side[i].gr[gr][r.silent_channel].part2_3_length, 0) << r.name << i;
                coded += w.side[i].gr[gr][1 - r.silent_channel].part2_3_length;
            }
        }
        EXPECT_GT(coded, 0) << r.name;
    }
}

TEST(Mp3EncReservoir, OffAt320AndBoundedBelow) {
    struct Row {
        uint32_t rate;
        int channels;
        int kbps;
        int max_begin;
    };
    const Row rows[] = {
        {44100, 2, 320, 0}, {44100, 1, 64, 511}, {22050, 1, 32, 255}, {44100, 2, 128, 511}, {8000, 1, 8, 255}};
    for (const Row& r : rows) {
        const auto pcm = mp3test::noise(static_cast<int>(r.rate), r.channels, 1.0, 0.3);
        const auto s = mp3test::encode(pcm, r.rate, r.channels, r.kbps);
        const Walk w = walk(s, r.channels);
        ASSERT_GT(w.frames.size(), 5u);
        int largest = 0;
        for (const auto& si : w.side) largest = std::max(largest, si.main_data_begin);
        EXPECT_LE(largest, r.max_begin) << r.kbps;
    }
}

// Every code table is prefix-free and complete, so no code word in the data
// was mistyped into another.
TEST(Mp3EncTables, HuffmanCodesArePrefixFreeAndComplete) {
    for (int t = 0; t < mp3enc::tables::kHuffmanTableCount; ++t) {
        const auto& h = mp3enc::tables::kHuffman[t];
        if (h.codes == nullptr) continue;
        const int n = h.xlen * h.ylen;
        double kraft = 0;
        for (int i = 0; i < n; ++i) {
            kraft += std::ldexp(1.0, -h.lengths[i]);
            for (int j = 0; j < n; ++j) {
                if (i == j || h.lengths[j] > h.lengths[i]) continue;
                const uint32_t prefix = h.codes[i] >> (h.lengths[i] - h.lengths[j]);
                ASSERT_FALSE(prefix == h.codes[j]) << "table " << t << " codes " << i << " " << j;
            }
        }
        EXPECT_DOUBLE_EQ(kraft, 1.0) << "table " << t;
    }
}

TEST(Mp3EncTables, GeneratedSourceIsUpToDate) {
    const std::string src = VOXTREL_SOURCE_DIR;
    testing_support::ToolOptions stdout_only;
    stdout_only.merge_stderr = false;
    const auto r = testing_support::run_tool(
        {"python3", src + "/audio/mp3enc/data/gen_tables.py", src + "/audio/mp3enc/data/mpeg-audio-tables.json"},
        stdout_only);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, testing_support::read_file(src + "/audio/mp3enc/tables.cpp"));
}

}  // namespace
