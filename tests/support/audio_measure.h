// Measuring an MP3 stream against the samples that went in: decoding it with
// libmad, finding the decoder's delay and gain, and the segmental SNR. The
// encoder's tests and benches measure with the same rules.
#pragma once

#include <mad.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace audio_measure {

using Pcm = std::vector<int16_t>;

// A libmad sample rounded to 16 bits, held at full scale.
inline int16_t mad_to_16(mad_fixed_t v) {
    v += 1L << (MAD_F_FRACBITS - 16);
    v = std::clamp<mad_fixed_t>(v, -MAD_F_ONE, MAD_F_ONE - 1);
    return static_cast<int16_t>(v >> (MAD_F_FRACBITS + 1 - 16));
}

struct Decoded {
    Pcm left;
    Pcm right;  // only for frames with two channels
    int errors = 0;
    int frames = 0;
    int channels = 0;  // of the last frame
    int rate = 0;
};

// Decodes a whole stream with libmad; every error, recoverable or not, counts.
inline Decoded decode_with_libmad(const std::vector<uint8_t>& s) {
    Decoded d;
    std::vector<uint8_t> buf(s);
    buf.resize(s.size() + MAD_BUFFER_GUARD, 0);
    mad_stream stream;
    mad_frame frame;
    mad_synth synth;
    mad_stream_init(&stream);
    mad_frame_init(&frame);
    mad_synth_init(&synth);
    mad_stream_buffer(&stream, buf.data(), buf.size());
    while (true) {
        if (mad_frame_decode(&frame, &stream) != 0) {
            if (stream.error == MAD_ERROR_BUFLEN) break;
            // The guard bytes at the end are no frame.
            if (stream.this_frame >= buf.data() + s.size()) break;
            ++d.errors;
            if (!MAD_RECOVERABLE(stream.error)) break;
            continue;
        }
        ++d.frames;
        mad_synth_frame(&synth, &frame);
        d.channels = synth.pcm.channels;
        d.rate = static_cast<int>(synth.pcm.samplerate);
        for (int i = 0; i < synth.pcm.length; ++i) {
            d.left.push_back(mad_to_16(synth.pcm.samples[0][i]));
            if (synth.pcm.channels == 2) d.right.push_back(mad_to_16(synth.pcm.samples[1][i]));
        }
    }
    mad_synth_finish(&synth);
    mad_frame_finish(&frame);
    mad_stream_finish(&stream);
    return d;
}

// Best alignment of b against a: the lag from `from` to `to` at which b
// reproduces a, scored over a[start, start + len) taking every `step`th
// sample.
inline int best_lag(const Pcm& a, const Pcm& b, int from, int to, size_t start, size_t len, size_t step = 1) {
    int best = from;
    double best_score = -1e300;
    for (int lag = from; lag <= to; ++lag) {
        double score = 0;
        for (size_t i = start; i < start + len && i + lag < b.size() && i < a.size(); i += step)
            score += static_cast<double>(a[i]) * b[i + lag];
        if (score > best_score) {
            best_score = score;
            best = lag;
        }
    }
    return best;
}

// Least-squares gain of b[i + lag] against a[i].
inline double gain_at(const Pcm& a, const Pcm& b, int lag, size_t start, size_t len) {
    double num = 0, den = 0;
    for (size_t i = start; i < start + len && i + lag < b.size() && i < a.size(); ++i) {
        num += static_cast<double>(a[i]) * b[i + lag];
        den += static_cast<double>(a[i]) * a[i];
    }
    return den > 0 ? num / den : 0;
}

// Mean SNR of out[i + lag] against ref[i] over the 20 ms segments whose
// energy is within 40 dB of the loudest, each held to -10..35 dB; 0 when
// no segment counts.
inline double segmental_snr(const Pcm& ref, const Pcm& out, int lag, int rate) {
    const size_t seg = static_cast<size_t>(rate / 50);
    std::vector<double> energy;
    for (size_t s = 0; s + seg <= ref.size() && s + seg + size_t(lag) <= out.size(); s += seg) {
        double e = 0;
        for (size_t i = s; i < s + seg; ++i) e += static_cast<double>(ref[i]) * ref[i];
        energy.push_back(e);
    }
    if (energy.empty()) return 0;
    const double loudest = *std::max_element(energy.begin(), energy.end());
    double sum = 0;
    int count = 0;
    for (size_t k = 0; k < energy.size(); ++k) {
        if (energy[k] == 0 || energy[k] < loudest * 1e-4) continue;
        double noise = 0;
        for (size_t i = k * seg; i < (k + 1) * seg; ++i) {
            const double d = static_cast<double>(out[i + size_t(lag)]) - ref[i];
            noise += d * d;
        }
        sum += std::clamp(noise == 0 ? 35.0 : 10 * std::log10(energy[k] / noise), -10.0, 35.0);
        ++count;
    }
    return count ? sum / count : 0;
}

}  // namespace audio_measure
