// Internal state and stages of the MP3 encoder (see encoder.h). Exposed for
// the encoder's own sources and its unit tests only.
#pragma once

#include <cstdint>

#include "audio/mp3enc/encoder.h"

constexpr int kMp3GranuleLines = 576;
constexpr int kMp3FrameBufferLength = 3984;
constexpr int kMp3BitBufferBytes = 2500;
constexpr int kMp3MaxResampleRows = 2 * 320 + 1;
constexpr int kMp3MaxFilterLength = 32;

// One granule of one channel: spectral values and the side information that
// the allocation decides and the bit stream writes.
struct Mp3GranuleInfo {
  int64_t xr[kMp3GranuleLines];   // spectral values, 2^32 = full scale
  uint32_t ix[kMp3GranuleLines];  // quantised magnitudes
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

struct Mp3SideInfoEntry {
  uint8_t bytes[40];
  int64_t write_position;
  int64_t write_timing;  // stream bit position at which it is inserted
};

struct Mp3EncState {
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
  int16_t frame_buf[2][kMp3FrameBufferLength];
  int samples_held;
  int samples_to_encode;
  int last_produced;  // samples the last mp3enc_encode_buffer call added
  int16_t input_buf[2][1152];
  int16_t priming_buf[2][2014];
  int frac_slots;
  int slot_lag;

  // Resampler.
  int rs_initialised;
  int rs_bpc;
  int rs_filter_length;
  float rs_history[2][kMp3MaxFilterLength + 2];
  float rs_rows[kMp3MaxResampleRows][kMp3MaxFilterLength + 2];
  float rs_time_offset[2];

  // Filter bank: [channel][block][slot][sub-band].
  int64_t subband[2][2][18][32];

  // Allocation.
  Mp3GranuleInfo gi[2][2];  // [granule][channel]
  uint64_t xrpow[kMp3GranuleLines];
  uint32_t ix_work[kMp3GranuleLines];
  int main_data_begin;
  int scfsi[2][4];
  int stuffing;
  int reservoir_size;
  int reservoir_max;
  int frame_limit;
  int last_gain[2];
  int search_step;
  uint8_t region_table[kMp3GranuleLines];

  // Bit stream.
  uint8_t bit_buffer[kMp3BitBufferBytes];
  int byte_index;
  int bit_index;
  int64_t totbit;
  Mp3SideInfoEntry queue[256];
  int build_index;
  int insert_index;
  int ancillary_flag;
};

// Frame loop and parameters.
int mp3enc_map_output_rate(int r);
int mp3enc_samplerate_index(int rate, int* version);
int mp3enc_bitrate_index(int kbps, int version);
int mp3enc_nearest_bitrate(int kbps, int version);
float mp3enc_optimum_bandwidth(unsigned bits_per_second, int rate, float stereo_factor);
void mp3enc_frame_bits(const Mp3EncParams* params, int* frame_bits, int* mean_bits);
int mp3enc_encode_frame(Mp3EncParams* params, const int16_t* left, const int16_t* right,
                        uint8_t* out, int capacity);
int mp3enc_resample(Mp3EncParams* params, int ch, const int16_t* in, int count, int16_t* out,
                    int max_out, int* consumed);
float mp3enc_sinc_tap(float x, float fcn, int length);

// Filter bank and transform.
void mp3enc_transform_granules(Mp3EncState* s, const int16_t* left, const int16_t* right);
void mp3enc_analysis_window(const int16_t* samples, int64_t out[32]);
void mp3enc_mdct18(const int64_t in[36], int64_t out[18]);

// Quantisation, search and reservoir.
const int64_t* mp3enc_step_table();
uint64_t mp3enc_pow34(uint64_t v);
void mp3enc_quantize_granule(const uint64_t* xrpow, uint32_t* ix, int64_t step);
int mp3enc_count_granule_bits(Mp3EncState* s, uint32_t* ix, const uint64_t* xrpow,
                              Mp3GranuleInfo* gi);
int mp3enc_pick_table(const uint32_t* ix, int begin, int end, int* bits);
int mp3enc_count_pairs(int table, const uint32_t* ix, int begin, int end);
void mp3enc_region_table_init(Mp3EncState* s);
void mp3enc_search_step(Mp3EncState* s, Mp3GranuleInfo* gi, const uint64_t* xrpow, int ch,
                        int target);
void mp3enc_reset_granule(Mp3GranuleInfo* gi);
void mp3enc_allocate_frame(Mp3EncParams* params);
void mp3enc_reservoir_begin(Mp3EncParams* params, int mean_bits, int frame_bits);
void mp3enc_reservoir_targets(const Mp3EncParams* params, int mean_bits, int* target,
                              int* extra);
void mp3enc_granule_targets(const Mp3EncParams* params, int mean_bits, int targets[2],
                            int* maximum);
void mp3enc_ms_rescale(int targets[2], int maximum);
void mp3enc_reservoir_account(Mp3EncParams* params, int mean_bits, const Mp3GranuleInfo* gi);
void mp3enc_reservoir_end(Mp3EncParams* params, int mean_bits);

// Bit stream.
void mp3enc_init_bitstream(Mp3EncState* s);
void mp3enc_put_bits(Mp3EncState* s, uint32_t value, int n);
void mp3enc_build_side_info(Mp3EncParams* params, int frame_bits);
int mp3enc_write_granules(Mp3EncParams* params);
void mp3enc_fill_ancillary(Mp3EncState* s, int n);
void mp3enc_write_frame(Mp3EncParams* params, int frame_bits);
int mp3enc_bits_to_flush(Mp3EncParams* params);
void mp3enc_flush_bitstream(Mp3EncParams* params);
int mp3enc_copy_output(Mp3EncState* s, uint8_t* out, int capacity);
