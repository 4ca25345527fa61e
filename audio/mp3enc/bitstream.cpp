// MP3 encoder: frame header and side information, Huffman-coded main data
// placed by main_data_begin, ancillary fill and the end of the stream.
#include <algorithm>
#include <cstring>

#include "audio/mp3enc/state.h"
#include "audio/mp3enc/tables.h"

namespace mp3enc {

namespace {

// Writes the fields of one side-information entry, most significant bit first.
struct FieldWriter {
    uint8_t* bytes;
    int bit = 0;
    void put(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if ((value >> i) & 1u) bytes[bit >> 3] |= static_cast<uint8_t>(0x80u >> (bit & 7));
            ++bit;
        }
    }
};

void write_pairs(State* s, const GranuleInfo* gi, int table, int begin, int end, int* bits) {
    if (table == 0 || begin >= end) return;
    const tables::HuffmanTable& h = tables::kHuffman[table];
    const int linbits = h.linbits;
    for (int i = begin; i < end; i += 2) {
        const uint32_t x = gi->ix[i];
        const uint32_t y = gi->ix[i + 1];
        const uint32_t cx = linbits > 0 ? std::min<uint32_t>(x, 15) : x;
        const uint32_t cy = linbits > 0 ? std::min<uint32_t>(y, 15) : y;
        const int index = static_cast<int>(cx * h.ylen + cy);
        int n = h.lengths[index];
        put_bits(s, h.codes[index], h.lengths[index]);
        if (linbits > 0 && x >= 15) {
            put_bits(s, x - 15, linbits);
            n += linbits;
        }
        if (x != 0) {
            put_bits(s, gi->xr[i] < 0 ? 1 : 0, 1);
            ++n;
        }
        if (linbits > 0 && y >= 15) {
            put_bits(s, y - 15, linbits);
            n += linbits;
        }
        if (y != 0) {
            put_bits(s, gi->xr[i + 1] < 0 ? 1 : 0, 1);
            ++n;
        }
        *bits += n;
    }
}

void write_quadruples(State* s, const GranuleInfo* gi, int* bits) {
    const tables::HuffmanTable& h =
        tables::kHuffman[gi->count1table_select ? tables::kCount1TableB : tables::kCount1TableA];
    for (int i = gi->big_values; i + 3 < gi->count1; i += 4) {
        const int index = static_cast<int>(8 * gi->ix[i] + 4 * gi->ix[i + 1] + 2 * gi->ix[i + 2] + gi->ix[i + 3]);
        put_bits(s, h.codes[index], h.lengths[index]);
        *bits += h.lengths[index];
        for (int k = 0; k < 4; ++k) {
            if (gi->ix[i + k] != 0) {
                put_bits(s, gi->xr[i + k] < 0 ? 1 : 0, 1);
                ++*bits;
            }
        }
    }
}

}  // namespace

void init_bitstream(State* s) {
    s->byte_index = -1;
    s->bit_index = 0;
    s->totbit = 0;
    s->build_index = 0;
    s->insert_index = 0;
    s->queue[0].write_timing = 0;
}

void put_bits(State* s, uint32_t value, int n) {
    while (n > 0) {
        if (s->bit_index == 0) {
            // The reservoir limits keep a frame's bits far below the buffer; a
            // broken invariant loses bits rather than memory.
            if (s->byte_index + 1 + s->side_info_len >= kBitBufferBytes) return;
            ++s->byte_index;
            s->bit_index = 8;
            SideInfoEntry& next = s->queue[s->insert_index];
            if (next.write_timing == s->totbit) {
                std::memcpy(s->bit_buffer + s->byte_index, next.bytes, s->side_info_len);
                s->byte_index += s->side_info_len;
                s->totbit += 8 * s->side_info_len;
                s->insert_index = (s->insert_index + 1) % 256;
            }
            s->bit_buffer[s->byte_index] = 0;
        }
        const int k = std::min(n, s->bit_index);
        const uint32_t part = (value >> (n - k)) & ((1u << k) - 1u);
        s->bit_index -= k;
        s->bit_buffer[s->byte_index] |= static_cast<uint8_t>(part << s->bit_index);
        n -= k;
        s->totbit += k;
    }
}

void build_side_info(Encoder* p, int frame_bits) {
    State* s = p->state.get();
    SideInfoEntry& e = s->queue[s->build_index];
    const int64_t timing = e.write_timing;
    std::memset(e.bytes, 0, sizeof(e.bytes));
    FieldWriter w{e.bytes};
    w.put(p->output_rate >= 16000 ? 0xFFF : 0xFFE, 12);
    w.put(static_cast<uint32_t>(p->version), 1);
    w.put(1, 2);
    w.put(1, 1);
    w.put(static_cast<uint32_t>(s->bitrate_index), 4);
    w.put(static_cast<uint32_t>(s->samplerate_index), 2);
    w.put(static_cast<uint32_t>(s->padding), 1);
    w.put(0, 1);
    w.put(p->mode, 2);
    w.put(static_cast<uint32_t>(s->mode_extension), 2);
    w.put(0, 1);
    w.put(1, 1);
    w.put(0, 2);

    const int channels = s->channels;
    for (int gr = 0; gr < s->granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            for (int& t : s->gi[gr][ch].table_select) {
                if (t == 14) t = 16;
            }
        }
    }
    if (p->version == 1) {
        w.put(static_cast<uint32_t>(s->main_data_begin), 9);
        w.put(0, channels == 2 ? 3 : 5);
        for (int ch = 0; ch < channels; ++ch) {
            for (int g = 0; g < 4; ++g) w.put(static_cast<uint32_t>(s->scfsi[ch][g]), 1);
        }
    } else {
        w.put(static_cast<uint32_t>(s->main_data_begin), 8);
        w.put(0, channels);
    }
    for (int gr = 0; gr < s->granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            const GranuleInfo& gi = s->gi[gr][ch];
            w.put(static_cast<uint32_t>(gi.part2_3_length), 12);
            w.put(static_cast<uint32_t>(gi.big_values / 2), 9);
            w.put(static_cast<uint32_t>(gi.global_gain), 8);
            w.put(static_cast<uint32_t>(gi.scalefac_compress), p->version == 1 ? 4 : 9);
            w.put(0, 1);
            for (int t : gi.table_select) w.put(static_cast<uint32_t>(t), 5);
            w.put(static_cast<uint32_t>(gi.region0_count), 4);
            w.put(static_cast<uint32_t>(gi.region1_count), 3);
            if (p->version == 1) w.put(static_cast<uint32_t>(gi.preflag), 1);
            w.put(static_cast<uint32_t>(gi.scalefac_scale), 1);
            w.put(static_cast<uint32_t>(gi.count1table_select), 1);
        }
    }
    e.write_position = w.bit;
    s->build_index = (s->build_index + 1) % 256;
    s->queue[s->build_index].write_timing = timing + frame_bits;
}

int write_granules(Encoder* p) {
    State* s = p->state.get();
    int bits = 0;
    for (int gr = 0; gr < s->granules; ++gr) {
        for (int ch = 0; ch < s->channels; ++ch) {
            const GranuleInfo* gi = &s->gi[gr][ch];
            if (p->version == 1) {
                const int slen1 = tables::kSlen1[gi->scalefac_compress];
                const int slen2 = tables::kSlen2[gi->scalefac_compress];
                static constexpr int kGroupStart[5] = {0, 6, 11, 16, 21};
                for (int g = 0; g < 4; ++g) {
                    if (gr != 0 && s->scfsi[ch][g] != 0) continue;
                    for (int sfb = kGroupStart[g]; sfb < kGroupStart[g + 1]; ++sfb) {
                        const int n = sfb < 11 ? slen1 : slen2;
                        if (n == 0) continue;
                        put_bits(s, static_cast<uint32_t>(gi->scalefac_l[sfb]), n);
                        bits += n;
                    }
                }
            } else {
                int sfb = 0;
                for (int part = 0; part < 4; ++part) {
                    for (int k = 0; k < gi->nr_of_sfb[part]; ++k, ++sfb) {
                        if (gi->slen[part] == 0) continue;
                        put_bits(s, static_cast<uint32_t>(gi->scalefac_l[sfb]), gi->slen[part]);
                        bits += gi->slen[part];
                    }
                }
            }
            const int bv = gi->big_values;
            const int r1 = std::min(s->long_bounds[gi->region0_count + 1], bv);
            const int r2 = std::min(s->long_bounds[gi->region0_count + gi->region1_count + 2], bv);
            write_pairs(s, gi, gi->table_select[0], 0, r1, &bits);
            write_pairs(s, gi, gi->table_select[1], r1, r2, &bits);
            write_pairs(s, gi, gi->table_select[2], r2, bv, &bits);
            write_quadruples(s, gi, &bits);
        }
    }
    return bits;
}

void fill_ancillary(State* s, int n) {
    if (n >= 8) {
        put_bits(s, 'V', 8);
        n -= 8;
        for (const char c : {'X', 'T', 'R'}) {
            if (n < 8) break;
            put_bits(s, static_cast<uint8_t>(c), 8);
            n -= 8;
        }
    }
    if (n >= 32) {
        for (const char c : {'1', '.', '0', '1', '.', '0'}) {
            if (n < 8) break;
            put_bits(s, static_cast<uint8_t>(c), 8);
            n -= 8;
        }
    }
    for (; n > 0; --n) {
        put_bits(s, static_cast<uint32_t>(s->ancillary_flag), 1);
        s->ancillary_flag ^= 1;
    }
}

void write_frame(Encoder* p, int frame_bits) {
    State* s = p->state.get();
    build_side_info(p, frame_bits);
    const int data_bits = write_granules(p);
    fill_ancillary(s, s->stuffing);
    s->main_data_begin += (frame_bits - s->stuffing - data_bits - 8 * s->side_info_len) / 8;
    if (s->main_data_begin * 8 != s->reservoir_size) s->reservoir_size = s->main_data_begin * 8;
    if (s->totbit > 1000000000) {
        for (SideInfoEntry& e : s->queue) e.write_timing -= s->totbit;
        s->totbit = 0;
    }
}

int bits_to_flush(Encoder* p) {
    State* s = p->state.get();
    const int last = s->build_index == 0 ? 255 : s->build_index - 1;
    int64_t f = s->queue[last].write_timing - s->totbit;
    if (f >= 0) {
        const int pending = ((last - s->insert_index + 1) % 256 + 256) % 256;
        f -= int64_t{pending} * 8 * s->side_info_len;
    }
    int frame_bits = 0;
    int mean_bits = 0;
    frame_budget(p, &frame_bits, &mean_bits);
    return static_cast<int>(f + frame_bits);
}

void flush_bitstream(Encoder* p) {
    State* s = p->state.get();
    const int f = bits_to_flush(p);
    if (f >= 0) fill_ancillary(s, f);
    s->reservoir_size = 0;
    s->main_data_begin = 0;
}

int copy_output(State* s, uint8_t* out, int capacity) {
    // A byte still being filled stays behind (the stream is byte-aligned at
    // every frame end, so this does not happen between frames).
    const int complete = s->bit_index == 0 ? s->byte_index + 1 : s->byte_index;
    if (complete <= 0) return 0;
    if (capacity != 0 && complete > capacity) return -1;
    std::memcpy(out, s->bit_buffer, complete);
    if (s->bit_index != 0) {
        s->bit_buffer[0] = s->bit_buffer[s->byte_index];
        s->byte_index = 0;
    } else {
        s->byte_index = -1;
    }
    return complete;
}

}  // namespace mp3enc
