// Parameters, frame sizes, padding, headers and the frame loop of the MP3
// encoder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "audio/mp3enc/state.h"
#include "mp3enc_test_support.h"

namespace {

struct ParamCase {
    const char* name;
    uint32_t rate;
    int channels;
    int kbps;
    int out_rate;
    int bit_rate;
    int version;
    int granules;
    int frame_size;
    int bitrate_index;
    int samplerate_index;
    int lowpass;
    int lowpass_band;
    int side_info_len;
    int frame_bytes;  // unpadded
    int frac_slots;
    int reservoir_off;
};

const ParamCase kParamCases[] = {
    {"Mono22050At32", 22050, 1, 32, 22050, 32, 0, 1, 576, 4, 0, 7816, 22, 13, 104, 10800, 0},
    {"Mono44100At64", 44100, 1, 64, 44100, 64, 1, 2, 1152, 5, 0, 13673, 20, 21, 208, 43200, 0},
    {"Mono44100At96", 44100, 1, 96, 44100, 96, 1, 2, 1152, 7, 0, 18674, 27, 21, 313, 20700, 0},
    {"Mono44100At32Resampled", 44100, 1, 32, 22050, 32, 0, 1, 576, 4, 0, 7816, 22, 13, 104, 10800, 0},
    {"Mono8000At8Mpeg25", 8000, 1, 8, 8000, 8, 0, 1, 576, 1, 2, 2822, 22, 13, 72, 0, 0},
    {"Mono48000At40To32000", 48000, 1, 40, 32000, 40, 1, 2, 1152, 2, 2, 9332, 19, 21, 180, 0, 0},
    {"Stereo44100At320", 44100, 2, 320, 44100, 320, 1, 2, 1152, 14, 0, 22050, 31, 36, 1044, 39600, 1},
    {"Stereo44100At128", 44100, 2, 128, 44100, 128, 1, 2, 1152, 9, 0, 15402, 22, 36, 417, 42300, 0},
    {"Mono44100RateFromRatio", 44100, 1, 0, 44100, 64, 1, 2, 1152, 5, 0, 13673, 20, 21, 208, 43200, 0},
};

class Mp3EncParamTest : public ::testing::TestWithParam<ParamCase> {};

TEST_P(Mp3EncParamTest, DerivesTheCodingParameters) {
    const ParamCase& c = GetParam();
    const auto p = mp3enc::create_encoder(c.rate, c.channels, c.kbps);
    ASSERT_NE(p, nullptr);
    const mp3enc::State* s = p->state.get();
    EXPECT_EQ(p->output_rate, c.out_rate);
    EXPECT_EQ(p->bit_rate, c.bit_rate);
    EXPECT_EQ(p->version, c.version);
    EXPECT_EQ(s->granules, c.granules);
    EXPECT_EQ(mp3enc::get_framesize(p.get()), c.frame_size);
    EXPECT_EQ(s->bitrate_index, c.bitrate_index);
    EXPECT_EQ(s->samplerate_index, c.samplerate_index);
    EXPECT_EQ(p->lowpass_freq, c.lowpass);
    EXPECT_EQ(s->lowpass_band, c.lowpass_band);
    EXPECT_EQ(s->side_info_len, c.side_info_len);
    EXPECT_EQ(p->reservoir_off, c.reservoir_off);
    EXPECT_EQ(p->mode, c.channels == 2 ? 1u : 3u);
    int frame_bits = 0;
    int mean_bits = 0;
    mp3enc::frame_budget(p.get(), &frame_bits, &mean_bits);
    EXPECT_EQ(frame_bits, 8 * c.frame_bytes);
    EXPECT_EQ(mean_bits, (frame_bits - 8 * c.side_info_len) / c.granules);

    // The fractional slots are set on the first frame.
    std::vector<int16_t> zeros(1152, 0);
    std::vector<uint8_t> out(mp3enc::kBufferCapacity);
    for (int i = 0; i < 4 && !s->primed; ++i) {
        mp3enc::encode_buffer(p.get(), zeros.data(), zeros.data(), c.frame_size, out.data(), mp3enc::kBufferCapacity);
    }
    EXPECT_EQ(s->frac_slots, c.frac_slots);
}

INSTANTIATE_TEST_SUITE_P(Rates, Mp3EncParamTest, ::testing::ValuesIn(kParamCases),
                         [](const auto& row) { return std::string(row.param.name); });

struct RefusedCase {
    const char* name;
    uint32_t rate;
    int channels;
    int kbps;
};

const RefusedCase kRefused[] = {
    {"BitRateNotInTable", 44100, 1, 137},  {"NoChannels", 44100, 0, 64}, {"ThreeChannels", 44100, 3, 64},
    {"Mpeg2RateNotInTable", 22050, 1, 12}, {"NoInputRate", 0, 1, 64},    {"InputRateBeyondAudio", 4000000000u, 1, 64},
};

TEST(Mp3EncCreate, RefusesParametersWithoutHeader) {
    for (const RefusedCase& c : kRefused) {
        EXPECT_EQ(mp3enc::create_encoder(c.rate, c.channels, c.kbps), nullptr) << c.name;
    }
}

TEST(Mp3EncCreate, ChannelSetterRefusesAndKeepsDefault) {
    const auto p = mp3enc::create_with_defaults();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(mp3enc::set_num_channels(p.get(), 0), -1);
    EXPECT_EQ(mp3enc::set_num_channels(p.get(), 3), -1);
    EXPECT_EQ(p->channels, 0);
    EXPECT_EQ(mp3enc::set_num_channels(p.get(), 2), 0);
    EXPECT_EQ(p->channels, 2);
}

struct RateRow {
    int in;
    int out;
};

TEST(Mp3EncRates, MapsToStreamRates) {
    const RateRow rows[] = {{0, 8000},      {8000, 8000},   {8001, 11025},  {11025, 11025}, {11026, 12000},
                            {12001, 16000}, {16001, 22050}, {22051, 24000}, {24001, 32000}, {32001, 44100},
                            {44100, 44100}, {44101, 48000}, {96000, 48000}};
    for (const RateRow& r : rows) EXPECT_EQ(mp3enc::map_output_rate(r.in), r.out) << r.in;
}

TEST(Mp3EncRates, NearestBitRateKeepsTheLowerOnATie) {
    struct Row {
        int kbps, version, nearest;
    };
    const Row rows[] = {{36, 1, 32}, {37, 1, 40}, {72, 1, 64},   {1000, 1, 320}, {0, 1, 0},
                        {12, 0, 8},  {13, 0, 16}, {152, 0, 144}, {200, 0, 160}};
    for (const Row& r : rows) {
        EXPECT_EQ(mp3enc::nearest_bitrate(r.kbps, r.version), r.nearest) << r.kbps;
    }
}

struct HeaderCase {
    const char* name;
    uint32_t rate;
    int channels;
    int kbps;
    uint8_t header[4];
};

const HeaderCase kHeaders[] = {
    {"Mono44100At64", 44100, 1, 64, {0xFF, 0xFB, 0x50, 0xC4}},
    {"Stereo44100At128", 44100, 2, 128, {0xFF, 0xFB, 0x90, 0x64}},
    {"Mono22050At32", 22050, 1, 32, {0xFF, 0xF3, 0x40, 0xC4}},
    {"Mono8000At8", 8000, 1, 8, {0xFF, 0xE3, 0x18, 0xC4}},
};

TEST(Mp3EncStream, FirstFrameHeaderBytes) {
    for (const HeaderCase& c : kHeaders) {
        const auto pcm = mp3test::sine(static_cast<int>(c.rate), c.channels, 0.5, 440, 0.3);
        const auto s = mp3test::encode(pcm, c.rate, c.channels, c.kbps);
        ASSERT_GE(s.size(), 6u) << c.name;
        EXPECT_EQ(0, std::memcmp(s.data(), c.header, 4)) << c.name;
        // main_data_begin of the first frame is 0.
        EXPECT_EQ(s[4], 0) << c.name;
        EXPECT_EQ(s[5] & (c.rate >= 32000 ? 0x80 : 0x00), 0) << c.name;
    }
}

struct PaddingCase {
    const char* name;
    uint32_t rate;
    int channels;
    int kbps;
    std::vector<int> first_lengths;
};

TEST(Mp3EncStream, PaddingPattern) {
    const PaddingCase cases[] = {
        {"Mono22050At32", 22050, 1, 32, {104, 105, 104, 105, 104, 105}},
        {"Mono44100At64", 44100, 1, 64, {208, 209, 209, 209, 209, 209, 209, 209}},
        {"Mono8000At8", 8000, 1, 8, {72, 72, 72, 72, 72, 72}},
        {"Stereo44100At128", 44100, 2, 128, {417, 418, 418, 418, 418}},
    };
    for (const PaddingCase& c : cases) {
        const auto pcm = mp3test::noise(static_cast<int>(c.rate), c.channels, 1.0, 0.2);
        const auto s = mp3test::encode(pcm, c.rate, c.channels, c.kbps);
        const auto frames = mp3test::frames_of(s);
        ASSERT_GE(frames.size(), c.first_lengths.size()) << c.name;
        for (size_t i = 0; i < c.first_lengths.size(); ++i) {
            EXPECT_EQ(frames[i].length, c.first_lengths[i]) << c.name << " frame " << i;
        }
        // The flushed stream ends exactly at the end of its last frame.
        const auto& last = frames.back();
        EXPECT_EQ(last.offset + last.length, s.size()) << c.name;
    }
}

TEST(Mp3EncFrameLoop, SixCallsAndFlushGiveEightFrames) {
    const auto pcm = mp3test::sine(44100, 1, 6 * 1152 / 44100.0 + 1e-9, 1000, 0.3);
    ASSERT_EQ(pcm.size(), 6u * 1152);
    std::vector<int> per_call;
    const auto s = mp3test::encode(pcm, 44100, 1, 64, &per_call);
    ASSERT_EQ(per_call.size(), 7u);
    EXPECT_EQ(per_call[0], 0);  // 528 + 1152 held samples are not yet a frame
    for (int i = 1; i < 6; ++i) EXPECT_GT(per_call[i], 0) << i;
    const auto frames = mp3test::frames_of(s);
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_EQ(frames[0].length, 208);
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i].length, 209) << i;
    EXPECT_EQ(frames.back().offset + frames.back().length, s.size());
}

// With resampling each flush call adds fewer samples than a frame size; the
// flush still codes the whole input: 6 x 576 input samples are 1728 at the
// stream's rate, heard up to output sample 1728 + 1105.
TEST(Mp3EncFrameLoop, ResampledFlushKeepsTheEndOfTheInput) {
    const auto pcm = mp3test::sine(44100, 1, 6 * 576 / 44100.0 + 1e-9, 1000, 0.5);
    ASSERT_EQ(pcm.size(), 6u * 576);
    const auto s = mp3test::encode(pcm, 44100, 1, 32);
    const auto frames = mp3test::frames_of(s);
    EXPECT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames.back().offset + frames.back().length, s.size());
    const auto d = mp3test::decode_with_libmad(s);
    ASSERT_EQ(d.errors, 0);
    const size_t end = 1728 + 1105;
    ASSERT_GE(d.left.size(), end);
    double energy = 0;
    for (size_t i = end - 200; i < end - 40; ++i) energy += double(d.left[i]) * d.left[i];
    const double rms = std::sqrt(energy / 160) / 32768;
    EXPECT_GT(rms, 0.8 * 0.5 / std::sqrt(2.0));
}

TEST(Mp3EncFrameLoop, ZeroSamplesWriteNothingAndSmallCapacityKeepsTheBytes) {
    const auto p = mp3enc::create_encoder(44100, 1, 64);
    ASSERT_NE(p, nullptr);
    const auto pcm = mp3test::noise(44100, 1, 1.0, 0.3);
    std::vector<uint8_t> stream;
    std::vector<uint8_t> out(mp3enc::kBufferCapacity);
    const int16_t* x = pcm.data();
    EXPECT_EQ(mp3enc::encode_buffer(p.get(), x, nullptr, 1152, out.data(), mp3enc::kBufferCapacity), 0);
    // The second call makes a frame that does not fit in 10 bytes.
    EXPECT_EQ(mp3enc::encode_buffer(p.get(), x + 1152, nullptr, 1152, out.data(), 10), -1);
    // n = 0 returns at once, without the waiting bytes; more than the input
    // buffers hold is refused.
    EXPECT_EQ(mp3enc::encode_buffer(p.get(), x, nullptr, 0, out.data(), mp3enc::kBufferCapacity), 0);
    EXPECT_EQ(mp3enc::encode_buffer(p.get(), x, nullptr, 1153, out.data(), mp3enc::kBufferCapacity), -1);
    for (int call = 2; call < 30; ++call) {
        const int n =
            mp3enc::encode_buffer(p.get(), x + 1152 * call, nullptr, 1152, out.data(), mp3enc::kBufferCapacity);
        ASSERT_GE(n, 0);
        stream.insert(stream.end(), out.begin(), out.begin() + n);
    }
    std::vector<uint8_t> tail(mp3enc::flush_bound(p.get()));
    const int n = mp3enc::encode_flush(p.get(), tail.data(), static_cast<int>(tail.size()));
    ASSERT_GT(n, 0);
    stream.insert(stream.end(), tail.begin(), tail.begin() + n);
    // Nothing was lost: the stream is whole and decodes cleanly.
    const auto frames = mp3test::frames_of(stream);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().offset + frames.back().length, stream.size());
    const auto d = mp3test::decode_with_libmad(stream);
    EXPECT_EQ(d.errors, 0);
    EXPECT_EQ(static_cast<size_t>(d.frames), frames.size());
}

TEST(Mp3EncFlush, ReturnsTheWholeTailAtEveryBitRate) {
    struct Row {
        uint32_t rate;
        int channels;
        int kbps;
    };
    const Row rows[] = {{44100, 2, 320}, {48000, 2, 320}, {32000, 2, 320}, {44100, 1, 64},
                        {22050, 1, 32},  {24000, 2, 160}, {8000, 1, 8}};
    for (const Row& r : rows) {
        const auto p = mp3enc::create_encoder(r.rate, r.channels, r.kbps);
        ASSERT_NE(p, nullptr);
        const int n = mp3enc::get_framesize(p.get());
        const auto pcm = mp3test::noise(static_cast<int>(r.rate), 2, 6.0 * n / r.rate + 1e-9, 0.5);
        std::vector<int16_t> l(n), rr(n);
        std::vector<uint8_t> stream;
        std::vector<uint8_t> out(mp3enc::kBufferCapacity);
        for (int call = 0; call < 6; ++call) {
            for (int i = 0; i < n; ++i) {
                l[i] = pcm[2 * (call * n + i)];
                rr[i] = pcm[2 * (call * n + i) + 1];
            }
            const int b = mp3enc::encode_buffer(p.get(), l.data(), rr.data(), n, out.data(), mp3enc::kBufferCapacity);
            ASSERT_GE(b, 0);
            stream.insert(stream.end(), out.begin(), out.begin() + b);
        }
        const int bound = mp3enc::flush_bound(p.get());
        std::vector<uint8_t> tail(bound);
        // Too small a buffer is refused before anything is encoded.
        EXPECT_EQ(mp3enc::encode_flush(p.get(), tail.data(), bound - 1), -1);
        const int b = mp3enc::encode_flush(p.get(), tail.data(), bound);
        ASSERT_GT(b, 0) << r.kbps;
        // The bound is close: at most a frame above the tail.
        EXPECT_LE(bound - b, 1441) << r.kbps;
        stream.insert(stream.end(), tail.begin(), tail.begin() + b);
        const auto frames = mp3test::frames_of(stream);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.back().offset + frames.back().length, stream.size()) << r.kbps;
        const auto d = mp3test::decode_with_libmad(stream);
        EXPECT_EQ(d.errors, 0) << r.rate << " " << r.kbps;
        EXPECT_EQ(static_cast<size_t>(d.frames), frames.size()) << r.kbps;
    }
}

}  // namespace

namespace {

// Input rates that are no stream rate go through the resampler; the streams
// stay whole and decode at the derived rate.
TEST(Mp3EncResampler, UnusualInputRatesDecodeCleanly) {
    struct Row {
        uint32_t rate;
        int channels;
        int kbps;
        int stream_rate;
    };
    const Row rows[] = {{7000, 1, 16, 8000},    {11000, 2, 32, 11025}, {37800, 1, 64, 44100}, {96000, 2, 128, 48000},
                        {192000, 1, 64, 48000}, {44100, 1, 32, 22050}, {48000, 2, 64, 22050}};
    for (const Row& r : rows) {
        const auto pcm = mp3test::noise(static_cast<int>(r.rate), r.channels, 0.7, 0.5);
        const auto s = mp3test::encode(pcm, r.rate, r.channels, r.kbps);
        const auto frames = mp3test::frames_of(s);
        ASSERT_FALSE(frames.empty()) << r.rate;
        EXPECT_EQ(frames.back().offset + frames.back().length, s.size()) << r.rate;
        const auto d = mp3test::decode_with_libmad(s);
        EXPECT_EQ(d.errors, 0) << r.rate;
        EXPECT_EQ(d.rate, r.stream_rate) << r.rate;
        // The whole input is coded: its length at the stream's rate plus the delay.
        EXPECT_GE(d.left.size(), pcm.size() / r.channels * r.stream_rate / r.rate + 1105) << r.rate;
    }
}

}  // namespace

namespace {

TEST(Mp3EncResampler, FilterLengthAndRows) {
    struct Row {
        uint32_t rate;
        int kbps;
        float ratio;
        int length;  // 32 for an integral ratio, else 31 (each output takes length + 1 inputs)
        int bpc;     // 2 bpc + 1 filter rows
    };
    const Row rows[] = {{44100, 32, 2.0f, 32, 1}, {48000, 40, 1.5f, 31, 2}};
    for (const Row& r : rows) {
        const auto p = mp3enc::create_encoder(r.rate, 1, r.kbps);
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->state->resample_ratio, r.ratio);
        const auto pcm = mp3test::noise(static_cast<int>(r.rate), 1, 0.1, 0.3);
        std::vector<uint8_t> out(mp3enc::kBufferCapacity);
        mp3enc::encode_buffer(p.get(), pcm.data(), nullptr, mp3enc::get_framesize(p.get()), out.data(), 0);
        EXPECT_EQ(p->state->rs_filter_length, r.length) << r.rate;
        EXPECT_EQ(p->state->rs_bpc, r.bpc) << r.rate;
        // Every filter row sums to 1.
        for (int j = 0; j <= 2 * r.bpc; ++j) {
            float sum = 0;
            for (int i = 0; i <= r.length; ++i) sum += p->state->rs_rows[j][i];
            EXPECT_NEAR(sum, 1.0f, 1e-5f) << r.rate << " row " << j;
        }
    }
}

}  // namespace

namespace {

// However much was encoded before, a flush into mp3enc::flush_bound bytes
// succeeds and completes a stream that decodes.
TEST(Mp3EncFlush, BoundHoldsAfterAnyNumberOfCalls) {
    struct Row {
        uint32_t rate;
        int channels;
        int kbps;
    };
    const Row rows[] = {{44100, 1, 64}, {22050, 1, 32},  {44100, 2, 320},
                        {44100, 1, 32}, {16000, 1, 160}, {48000, 2, 256}};
    for (const Row& r : rows) {
        for (int calls : {0, 1, 2, 3, 7}) {
            const auto p = mp3enc::create_encoder(r.rate, r.channels, r.kbps);
            ASSERT_NE(p, nullptr);
            const int n = mp3enc::get_framesize(p.get());
            const auto pcm = mp3test::noise(static_cast<int>(r.rate), 1, 8.0 * n / r.rate, 0.8);
            std::vector<uint8_t> stream;
            std::vector<uint8_t> out(mp3enc::kBufferCapacity);
            for (int c = 0; c < calls; ++c) {
                const int count = c == calls - 1 ? n / 3 : n;  // the last call is short
                const int b = mp3enc::encode_buffer(p.get(), &pcm[c * n], &pcm[c * n], count, out.data(),
                                                    mp3enc::kBufferCapacity);
                ASSERT_GE(b, 0);
                stream.insert(stream.end(), out.begin(), out.begin() + b);
            }
            std::vector<uint8_t> tail(mp3enc::flush_bound(p.get()));
            const int b = mp3enc::encode_flush(p.get(), tail.data(), static_cast<int>(tail.size()));
            ASSERT_GT(b, 0) << r.rate << "/" << r.kbps << " after " << calls;
            stream.insert(stream.end(), tail.begin(), tail.begin() + b);
            const auto frames = mp3test::frames_of(stream);
            ASSERT_FALSE(frames.empty());
            EXPECT_EQ(frames.back().offset + frames.back().length, stream.size());
            const auto d = mp3test::decode_with_libmad(stream);
            EXPECT_EQ(d.errors, 0) << r.rate << "/" << r.kbps << " after " << calls;
        }
    }
}

}  // namespace

namespace {

// Calls of any size up to 1152 samples, also larger than the frame size of a
// 576-sample stream, make the same kind of whole, clean stream.
TEST(Mp3EncFrameLoop, CallsOfAnySizeMakeAWholeStream) {
    struct Row {
        uint32_t rate;
        int channels;
        int kbps;
    };
    const Row rows[] = {{44100, 1, 64}, {22050, 2, 64}, {16000, 1, 160}, {44100, 1, 32}};
    std::mt19937 gen(21);
    for (const Row& r : rows) {
        const auto p = mp3enc::create_encoder(r.rate, r.channels, r.kbps);
        ASSERT_NE(p, nullptr);
        const auto pcm = mp3test::noise(static_cast<int>(r.rate), 1, 3.0, 0.5);
        std::vector<uint8_t> stream;
        std::vector<uint8_t> out(mp3enc::kBufferCapacity);
        size_t pos = 0;
        while (pos + 1152 <= pcm.size()) {
            const int n = 1 + static_cast<int>(gen() % 1152);
            const int b = mp3enc::encode_buffer(p.get(), &pcm[pos], &pcm[pos], n, out.data(), mp3enc::kBufferCapacity);
            ASSERT_GE(b, 0);
            stream.insert(stream.end(), out.begin(), out.begin() + b);
            pos += n;
        }
        std::vector<uint8_t> tail(mp3enc::flush_bound(p.get()));
        const int b = mp3enc::encode_flush(p.get(), tail.data(), static_cast<int>(tail.size()));
        ASSERT_GT(b, 0);
        stream.insert(stream.end(), tail.begin(), tail.begin() + b);
        const auto frames = mp3test::frames_of(stream);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.back().offset + frames.back().length, stream.size()) << r.rate;
        const auto d = mp3test::decode_with_libmad(stream);
        EXPECT_EQ(d.errors, 0) << r.rate;
        EXPECT_GE(d.left.size() * r.rate / d.rate, pos) << r.rate;
    }
}

}  // namespace
