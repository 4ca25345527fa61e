// Fixed-point MPEG audio layer III encoder: long blocks, zero scalefactors,
// a searched global gain per granule and channel, and a bit reservoir.
// Two-channel input is always coded as mid/side joint stereo.
//
// Calling order: create_mp3_encoder; mp3enc_encode_buffer with
// mp3enc_get_framesize samples per channel per call; mp3enc_encode_flush once;
// mp3enc_close. The encoder needs nothing but plain 16-bit samples.
#pragma once

#include <cstdint>

struct Mp3EncState;

struct Mp3EncParams {
  int32_t channels;         // 1 or 2 input channels
  uint32_t input_rate;      // Hz
  int32_t output_rate;      // Hz of the stream; 0 until derived
  uint32_t mode;            // 1 joint stereo, 3 mono
  int32_t bit_rate;         // kbit/s; 0: derived from the compression ratio
  float compression_ratio;  // uncompressed bits per coded bit
  int32_t reservoir_off;    // set from 320 kbit/s upwards
  int32_t lowpass_freq;     // Hz
  int32_t version;          // header ID bit: 1 MPEG-1, 0 MPEG-2 and 2.5
  int32_t frame_size;       // samples per channel per frame: 1152 or 576
  Mp3EncState* state;
};

// Capacity of one mp3enc_encode_buffer call with one frame of input.
constexpr int kMp3EncBufferCapacity = 2500;

// Null when memory is short or the rate, channel count or bit rate gives no
// MPEG header (for example a bit rate that is not in the table).
Mp3EncParams* create_mp3_encoder(uint32_t sample_rate, int channels, int kbps);

Mp3EncParams* mp3enc_init();
int mp3enc_init_defaults(Mp3EncParams* params);
int mp3enc_set_in_samplerate(Mp3EncParams* params, uint32_t hz);
int mp3enc_set_num_channels(Mp3EncParams* params, int channels);
int mp3enc_set_brate(Mp3EncParams* params, int kbps);
int mp3enc_init_params(Mp3EncParams* params);
int mp3enc_get_framesize(const Mp3EncParams* params);

// Encodes n (at most 1152) samples per channel; right is read only for two
// channels. Returns the bytes written to out, or -1 when n is above 1152 or
// capacity (0: not checked) is too small; the bytes of a frame that did not
// fit are kept and come first in the next call's output.
int mp3enc_encode_buffer(Mp3EncParams* params, const int16_t* left, const int16_t* right,
                         int n, uint8_t* out, int capacity);

// The largest number of bytes mp3enc_encode_flush can return in this state.
int mp3enc_flush_bound(const Mp3EncParams* params);

// Encodes what is still held, padded with silence, and completes the stream.
// Returns the whole tail, or -1 without touching the encoder when capacity is
// not 0 and below mp3enc_flush_bound.
int mp3enc_encode_flush(Mp3EncParams* params, uint8_t* out, int capacity);

void mp3enc_close(Mp3EncParams* params);
