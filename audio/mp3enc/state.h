// Internal state and stages of the MP3 encoder (see encoder.h). Exposed for
// the encoder's own sources and its unit tests only.
#pragma once

#include <cstdint>

#include "audio/mp3enc/encoder.h"

namespace mp3enc {

constexpr int kGranuleLines = 576;
constexpr int kFrameBufferLength = 3984;
constexpr int kBitBufferBytes = 2500;
constexpr int kMaxResampleRows = 2 * 320 + 1;
constexpr int kMaxFilterLength = 32;

// One granule of one channel: spectral values and the side information that
// the allocation decides and the bit stream writes.
struct GranuleInfo {
    int64_t xr[kGranuleLines];   // spectral values, 2^32 = full scale
    uint32_t ix[kGranuleLines];  // quantised magnitudes
    int part2_3_length;
    int big_values;  // count of values (twice the header field)
    int count1;      // start of the zero region
    int global_gain;
    int scalefac_compress;
    int block_type;
    int table_select[3];
    int region0_count;
    int region1_count;
    int preflag;
    int scalefac_scale;
    int count1table_select;
    int part2_length;
    int sfb_lmax;
    int sfb_smax;
    int nr_of_sfb[4];
    int slen[4];
    int scalefac_l[22];
    int scalefac_s[13][3];
};

struct SideInfoEntry {
    uint8_t bytes[40];
    int64_t write_position;
    int64_t write_timing;  // stream bit position at which it is inserted
};

struct State {
    // Frame loop.
    int granules;
    int channels;
    int out_channels;
    int padding;
    int primed;
    int mode_extension;
    float resample_ratio;
    int resampling;  // the ratio is not within 0.9999 to 1.0001
    int bitrate_index;
    int samplerate_index;
    int side_info_len;
    int lowpass_band;
    int long_bounds[23];
    int16_t frame_buf[2][kFrameBufferLength];
    int samples_held;
    int samples_to_encode;
    int last_produced;  // samples the last encode_buffer call added
    int16_t input_buf[2][1152];
    int16_t priming_buf[2][2014];
    int frac_slots;
    int slot_lag;

    // Resampler.
    int rs_initialised;
    int rs_bpc;
    int rs_filter_length;
    float rs_history[2][kMaxFilterLength + 2];
    float rs_rows[kMaxResampleRows][kMaxFilterLength + 2];
    float rs_time_offset[2];

    // Filter bank: [channel][block][slot][sub-band].
    int64_t subband[2][2][18][32];

    // Allocation.
    GranuleInfo gi[2][2];  // [granule][channel]
    uint64_t xrpow[kGranuleLines];
    uint32_t ix_work[kGranuleLines];
    int main_data_begin;
    int scfsi[2][4];
    int stuffing;
    int reservoir_size;
    int reservoir_max;
    int frame_limit;
    int last_gain[2];
    int search_step;
    uint8_t region_table[kGranuleLines];

    // Bit stream.
    uint8_t bit_buffer[kBitBufferBytes];
    int byte_index;
    int bit_index;
    int64_t totbit;
    SideInfoEntry queue[256];
    int build_index;
    int insert_index;
    int ancillary_flag;
};

// Frame loop and parameters.
int map_output_rate(int r);
int samplerate_index(int rate, int* version);
int bitrate_index(int kbps, int version);
int nearest_bitrate(int kbps, int version);
float optimum_bandwidth(unsigned bits_per_second, int rate, float stereo_factor);
void frame_budget(const Encoder* params, int* frame_bits, int* mean_bits);
int encode_frame(Encoder* params, const int16_t* left, const int16_t* right, uint8_t* out, int capacity);
int resample(Encoder* params, int ch, const int16_t* in, int count, int16_t* out, int max_out, int* consumed);
float sinc_tap(float x, float fcn, int length);

// Filter bank and transform.
void transform_granules(State* s, const int16_t* left, const int16_t* right);
void analysis_window(const int16_t* samples, int64_t out[32]);
void mdct18(const int64_t in[36], int64_t out[18]);

// Quantisation, search and reservoir.
const int64_t* step_table();
uint64_t pow34(uint64_t v);
void quantize_granule(const uint64_t* xrpow, uint32_t* ix, int64_t step);
int count_granule_bits(State* s, uint32_t* ix, const uint64_t* xrpow, GranuleInfo* gi);
int pick_table(const uint32_t* ix, int begin, int end, int* bits);
int count_pairs(int table, const uint32_t* ix, int begin, int end);
void region_table_init(State* s);
void search_step(State* s, GranuleInfo* gi, const uint64_t* xrpow, int ch, int target);
void reset_granule(GranuleInfo* gi);
void allocate_frame(Encoder* params);
void reservoir_begin(Encoder* params, int mean_bits, int frame_bits);
void reservoir_targets(const Encoder* params, int mean_bits, int* target, int* extra);
void granule_targets(const Encoder* params, int mean_bits, int targets[2], int* maximum);
void ms_rescale(int targets[2], int maximum);
void reservoir_account(Encoder* params, int mean_bits, const GranuleInfo* gi);
void reservoir_end(Encoder* params, int mean_bits);

// Bit stream.
void init_bitstream(State* s);
void put_bits(State* s, uint32_t value, int n);
void build_side_info(Encoder* params, int frame_bits);
int write_granules(Encoder* params);
void fill_ancillary(State* s, int n);
void write_frame(Encoder* params, int frame_bits);
int bits_to_flush(Encoder* params);
void flush_bitstream(Encoder* params);
int copy_output(State* s, uint8_t* out, int capacity);

}  // namespace mp3enc
