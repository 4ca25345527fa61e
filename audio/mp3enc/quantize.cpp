// MP3 encoder: three-quarter power, quantisation, Huffman bit counting and
// table choice, the global-gain search and the bit reservoir.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "audio/mp3enc/state.h"
#include "audio/mp3enc/tables.h"

namespace mp3enc {

namespace {

// Chords of 2^8 v^(3/4) over [4^r, 4^(r+1)) (the first over [1, 4)):
// a and c are floor(2^14 slope) and floor(2^14 intercept).
struct Chord {
    int64_t a;
    int64_t c;
};
constexpr Chord kPow34[16] = {
    {2556326, 1637977},    {1807595, 4632900},     {1278163, 13103820},    {903797, 0x02358A22},
    {639081, 0x063F9666},  {451898, 0x11AC5111},   {319540, 0x31FCB332},   {225949, 0x8D62888A},
    {159770, 0x18FE59995}, {112974, 0x46B144454},  {79885, 0xC7F2CCCAB},   {56487, 0x2358A222A6},
    {39942, 0x63F966655D}, {28243, 0x11AC5111534}, {19971, 0x31FCB332AEC}, {14121, 0x8D62888A9A5},
};

constexpr int kSubdivision[23][2] = {
    {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 3}, {2, 3},
    {3, 4}, {3, 4}, {3, 4}, {4, 5}, {4, 5}, {4, 6}, {5, 6}, {5, 6}, {5, 7}, {6, 7}, {6, 7},
};

// The partition of MPEG-2 scalefactors for long blocks without intensity stereo.
constexpr int kMpeg2Partition[4] = {6, 5, 5, 5};

using u128 = unsigned __int128;

int popcount4(int index) {
    return __builtin_popcount(static_cast<unsigned>(index));
}

}  // namespace

const int64_t* step_table() {
    static int64_t table[256];
    static std::once_flag once;
    std::call_once(once, [] {
        for (int g = 0; g < 256; ++g) {
            if (g < 210) {
                table[g] = static_cast<int64_t>(std::floor(std::pow(2.0, 14 + 0.1875 * (210 - g))));
            } else {
                table[g] = -static_cast<int64_t>(std::floor(std::pow(2.0, 14 + 0.1875 * (g - 210))));
            }
        }
    });
    return table;
}

uint64_t pow34(uint64_t v) {
    if (v >= (uint64_t{1} << 32)) return uint64_t{1} << 32;
    const int row = v < 4 ? 0 : (63 - __builtin_clzll(v)) / 2;
    return (kPow34[row].a * static_cast<int64_t>(v) + kPow34[row].c) >> 14;
}

void quantize_granule(const uint64_t* xrpow, uint32_t* ix, int64_t e) {
    if (e > 0) {
        const uint64_t zero_below = 0x260DED288CE7ull / static_cast<uint64_t>(e);
        for (int i = 0; i < kGranuleLines; ++i) {
            const uint64_t p = xrpow[i];
            if (p < zero_below) {
                ix[i] = 0;
                continue;
            }
            const auto t = static_cast<uint64_t>((u128{p} * static_cast<uint64_t>(e)) >> 32);
            ix[i] = static_cast<uint32_t>((t + 6642) >> 14);
        }
    } else {
        const auto d = static_cast<uint64_t>(-e);
        const uint64_t zero_below = d * 155871;
        for (int i = 0; i < kGranuleLines; ++i) {
            const uint64_t p = xrpow[i];
            if (p < zero_below) {
                ix[i] = 0;
                continue;
            }
            const uint64_t u = p / d;
            ix[i] = static_cast<uint32_t>(((u >> 4) + 6642) >> 14);
        }
    }
}

int count_pairs(int table, const uint32_t* ix, int begin, int end) {
    if (table == 0 || begin >= end) return 0;
    const int code_table = table == 14 ? 16 : table;
    const tables::HuffmanTable& h = tables::kHuffman[code_table];
    const int linbits = h.linbits;
    int bits = 0;
    for (int i = begin; i < end; i += 2) {
        uint32_t x = ix[i];
        uint32_t y = ix[i + 1];
        if (linbits > 0) {
            if (x >= 15) {
                bits += linbits;
                x = 15;
            }
            if (y >= 15) {
                bits += linbits;
                y = 15;
            }
        }
        bits += h.lengths[x * h.ylen + y] + (x != 0) + (y != 0);
    }
    return bits;
}

namespace {

uint32_t max_value(const uint32_t* ix, int begin, int end) {
    uint32_t m = 0;
    for (int i = begin; i < end; ++i) m = std::max(m, ix[i]);
    return m;
}

int pick_esc_table(const uint32_t* ix, int begin, int end, uint32_t m, int* bits) {
    const uint32_t v = m - 15;
    int second = 24;
    while (second < 31 && ((1u << tables::kHuffman[second].linbits) - 1) < v) ++second;
    int first = second - 8;
    while (first < 23 && ((1u << tables::kHuffman[first].linbits) - 1) < v) ++first;
    const int a = count_pairs(first, ix, begin, end);
    const int b = count_pairs(second, ix, begin, end);
    if (b < a) {
        *bits += b;
        return second;
    }
    *bits += a;
    return first;
}

}  // namespace

int pick_table(const uint32_t* ix, int begin, int end, int* bits) {
    const uint32_t m = max_value(ix, begin, end);
    if (m == 0) return 0;
    if (m == 1) {
        *bits += count_pairs(1, ix, begin, end);
        return 1;
    }
    if (m <= 3) {
        const int t1 = m == 2 ? 2 : 5;
        const int t2 = m == 2 ? 3 : 6;
        const int a = count_pairs(t1, ix, begin, end);
        const int b = count_pairs(t2, ix, begin, end);
        if (b < a) {
            *bits += b;
            return t2;
        }
        *bits += a;
        return t1;
    }
    if (m <= 15) {
        static constexpr int kStart[12] = {7, 7, 10, 10, 13, 13, 13, 13, 13, 13, 13, 13};
        const int start = kStart[m - 4];
        int best = start;
        int best_bits = count_pairs(start, ix, begin, end);
        const int b2 = count_pairs(start + 1, ix, begin, end);
        if (b2 < best_bits) {
            best = start + 1;
            best_bits = b2;
        }
        const int b3 = count_pairs(start + 2, ix, begin, end);
        if (b3 < best_bits) {
            best = start + 2;
            best_bits = b3;
        }
        *bits += best_bits;
        return best;
    }
    return pick_esc_table(ix, begin, end, m, bits);
}

int count_granule_bits(State* s, uint32_t* ix, const uint64_t* xrpow, GranuleInfo* gi) {
    const int64_t e = step_table()[gi->global_gain];
    uint64_t limit;
    if (e > 0) {
        limit = 0x0803800000000000ull / static_cast<uint64_t>(e);
    } else {
        limit = static_cast<uint64_t>(-e) * 0x80380000ull;
    }
    for (int i = 0; i < kGranuleLines; ++i) {
        if (xrpow[i] > limit) return 100000;
    }
    quantize_granule(xrpow, ix, e);

    int i = kGranuleLines;
    while (i > 1 && ix[i - 1] == 0 && ix[i - 2] == 0) i -= 2;
    gi->count1 = i;

    int a = 0;
    int b = 0;
    const uint8_t* len_a = tables::kHuffman[tables::kCount1TableA].lengths;
    while (i > 3 && (ix[i - 4] | ix[i - 3] | ix[i - 2] | ix[i - 1]) <= 1) {
        const int index = static_cast<int>(8 * ix[i - 4] + 4 * ix[i - 3] + 2 * ix[i - 2] + ix[i - 1]);
        const int signs = popcount4(index);
        a += len_a[index] + signs;
        b += 4 + signs;
        i -= 4;
    }
    int bits;
    if (b < a) {
        gi->count1table_select = 1;
        bits = b;
    } else {
        gi->count1table_select = 0;
        bits = a;
    }
    gi->big_values = i;
    gi->table_select[0] = gi->table_select[1] = gi->table_select[2] = 0;
    gi->region0_count = gi->region1_count = 0;
    if (i == 0) return bits;

    gi->region0_count = s->region_table[i - 2];
    gi->region1_count = s->region_table[i - 1];
    int a1 = s->long_bounds[gi->region0_count + 1];
    int a2 = s->long_bounds[gi->region0_count + gi->region1_count + 2];
    if (a2 < i) gi->table_select[2] = pick_table(ix, a2, i, &bits);
    a1 = std::min(a1, i);
    a2 = std::min(a2, i);
    if (a1 > 0) gi->table_select[0] = pick_table(ix, 0, a1, &bits);
    if (a1 < a2) gi->table_select[1] = pick_table(ix, a1, a2, &bits);
    return bits;
}

void region_table_init(State* s) {
    const int* bounds = s->long_bounds;
    for (int n = 2; n <= kGranuleLines; n += 2) {
        int k = 1;
        while (k < 22 && bounds[k] < n) ++k;
        const int r0 = kSubdivision[k][0];
        const int r1 = kSubdivision[k][1];
        int region0 = r0;
        while (region0 >= 0 && bounds[region0 + 1] > n) --region0;
        if (region0 < 0) region0 = r0;
        int region1 = r1;
        while (region1 >= 0 && bounds[region1 + region0 + 2] > n) --region1;
        if (region1 < 0) region1 = r1;
        s->region_table[n - 2] = static_cast<uint8_t>(region0);
        s->region_table[n - 1] = static_cast<uint8_t>(region1);
    }
}

void search_step(State* s, GranuleInfo* gi, const uint64_t* xrpow, int ch, int target) {
    enum { kNone, kUp, kDown } direction = kNone;
    const int start = s->last_gain[ch];
    int step = s->search_step;
    int gain = start;
    gi->global_gain = gain;
    int bits = count_granule_bits(s, s->ix_work, xrpow, gi);
    bool over = false;
    while (step != 1) {
        if (over) step /= 2;
        if (bits > target) {
            if (direction == kDown && !over) {
                step /= 2;
                over = true;
            }
            direction = kUp;
            gain += step;
            if (gain > 255) break;
        } else {
            if (bits == target) break;
            if (direction == kUp && !over) {
                step /= 2;
                over = true;
            }
            direction = kDown;
            gain -= step;
            if (gain < 0) break;
        }
        gi->global_gain = gain;
        bits = count_granule_bits(s, s->ix_work, xrpow, gi);
    }
    s->search_step = (start - gain) / 4 != 0 ? 4 : 2;
    s->last_gain[ch] = gi->global_gain;
    while (bits > target - gi->part2_length && gi->global_gain < 255) {
        ++gi->global_gain;
        bits = count_granule_bits(s, s->ix_work, xrpow, gi);
    }
    gi->part2_3_length = bits;
    std::memcpy(gi->ix, s->ix_work, sizeof(gi->ix));
}

void reset_granule(GranuleInfo* gi) {
    gi->part2_3_length = 0;
    gi->big_values = 0;
    gi->count1 = 0;
    gi->scalefac_compress = 0;
    gi->global_gain = 210;
    gi->table_select[0] = gi->table_select[1] = gi->table_select[2] = 0;
    gi->region0_count = gi->region1_count = 0;
    gi->preflag = gi->scalefac_scale = gi->count1table_select = gi->part2_length = 0;
    gi->sfb_lmax = 21;
    gi->sfb_smax = 12;
    std::memcpy(gi->nr_of_sfb, kMpeg2Partition, sizeof(gi->nr_of_sfb));
    std::memset(gi->slen, 0, sizeof(gi->slen));
    std::memset(gi->scalefac_l, 0, sizeof(gi->scalefac_l));
    std::memset(gi->scalefac_s, 0, sizeof(gi->scalefac_s));
}

void reservoir_begin(Encoder* p, int /*mean_bits*/, int frame_bits) {
    State* s = p->state.get();
    const int limit = s->frame_limit;
    if (frame_bits > limit || p->reservoir_off) {
        s->reservoir_max = 0;
    } else {
        s->reservoir_max = std::min(limit - frame_bits, p->version == 1 ? 4088 : 2040);
    }
}

void reservoir_targets(const Encoder* p, int mean_bits, int* target, int* extra) {
    const State* s = p->state.get();
    int t = mean_bits;
    int excess = 0;
    const int high = s->reservoir_max * 9 / 10;
    if (s->reservoir_size > high) {
        excess = s->reservoir_size - high;
        t += excess;
    } else if (!p->reservoir_off) {
        // (int)(M - 0.1 M) for every M >= 0 a frame can have.
        t = mean_bits * 9 / 10;
    }
    *target = t;
    *extra = std::max(std::min(s->reservoir_size, s->reservoir_max * 6 / 10) - excess, 0);
}

void granule_targets(const Encoder* p, int mean_bits, int targets[2], int* maximum) {
    int t = 0;
    int x = 0;
    reservoir_targets(p, mean_bits, &t, &x);
    *maximum = std::min(t + x, 4095);
    const int channels = p->state->channels;
    for (int ch = 0; ch < channels; ++ch) targets[ch] = std::min(t / channels, 4095);
}

void ms_rescale(int targets[2], int maximum) {
    const int sum = targets[0] + targets[1];
    if (sum > maximum) {
        const int t0 = targets[0];
        const int t1 = targets[1];
        targets[0] = maximum * t0 / sum;
        targets[1] = maximum * t1 / sum;
    }
}

void reservoir_account(Encoder* p, int mean_bits, const GranuleInfo* gi) {
    State* s = p->state.get();
    s->reservoir_size += mean_bits / s->channels - gi->part2_3_length;
}

void reservoir_end(Encoder* p, int mean_bits) {
    State* s = p->state.get();
    if (s->channels == 2 && (mean_bits & 1)) s->reservoir_size += 1;
    int stuffing = s->reservoir_size % 8;
    if (s->reservoir_size - stuffing > s->reservoir_max) {
        stuffing += s->reservoir_size - stuffing - s->reservoir_max;
    }
    s->reservoir_size -= stuffing;
    s->stuffing = stuffing;
}

namespace {

void finish_scalefactors(State* s, int gr, int ch) {
    for (int g = 0; g < 4; ++g) s->scfsi[ch][g] = 0;
    if (s->granules == 2 && gr == 1) {
        // Every scalefactor is zero, so granule 1 always shares granule 0's.
        for (int g = 0; g < 4; ++g) s->scfsi[ch][g] = 1;
    }
}

}  // namespace

void allocate_frame(Encoder* p) {
    State* s = p->state.get();
    int frame_bits = 0;
    int mean_bits = 0;
    frame_budget(p, &frame_bits, &mean_bits);
    reservoir_begin(p, mean_bits, frame_bits);
    for (int gr = 0; gr < s->granules; ++gr) {
        int targets[2] = {0, 0};
        int maximum = 0;
        granule_targets(p, mean_bits, targets, &maximum);
        if (s->mode_extension == 2) {
            int64_t* l = s->gi[gr][0].xr;
            int64_t* r = s->gi[gr][1].xr;
            for (int i = 0; i < kGranuleLines; ++i) {
                const int64_t a = l[i];
                const int64_t b = r[i];
                l[i] = ((a + b) * 11585) >> 14;
                r[i] = ((a - b) * 11585) >> 14;
            }
            ms_rescale(targets, maximum);
        }
        for (int ch = 0; ch < s->channels; ++ch) {
            GranuleInfo* gi = &s->gi[gr][ch];
            reset_granule(gi);
            uint64_t sum = 0;
            for (int i = 0; i < kGranuleLines; ++i) {
                const int64_t v = gi->xr[i];
                const uint64_t mag = v < 0 ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
                s->xrpow[i] = pow34(mag);
                sum += mag;
            }
            if (sum > 0) {
                search_step(s, gi, s->xrpow, ch, targets[ch]);
            } else {
                std::memset(gi->ix, 0, sizeof(gi->ix));
            }
            finish_scalefactors(s, gr, ch);
            reservoir_account(p, mean_bits, gi);
        }
    }
    reservoir_end(p, mean_bits);
}

}  // namespace mp3enc
