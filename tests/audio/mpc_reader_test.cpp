#include "audio/mpc_reader.h"

#include <gtest/gtest.h>

namespace audio {
namespace {

TEST(MpcSamples, FloatToSixteenBitsRoundsAndClamps) {
    struct Case {
        float in;
        int16_t out;
    } cases[] = {
        {0.0f, 0},     {1.0f, 32767},     {-1.0f, -32768},     {2.5f, 32767},     {-7.0f, -32768},
        {0.5f, 16384}, {1.4f / 32768, 1}, {-1.6f / 32768, -2}, {0.4f / 32768, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FileReaderMPC::to_int16(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace audio
