// Constant tables of MPEG audio layer III, generated from
// audio/mp3enc/data/mpeg-audio-tables.json by audio/mp3enc/data/gen_tables.py.
#pragma once

#include <cstdint>

namespace mp3enc::tables {

// One Huffman table: codes and lengths in index order, index = x * ylen + y
// (for the quadruple tables 32 and 33: 8v + 4w + 2x + y). Tables 4 and 14
// do not exist and have no codes.
struct HuffmanTable {
    int xlen;
    int ylen;
    int linbits;
    const uint32_t* codes;
    const uint8_t* lengths;
};

constexpr int kHuffmanTableCount = 34;
constexpr int kCount1TableA = 32;
constexpr int kCount1TableB = 33;
extern const HuffmanTable kHuffman[kHuffmanTableCount];

// Synthesis window D[i] * 65536, exact. The analysis window is D / 32.
extern const int32_t kSynthesisWindow[512];

struct BandBoundaries {
    int rate;
    int bounds[23];
};
constexpr int kLongBandRates = 9;
extern const BandBoundaries kLongBands[kLongBandRates];

// kbit/s by [version][index]: version 1 MPEG-1, 0 MPEG-2 and 2.5.
extern const int kLayer3BitRates[2][16];

extern const uint8_t kSlen1[16];
extern const uint8_t kSlen2[16];

}  // namespace mp3enc::tables
