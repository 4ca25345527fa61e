#include "audio/chain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace audio {
namespace {

AudioBuffer bytes_of(int32_t n, AudioFormat f, uint8_t fill = 0) {
    SharedBuffer b(n);
    if (n > 0) std::memset(b.writable_data(), fill, size_t(n));
    return AudioBuffer(b, f);
}

struct FrameCase {
    int32_t length;
    AudioFormat format;
    int32_t frames;
};

TEST(FrameCount, CountsWholeFramesOnly) {
    const FrameCase cases[] = {
        {0, {2, 16, 44100}, 0},  // empty whatever the format
        {0, {0, 0, 0}, 0},      {4410, {1, 16, 22050}, 2205},
        {7, {2, 16, 44100}, 1},  // partial frame dropped
        {3, {1, 8, 8000}, 3},   {6, {1, 24, 48000}, 2},
        {5, {0, 0, 0}, 0},  // no format: no frames, no division by zero
    };
    for (const FrameCase& c : cases) {
        EXPECT_EQ(frame_count(bytes_of(c.length, c.format)), c.frames)
            << c.length << " bytes, " << c.format.channels << "x" << c.format.bits;
    }
}

TEST(AudioFormat, EqualOnlyWhenAllThreeMatch) {
    EXPECT_TRUE(audio_format_equal({1, 16, 8000}, {1, 16, 8000}));
    EXPECT_FALSE(audio_format_equal({1, 16, 8000}, {2, 16, 8000}));
    EXPECT_FALSE(audio_format_equal({1, 16, 8000}, {1, 8, 8000}));
    EXPECT_FALSE(audio_format_equal({1, 16, 8000}, {1, 16, 8001}));
}

// Records everything pushed to it.
class Sink : public Consumer {
public:
    void on_data(const AudioBuffer& b) override { got.push_back(b); }
    std::vector<AudioBuffer> got;
};

// Hands out a fixed list of buffers, then empty ones.
class ListSource : public Producer {
public:
    AudioBuffer get_data(int32_t n) override {
        requests.push_back(n);
        if (next >= list.size()) return AudioBuffer::empty();
        return list[next++];
    }
    std::vector<AudioBuffer> list;
    size_t next = 0;
    std::vector<int32_t> requests;
};

TEST(Chain, UnlinkedEndsGiveNothingAndDropQuietly) {
    Sink c;
    const AudioBuffer b = pull_from_source(&c, 100);
    EXPECT_EQ(b.length(), 0);
    EXPECT_TRUE(audio_format_equal(b.format, {0, 0, 0}));

    ListSource p;
    push_to_sink(&p, bytes_of(10, {1, 16, 8000}));  // nothing to see, nothing crashes
    EXPECT_EQ(p.sink(), nullptr);
}

TEST(Chain, ConnectRelinksAndUnlinks) {
    ListSource p;
    Sink c1, c2;
    connect(&p, &c1);
    EXPECT_EQ(p.sink(), &c1);
    EXPECT_EQ(c1.source(), &p);

    connect(&p, &c2);
    EXPECT_EQ(c1.source(), nullptr);
    EXPECT_EQ(c2.source(), &p);
    EXPECT_EQ(p.sink(), &c2);

    push_to_sink(&p, bytes_of(4, {1, 16, 8000}));
    EXPECT_TRUE(c1.got.empty());
    ASSERT_EQ(c2.got.size(), 1u);

    connect(&p, nullptr);
    EXPECT_EQ(p.sink(), nullptr);
    EXPECT_EQ(c2.source(), nullptr);
}

// Doubles every byte count: a stand-in decoder whose output is distinguishable.
class Doubler : public PullDecoder {
public:
    AudioBuffer decode(const AudioBuffer& in) override {
        ++decodes;
        SharedBuffer out(in.length() * 2);
        for (int32_t i = 0; i < in.length(); ++i)
            out.writable_data()[2 * i] = out.writable_data()[2 * i + 1] = in.bytes()[i];
        return AudioBuffer(out, {1, 16, 8000});
    }
    int32_t units_for_frames(int32_t n) override { return n; }
    int decodes = 0;
};

TEST(PullDecoder, HandsOutWhatItHoldsBeforePullingAgain) {
    ListSource src;
    src.list.push_back(bytes_of(3000, {1, 8, 8000}, 7));  // decodes to 3,000 16-bit frames
    Doubler dec;
    connect(&src, &dec);

    const AudioBuffer first = dec.get_data(1000);
    EXPECT_EQ(frame_count(first), 1000);
    EXPECT_EQ(src.requests.size(), 1u);

    EXPECT_EQ(frame_count(dec.get_data(1000)), 1000);
    EXPECT_EQ(frame_count(dec.get_data(5000)), 1000);  // the rest it held
    EXPECT_EQ(src.requests.size(), 1u);                // without pulling

    const AudioBuffer end = dec.get_data(1000);
    EXPECT_EQ(end.length(), 0);
    EXPECT_EQ(dec.get_data(1000).length(), 0);
    EXPECT_EQ(dec.decodes, 1);
    connect(&src, nullptr);
}

TEST(PullDecoder, ResetDropsHeldAudio) {
    ListSource src;
    src.list.push_back(bytes_of(100, {1, 8, 8000}, 1));
    src.list.push_back(bytes_of(100, {1, 8, 8000}, 2));
    Doubler dec;
    connect(&src, &dec);
    ASSERT_EQ(frame_count(dec.get_data(10)), 10);
    dec.reset();
    const AudioBuffer next = dec.get_data(10);
    ASSERT_EQ(frame_count(next), 10);
    EXPECT_EQ(next.bytes()[0], 2);  // from the second unit, nothing left of the first
    connect(&src, nullptr);
}

TEST(PullDecoder, DecodesWhatIsPushed) {
    Doubler dec;
    Sink out;
    connect(&dec, &out);
    dec.on_data(bytes_of(5, {1, 8, 8000}, 9));
    ASSERT_EQ(out.got.size(), 1u);
    EXPECT_EQ(out.got[0].length(), 10);
    connect(&dec, nullptr);
}

}  // namespace
}  // namespace audio
