// MP3 encoder: set-up, parameter derivation, input buffering, resampling and
// the order of work in one frame.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "audio/mp3enc/state.h"
#include "audio/mp3enc/tables.h"

namespace mp3enc {

namespace {

// Frames are encoded once this many samples are held: enough for the
// analysis window of the frame's last granule and for the priming pass.
int frame_trigger(const Encoder* p) {
    return std::max(p->frame_size + 752, 576 * p->state->granules + 862);
}

int gcd(int a, int b) {
    while (b != 0) {
        int t = a % b;
        a = b;
        b = t;
    }
    return a;
}

const int* long_bounds_for(int rate) {
    for (const auto& row : tables::kLongBands) {
        if (row.rate == rate) return row.bounds;
    }
    return nullptr;
}

}  // namespace

Encoder::Encoder() = default;
Encoder::~Encoder() = default;

std::unique_ptr<Encoder> create_encoder(uint32_t sample_rate, int channels, int kbps) {
    std::unique_ptr<Encoder> p = create_with_defaults();
    if (p == nullptr) return nullptr;
    set_in_samplerate(p.get(), sample_rate);
    set_num_channels(p.get(), channels);
    set_brate(p.get(), kbps);
    if (init_params(p.get()) != 0) return nullptr;
    return p;
}

std::unique_ptr<Encoder> create_with_defaults() {
    std::unique_ptr<Encoder> p(new (std::nothrow) Encoder());
    if (p == nullptr) return nullptr;
    // Value-initialised: every field of the state starts at zero.
    p->state.reset(new (std::nothrow) State());
    if (p->state == nullptr) return nullptr;
    State* s = p->state.get();
    s->resample_ratio = 1.0f;
    s->lowpass_band = 32;
    s->samples_held = 528;
    s->samples_to_encode = 1728;
    s->last_gain[0] = s->last_gain[1] = 180;
    s->search_step = 4;
    return p;
}

int set_in_samplerate(Encoder* p, uint32_t hz) {
    p->input_rate = hz;
    return 0;
}

int set_num_channels(Encoder* p, int channels) {
    if (channels <= 0 || channels > 2) return -1;
    p->channels = channels;
    return 0;
}

int set_brate(Encoder* p, int kbps) {
    p->bit_rate = kbps;
    if (kbps >= 320) p->reservoir_off = 1;
    return 0;
}

int map_output_rate(int r) {
    if (r < 8001) return 8000;
    if (r < 11026) return 11025;
    if (r < 12001) return 12000;
    if (r < 16001) return 16000;
    if (r < 22051) return 22050;
    if (r < 24001) return 24000;
    if (r < 32001) return 32000;
    if (r < 44101) return 44100;
    return 48000;
}

int samplerate_index(int rate, int* version) {
    switch (rate) {
    case 44100:
        *version = 1;
        return 0;
    case 48000:
        *version = 1;
        return 1;
    case 32000:
        *version = 1;
        return 2;
    case 22050:
    case 11025:
        *version = 0;
        return 0;
    case 24000:
    case 12000:
        *version = 0;
        return 1;
    case 16000:
    case 8000:
        *version = 0;
        return 2;
    default:
        *version = 0;
        return -1;
    }
}

int bitrate_index(int kbps, int version) {
    for (int i = 0; i < 15; ++i) {
        if (tables::kLayer3BitRates[version][i] == kbps) return i;
    }
    return -1;
}

bool is_bit_rate(int kbps, int version) {
    return kbps > 0 && bitrate_index(kbps, version) > 0;
}

int nearest_bitrate(int kbps, int version) {
    int kept = 0;
    for (int i = 1; i < 15; ++i) {
        int entry = tables::kLayer3BitRates[version][i];
        if (std::abs(entry - kbps) < std::abs(kept - kbps)) kept = entry;
    }
    return kept;
}

float optimum_bandwidth(unsigned bits_per_second, int rate, float stereo_factor) {
    int64_t b = bits_per_second;
    float br;
    if (rate >= 32000) {
        int k = stereo_factor <= 1.0f ? 21 : 36;
        br = static_cast<float>(b - (int64_t{k} * rate) / 144);
    } else {
        int k = stereo_factor <= 1.0f ? 13 : 21;
        br = static_cast<float>(b - (int64_t{k} * rate) / 72);
    }
    if (stereo_factor >= 2.0f) br = br / (1.75f + 0.25f * (stereo_factor - 2.0f));
    br = br * 0.5f;
    float f = br / std::log10(br * 0.004425f);
    if (f > 18400.0f) f = 18400.0f + (f - 18400.0f) * 0.25f;
    return std::min(f, 0.5f * static_cast<float>(rate));
}

int init_params(Encoder* p) {
    State* s = p->state.get();
    // A channel count the setter refused would leave 0 channels and divide by
    // zero in the allocation: such an encoder is not created.
    if (p->channels < 1 || p->channels > 2) return -1;
    // Without an input rate there is nothing to resample from; a rate beyond
    // any audio rate would overflow the rate arithmetic below.
    if (p->input_rate == 0 || p->input_rate > 2000000000u) return -1;
    s->channels = s->out_channels = p->channels;
    p->mode = p->channels == 2 ? 1 : 3;
    const int ch = s->out_channels;

    if (p->bit_rate == 0 && !(p->compression_ratio > 0.0f)) p->compression_ratio = 11.025f;
    if (p->compression_ratio > 0.0f && p->bit_rate == 0) {
        p->output_rate = map_output_rate(static_cast<int>(p->input_rate * 0.97));
        p->bit_rate = static_cast<int>(p->output_rate * ch * 16 / (1000 * p->compression_ratio));
        int version = 0;
        samplerate_index(p->output_rate, &version);
        p->bit_rate = nearest_bitrate(p->bit_rate, version);
    } else {
        p->output_rate = map_output_rate(static_cast<int>(p->input_rate * 0.97));
        if (p->bit_rate > 0) {
            p->compression_ratio = static_cast<float>(p->output_rate * ch * 16 / (p->bit_rate * 1000.0));
            if (p->compression_ratio > 13.0f) {
                p->output_rate = map_output_rate(static_cast<int>(p->bit_rate * 10000.0 / (ch * 16)));
            }
        }
    }
    if (p->bit_rate <= 0) return -1;

    if (p->output_rate < 24001) {
        s->granules = 1;
        p->frame_size = 576;
    } else {
        s->granules = 2;
        p->frame_size = 1152;
    }
    s->resample_ratio = static_cast<float>(p->input_rate) / static_cast<float>(p->output_rate);
    s->resampling = !(s->resample_ratio >= 0.9999f && s->resample_ratio <= 1.0001f);
    p->compression_ratio = static_cast<float>(p->output_rate * ch * 16 / (p->bit_rate * 1000.0));
    const float stereo_factor = p->mode == 1 ? 2.0f : 1.0f;
    const auto bps = static_cast<unsigned>(static_cast<float>(p->output_rate * ch * 16) / p->compression_ratio);
    p->lowpass_freq = static_cast<int32_t>(optimum_bandwidth(bps, p->output_rate, stereo_factor));

    // Sub-bands from the low-pass band upwards are cut by the transform.
    s->lowpass_band = 32;
    if (p->lowpass_freq > 0) {
        const float f = static_cast<float>(2.0 * p->lowpass_freq / p->output_rate);
        for (int b = 0; b < 32; ++b) {
            if (static_cast<float>(b * (1 / 31.0)) >= f) {
                s->lowpass_band = b;
                break;
            }
        }
    }

    int version = 0;
    s->samplerate_index = samplerate_index(p->output_rate, &version);
    p->version = version;
    if (s->samplerate_index < 0) return -1;
    s->bitrate_index = bitrate_index(p->bit_rate, p->version);
    if (s->bitrate_index < 0) return -1;

    init_bitstream(s);

    const int* bounds = long_bounds_for(p->output_rate);
    if (bounds == nullptr) return -1;
    std::memcpy(s->long_bounds, bounds, sizeof(s->long_bounds));
    if (p->version == 1) {
        s->side_info_len = ch == 1 ? 21 : 36;
    } else {
        s->side_info_len = ch == 1 ? 13 : 21;
    }

    // The reservoir's frame limit depends on the parameters only.
    s->frame_limit = 11520;
    if (p->bit_rate >= 320) {
        s->frame_limit = 8 * static_cast<int>(p->bit_rate * 1000 / (p->output_rate / 1152.0) / 8 + 0.5);
    }
    return 0;
}

int get_framesize(const Encoder* p) {
    return p->frame_size;
}

void frame_budget(const Encoder* p, int* frame_bits, int* mean_bits) {
    const State* s = p->state.get();
    int rate = tables::kLayer3BitRates[p->version][s->bitrate_index];
    if (s->bitrate_index == 0) rate = p->bit_rate;
    const int b = 8 * ((p->version + 1) * 72000 * rate / p->output_rate + s->padding);
    *frame_bits = b;
    *mean_bits = (b - 8 * s->side_info_len) / s->granules;
}

float sinc_tap(float x, float fcn, int length) {
    const float pi = 3.14159265358979f;
    const float wcn = fcn * pi;
    x = x / static_cast<float>(length);
    x = std::clamp(x, 0.0f, 1.0f);
    const float x2 = x - 0.5f;
    const float window = 0.42f - 0.5f * std::cos(2 * pi * x) + 0.08f * std::cos(4 * pi * x);
    if (std::fabs(x2) < 1e-9f) return wcn / pi;
    return window * std::sin(static_cast<float>(length) * x2 * wcn) / (pi * static_cast<float>(length) * x2);
}

// The resampler runs only when the input rate is not a stream rate the
// bit rate allows; it is the one floating-point stage of the signal path.
int resample(Encoder* p, int ch, const int16_t* in, int count, int16_t* out, int max_out, int* consumed) {
    State* s = p->state.get();
    const float ratio = s->resample_ratio;
    if (!s->rs_initialised) {
        int bpc = p->output_rate / gcd(p->output_rate, static_cast<int>(p->input_rate));
        bpc = std::min(bpc, 320);
        const double r = ratio;
        const bool integral = std::fabs(r - std::floor(r + 0.5)) < 0.0001;
        float fcn = 1.0f / ratio;
        fcn = std::min(fcn, 1.0f);
        const int length = 31 + (integral ? 1 : 0);
        s->rs_bpc = bpc;
        s->rs_filter_length = length;
        std::memset(s->rs_history, 0, sizeof(s->rs_history));
        s->rs_time_offset[0] = s->rs_time_offset[1] = 0.0f;
        for (int j = 0; j <= 2 * bpc; ++j) {
            const float offset = static_cast<float>(j - bpc) / static_cast<float>(2 * bpc);
            float sum = 0.0f;
            for (int i = 0; i <= length; ++i) {
                s->rs_rows[j][i] = sinc_tap(static_cast<float>(i) - offset, fcn, length);
                sum += s->rs_rows[j][i];
            }
            const float scale = 1.0f / sum;
            for (int i = 0; i <= length; ++i) s->rs_rows[j][i] *= scale;
        }
        s->rs_initialised = 1;
    }
    const int length = s->rs_filter_length;
    const int bpc = s->rs_bpc;
    const int half = length / 2;
    float* history = s->rs_history[ch];
    float& toff = s->rs_time_offset[ch];

    int produced = 0;
    int j = 0;
    for (int k = 0; k < max_out; ++k) {
        const float t = static_cast<float>(k) * ratio;
        j = static_cast<int>(std::floor(t - toff));
        if (length + j - half >= count) break;
        const float offset = (t - toff) - (static_cast<float>(j) + 0.5f * (length % 2));
        int row = static_cast<int>(std::floor(offset * 2 * bpc + bpc + 0.5f));
        row = std::clamp(row, 0, 2 * bpc);
        float value = 0.0f;
        for (int i = 0; i <= length; ++i) {
            const int m = std::max(i + j - half, -(length + 1));
            const float x = m < 0 ? history[length + 1 + m] : static_cast<float>(in[m]);
            value += x * s->rs_rows[row][i];
        }
        value = std::clamp(value, -32768.0f, 32767.0f);
        out[produced++] = static_cast<int16_t>(value);
    }
    int used = std::min(count, length + j - half);
    used = std::max(used, 0);
    toff += static_cast<float>(used) - static_cast<float>(produced) * ratio;

    const int keep = length + 1;
    if (used >= keep) {
        for (int i = 0; i < keep; ++i) history[i] = static_cast<float>(in[used - keep + i]);
    } else if (used > 0) {
        std::memmove(history, history + used, sizeof(float) * (keep - used));
        for (int i = 0; i < used; ++i) history[keep - used + i] = static_cast<float>(in[i]);
    }
    *consumed = used;
    return produced;
}

namespace {

// Moves input to the end of the frame buffers; returns the samples produced.
int fill_buffer(Encoder* p, int pos, int count, int* consumed) {
    State* s = p->state.get();
    const int remaining = count - pos;
    if (!s->resampling) {
        const int n = std::min(p->frame_size, remaining);
        for (int ch = 0; ch < s->channels; ++ch) {
            std::memcpy(s->frame_buf[ch] + s->samples_held, s->input_buf[ch] + pos, sizeof(int16_t) * n);
        }
        *consumed = n;
        return n;
    }
    int produced = 0;
    for (int ch = 0; ch < s->channels; ++ch) {
        produced = resample(p, ch, s->input_buf[ch] + pos, remaining, s->frame_buf[ch] + s->samples_held, p->frame_size,
                            consumed);
    }
    return produced;
}

}  // namespace

int encode_buffer(Encoder* p, const int16_t* left, const int16_t* right, int n, uint8_t* out, int capacity) {
    if (n == 0) return 0;
    State* s = p->state.get();
    // The input buffers hold one frame of the largest size.
    if (n < 0 || n > 1152) return -1;
    s->last_produced = 0;
    int written = copy_output(s, out, capacity);
    if (written < 0) return -1;

    std::memcpy(s->input_buf[0], left, sizeof(int16_t) * n);
    if (s->channels == 2) std::memcpy(s->input_buf[1], right, sizeof(int16_t) * n);

    const int trigger = frame_trigger(p);
    int pos = 0;
    while (pos < n) {
        int consumed = 0;
        const int produced = fill_buffer(p, pos, n, &consumed);
        pos += consumed;
        s->samples_held += produced;
        s->samples_to_encode += produced;
        s->last_produced += produced;
        if (s->samples_held >= trigger) {
            // A checked capacity that is used up stays checked (0 means unchecked).
            const int room = capacity == 0 ? 0 : std::max(capacity - written, 1);
            const int bytes = encode_frame(p, s->frame_buf[0], s->frame_buf[1], out + written, room);
            // The frame is encoded either way; when its bytes did not fit they
            // stay in the bit buffer and lead the next call's output.
            s->samples_held -= p->frame_size;
            s->samples_to_encode -= p->frame_size;
            for (int ch = 0; ch < s->channels; ++ch) {
                std::memmove(s->frame_buf[ch], s->frame_buf[ch] + p->frame_size, sizeof(int16_t) * s->samples_held);
            }
            if (bytes < 0) return -1;
            written += bytes;
        }
        if (consumed == 0 && produced == 0) break;
    }
    return written;
}

int encode_frame(Encoder* p, const int16_t* left, const int16_t* right, uint8_t* out, int capacity) {
    State* s = p->state.get();
    s->mode_extension = 0;
    if (!s->primed) {
        s->frac_slots = static_cast<int>(((p->version + 1) * 72000u * static_cast<uint32_t>(p->bit_rate)) %
                                         static_cast<uint32_t>(p->output_rate));
        s->slot_lag = s->frac_slots;
        // The filter bank runs once over the start of the signal behind a
        // granule of silence; its spectral values are discarded.
        const int lead = 576 * s->granules;
        for (int ch = 0; ch < s->channels; ++ch) {
            std::memset(s->priming_buf[ch], 0, sizeof(s->priming_buf[ch]));
            std::memcpy(s->priming_buf[ch] + lead, ch == 0 ? left : right,
                        sizeof(int16_t) * std::min(852, 2014 - lead));
        }
        transform_granules(s, s->priming_buf[0], s->priming_buf[1]);
        step_table();
        region_table_init(s);
        s->main_data_begin = 0;
        s->primed = 1;
    }

    s->slot_lag -= s->frac_slots;
    if (s->slot_lag < 0) {
        s->slot_lag += p->output_rate;
        s->padding = 1;
    } else {
        s->padding = 0;
    }

    for (int gr = 0; gr < s->granules; ++gr) {
        for (int ch = 0; ch < s->channels; ++ch) s->gi[gr][ch].block_type = 0;
    }
    transform_granules(s, left, right);
    if (p->mode == 1) s->mode_extension = 2;

    allocate_frame(p);
    int frame_bits = 0;
    int mean_bits = 0;
    frame_budget(p, &frame_bits, &mean_bits);
    write_frame(p, frame_bits);
    return copy_output(s, out, capacity);
}

int flush_bound(const Encoder* p) {
    const State* s = p->state.get();
    int rate = tables::kLayer3BitRates[p->version][s->bitrate_index];
    if (s->bitrate_index == 0) rate = p->bit_rate;
    const int frame_bytes = (p->version + 1) * 72000 * rate / p->output_rate + 1;
    // Every flush call makes one frame; with resampling one more may follow.
    const int to_encode = std::max(s->samples_to_encode, 0);
    const int frames = (to_encode + p->frame_size - 1) / p->frame_size + (s->resampling ? 1 : 0);
    // Bytes still waiting, the main data lent to the last frames with the side
    // information not yet placed, then every frame still to come.
    const int pending = ((s->build_index - s->insert_index) % 256 + 256) % 256;
    return (s->byte_index + 1) + s->main_data_begin + pending * s->side_info_len + frames * frame_bytes;
}

int encode_flush(Encoder* p, uint8_t* out, int capacity) {
    State* s = p->state.get();
    if (capacity != 0 && capacity < flush_bound(p)) return -1;
    static const int16_t kSilence[1152] = {};
    int written = 0;
    while (s->samples_to_encode > 0) {
        const int bytes =
            encode_buffer(p, kSilence, kSilence, p->frame_size, out + written, capacity == 0 ? 0 : capacity - written);
        // The silence just passed in needs no coding of its own. With
        // resampling it made fewer samples than a frame size, and taking a whole
        // frame size off would end the stream before the last input sample.
        s->samples_to_encode -= s->last_produced;
        if (bytes < 0) return -1;
        written += bytes;
    }
    flush_bitstream(p);
    const int bytes = copy_output(s, out + written, capacity == 0 ? 0 : capacity - written);
    if (bytes < 0) return -1;
    return written + bytes;
}

}  // namespace mp3enc
