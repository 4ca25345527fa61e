// Fixed-point MPEG audio layer III encoder: long blocks, zero scalefactors,
// a searched global gain per granule and channel, and a bit reservoir.
// Two-channel input is always coded as mid/side joint stereo.
//
// Calling order: create_encoder; encode_buffer with get_framesize samples
// per channel per call; encode_flush once. The encoder goes with its owner.
// It needs nothing but plain 16-bit samples.
#pragma once

#include <cstdint>
#include <memory>

namespace mp3enc {

struct State;

// The parameters of one stream and the state that codes it.
struct Encoder {
    Encoder();
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    int32_t channels = 0;          // 1 or 2 input channels
    uint32_t input_rate = 0;       // Hz
    int32_t output_rate = 0;       // Hz of the stream; 0 until derived
    uint32_t mode = 3;             // 1 joint stereo, 3 mono
    int32_t bit_rate = 0;          // kbit/s; 0: derived from the compression ratio
    float compression_ratio = 0;   // uncompressed bits per coded bit
    int32_t reservoir_off = 0;     // set from 320 kbit/s upwards
    int32_t lowpass_freq = 0;      // Hz
    int32_t version = 0;           // header ID bit: 1 MPEG-1, 0 MPEG-2 and 2.5
    int32_t frame_size = 0;        // samples per channel per frame: 1152 or 576
    std::unique_ptr<State> state;  // never null in an encoder that was created
};

// Capacity of one encode_buffer call with one frame of input.
constexpr int kBufferCapacity = 2500;

// Null when memory is short or the rate, channel count or bit rate gives no
// MPEG header (for example a bit rate that is not in the table).
std::unique_ptr<Encoder> create_encoder(uint32_t sample_rate, int channels, int kbps);

// An encoder with its defaults and no stream yet: the setters, then
// init_params, make it one. Null when memory is short.
std::unique_ptr<Encoder> create_with_defaults();
int set_in_samplerate(Encoder* params, uint32_t hz);
int set_num_channels(Encoder* params, int channels);
int set_brate(Encoder* params, int kbps);
int init_params(Encoder* params);
int get_framesize(const Encoder* params);

// Whether kbps is a layer III bit rate of the header version (1 MPEG-1,
// 0 MPEG-2 and 2.5); the free format's 0 is not.
bool is_bit_rate(int kbps, int version);

// Encodes n (at most 1152) samples per channel; right is read only for two
// channels. Returns the bytes written to out, or -1 when n is above 1152 or
// capacity (0: not checked) is too small; the bytes of a frame that did not
// fit are kept and come first in the next call's output.
int encode_buffer(Encoder* params, const int16_t* left, const int16_t* right, int n, uint8_t* out, int capacity);

// The largest number of bytes encode_flush can return in this state.
int flush_bound(const Encoder* params);

// Encodes what is still held, padded with silence, and completes the stream.
// Returns the whole tail, or -1 without touching the encoder when capacity is
// not 0 and below flush_bound.
int encode_flush(Encoder* params, uint8_t* out, int capacity);

}  // namespace mp3enc
