#include "audio/boost_filter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace audio {

namespace {

inline int32_t mag(int32_t v) {
    return v < 0 ? -v : v;
}

// Clipping at full scale; wrapping the low 16 bits would turn an overshoot
// into a loud click.
inline int16_t to_sample(int64_t v) {
    return int16_t(std::clamp<int64_t>(v, -32768, 32767));
}

inline bool crosses(const int16_t* s, int32_t j) {
    return int32_t(s[j - 1]) * int32_t(s[j]) <= 0;
}

void apply(int16_t* s, int32_t from, int32_t to, int32_t g) {
    for (int32_t q = from; q < to; ++q) s[q] = to_sample(int64_t(s[q]) * g / BoostFilter::kUnity);
}

void ramp(int16_t* s, int32_t from, int32_t to, int32_t ga, int32_t gb) {
    const int64_t n = to - from;
    if (n <= 0) return;
    const int64_t den = n * BoostFilter::kUnity;
    for (int64_t t = 0; t < n; ++t) {
        const int64_t g = int64_t(ga) * (n - t) + int64_t(gb) * t;
        s[from + t] = to_sample(int64_t(s[from + t]) * g / den);
    }
}

}  // namespace

BoostFilter::BoostFilter() {
    build_curve();
}

void BoostFilter::build_curve() {
    Curve c{750, 750, 2000, 0, 0, 30000};
    c.y2 = int32_t(750.0 + 1250.0 * std::max(1.0, factor_ * 0.5));
    if (c.y2 > 30000) {
        c.x2 = c.x1 + (c.y3 - c.y1) * (c.x2 - c.x1) / (c.y2 - c.y1);
        c.y2 = 30000;
    }
    c.x3 = c.x2 + (30000 - c.y2) / factor_;
    if (c.x3 >= c.x2)
        c.x3 = std::min(c.x3, 30000);
    else
        c.x3 = c.x2;
    curve_ = c;
}

void BoostFilter::set_factor(int32_t factor) {
    Lock lock(Consumer::lock());
    const int32_t f = factor < 2 ? 1 : factor;
    if (f == 1 && factor_ != 1) {
        AudioBuffer held = held_;
        held_ = AudioBuffer::empty();
        previous_peak_ = 0;
        resume_ = 0;
        if (held.length() > 0) push_to_sink(this, held);
    }
    factor_ = f;
    build_curve();
}

int32_t BoostFilter::factor() {
    Lock lock(Consumer::lock());
    return factor_;
}

BoostFilter::Curve BoostFilter::curve() {
    Lock lock(Consumer::lock());
    return curve_;
}

int32_t BoostFilter::held_samples() {
    Lock lock(Consumer::lock());
    return held_.length() / 2;
}

void BoostFilter::reset() {
    Lock lock(Consumer::lock());
    previous_peak_ = 0;
    resume_ = 0;
    held_ = AudioBuffer::empty();
}

int64_t BoostFilter::output_level(int32_t x) const {
    const int64_t a = mag(x);
    const Curve& c = curve_;
    int64_t xa, ya, xb, yb;
    if (a < c.x1) {
        xa = 0, ya = 0, xb = c.x1, yb = c.y1;
    } else if (a < c.x2) {
        xa = c.x1, ya = c.y1, xb = c.x2, yb = c.y2;
    } else if (a < c.x3) {
        xa = c.x2, ya = c.y2, xb = c.x3, yb = c.y3;
    } else {
        xa = c.x3, ya = c.y3, xb = 32768, yb = 32768;
    }
    if (xb == xa) return a * kUnity;  // degenerate segment: identity
    return ((yb * (a - xa) + ya * (xb - a)) * kUnity) / (xb - xa);
}

int32_t BoostFilter::gain(int32_t v) const {
    if (v == 0) return kUnity;
    return int32_t(output_level(v) / mag(v));
}

int32_t BoostFilter::process(int16_t* s, int32_t N, int32_t r) {
    if (N <= 0 || r <= 0) return 0;
    const int32_t W = r / 10;
    const int32_t L = N - W;
    if (L <= 0) return 0;

    int32_t e = 0, i = 0;
    int32_t B = 0, E = 0, D = previous_peak_;
    resume_ = 0;
    int32_t& P = previous_peak_;

    while (e < N && i < L) {
        int32_t j = i + 1;
        while (j < N && !crosses(s, j)) ++j;
        if (j >= N) break;

        const int32_t end = std::min(j, L);
        int32_t k = i;
        for (int32_t q = i + 1; q < end; ++q)
            if (mag(s[q]) > mag(s[k])) k = q;
        if (s[k] == 0) {
            i = j;
            continue;
        }
        const int32_t peak = s[k];
        const int32_t m = mag(peak);

        int32_t d = 1;
        while (d < W) {
            if (k - d >= e && mag(s[k - d]) > m) break;
            if (k + d < N && mag(s[k + d]) > m) break;
            ++d;
        }
        if (d >= B) {
            B = d;
            E = j;
            D = peak;
        }
        if (d < W) {
            i = j;
            continue;
        }

        const int32_t gn = gain(peak);
        const int32_t gp = gain(P);
        if (j >= N - 1) j = N;

        int32_t h = i;
        if (mag(P) < m) {
            for (int32_t q = e + 1; q <= i - 1; ++q) {
                if (crosses(s, q)) h = q;
                if (mag(s[q]) > mag(P)) break;
            }
            ramp(s, e, h, gp, gn);
        } else {
            if (e < i - 1) {
                int32_t t = e;
                for (int32_t q = i - 1; q >= e + 1; --q) {
                    if (crosses(s, q)) t = q;
                    if (mag(s[q]) > m) break;
                }
                if (t > e) {
                    apply(s, e, t, gp);
                    e = t;
                }
            }
            ramp(s, e, h, gp, gn);
        }
        apply(s, h, j, gn);

        P = peak;
        resume_ = j;
        if (j >= L) break;
        i = e = j;
    }

    int32_t R = resume_;
    if (R == 0 && N > r) {
        if (E != 0) {
            R = E;
            if (mag(P) < mag(D)) P = D;
        } else {
            R = N;
        }
    }
    resume_ = 0;
    return R;
}

void BoostFilter::on_data(const AudioBuffer& buffer) {
    Lock lock(Consumer::lock());
    if (factor_ == 1 || buffer.format.bits != 16 || buffer.format.channels != 1) {
        push_to_sink(this, buffer);
        return;
    }
    const int32_t held_bytes = held_.length() & ~1;
    const int32_t new_bytes = buffer.length() & ~1;
    const int32_t total = held_bytes + new_bytes;
    SharedBuffer joined(total);
    uint8_t* out = joined.writable_data();
    if (held_bytes) std::memcpy(out, held_.bytes(), size_t(held_bytes));
    if (new_bytes) std::memcpy(out + held_bytes, buffer.bytes(), size_t(new_bytes));

    // The block comes from the allocator, so it is aligned for 16-bit access.
    const int32_t final_samples = process(reinterpret_cast<int16_t*>(out), total / 2, buffer.format.rate);
    const AudioBuffer all(joined, buffer.format);
    const int32_t final_bytes = final_samples * 2;
    held_ = all.slice(final_bytes, total - final_bytes);
    if (final_bytes > 0) push_to_sink(this, all.slice(0, final_bytes));
}

AudioBuffer BoostFilter::get_data(int32_t n) {
    return pull_from_source(this, n);
}

}  // namespace audio
