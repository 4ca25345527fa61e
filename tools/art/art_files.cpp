#include "tools/art/art_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

namespace art {
namespace {

void put16(Bytes& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void put32(Bytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void put_text(Bytes& out, const char* text) {
    for (; *text; ++text) out.push_back(std::uint8_t(*text));
}

std::uint32_t over_white(std::uint32_t px) {
    const std::uint32_t a = px >> 24;
    std::uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t c = (px >> shift) & 0xFF;
        result |= ((c * a + 255 * (255 - a) + 127) / 255) << shift;
    }
    return result;
}

bool parse_double(std::string_view text, double& out) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Appends one UTF-16 code point; false for a surrogate or a value beyond
// the last plane.
bool put_utf16(Bytes& out, std::uint32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
    if (cp >= 0x10000) {
        cp -= 0x10000;
        put16(out, 0xD800 + (cp >> 10));
        put16(out, 0xDC00 + (cp & 0x3FF));
    } else {
        put16(out, cp);
    }
    return true;
}

// Decodes the UTF-8 of text into out; false on a broken sequence.
bool utf8_to_utf16(std::string_view text, Bytes& out) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = std::uint8_t(text[i]);
        int extra = 0;
        std::uint32_t cp = 0, min = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (extra && i + std::size_t(extra) >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto c = std::uint8_t(text[i + std::size_t(k)]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < min || !put_utf16(out, cp)) return false;
        i += std::size_t(extra) + 1;
    }
    return true;
}

bool is_key_space(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

}  // namespace

bool parse_transparency(std::string_view word, Transparency& out) {
    if (word == "opaque")
        out = Transparency::opaque;
    else if (word == "mask")
        out = Transparency::mask;
    else if (word == "alpha")
        out = Transparency::alpha;
    else
        return false;
    return true;
}

Bytes encode_bmp24(int width, int height, const std::vector<std::uint32_t>& pixels) {
    const std::uint32_t row = (std::uint32_t(width) * 3 + 3) & ~3u;
    const std::uint32_t data = row * std::uint32_t(height);
    Bytes out;
    out.reserve(54 + data);
    put_text(out, "BM");
    put32(out, 54 + data);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, std::uint32_t(width));
    put32(out, std::uint32_t(height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, data);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        const std::uint32_t* px = pixels.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            out.push_back(std::uint8_t(px[x]));
            out.push_back(std::uint8_t(px[x] >> 8));
            out.push_back(std::uint8_t(px[x] >> 16));
        }
        for (std::uint32_t pad = std::uint32_t(width) * 3; pad < row; ++pad) out.push_back(0);
    }
    return out;
}

Bytes encode_bmp(int width, int height, const std::vector<std::uint32_t>& pixels) {
    std::map<std::uint32_t, std::uint8_t> palette;
    for (std::uint32_t px : pixels) {
        if (palette.size() > 256) break;
        palette.emplace(px & 0xFFFFFFu, 0);
    }
    if (palette.size() > 256 || pixels.empty()) return encode_bmp24(width, height, pixels);
    std::uint8_t next = 0;
    for (auto& [colour, index] : palette) index = next++;

    // Rows bottom-up, as 8-bit indices (padded to 4 bytes) and as RLE8
    // runs, each row closed by an end of line and the last by the end of
    // the bitmap.
    const std::uint32_t stride = (std::uint32_t(width) + 3) & ~3u;
    Bytes plain, rle;
    for (int y = height - 1; y >= 0; --y) {
        const std::uint32_t* px = pixels.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) plain.push_back(palette[px[x] & 0xFFFFFFu]);
        for (std::uint32_t pad = std::uint32_t(width); pad < stride; ++pad) plain.push_back(0);
        for (int x = 0; x < width;) {
            const std::uint8_t index = palette[px[x] & 0xFFFFFFu];
            int run = 1;
            while (x + run < width && run < 255 && palette[px[x + run] & 0xFFFFFFu] == index) ++run;
            rle.push_back(std::uint8_t(run));
            rle.push_back(index);
            x += run;
        }
        rle.push_back(0);
        rle.push_back(y == 0 ? 1 : 0);
    }
    const bool use_rle = rle.size() < plain.size();
    const Bytes& data = use_rle ? rle : plain;
    const std::uint32_t colours = std::uint32_t(palette.size());
    const std::uint32_t offset = 54 + 4 * colours;
    if (offset + data.size() >= 54 + std::uint64_t((std::uint32_t(width) * 3 + 3) & ~3u) * std::uint32_t(height))
        return encode_bmp24(width, height, pixels);
    Bytes out;
    put_text(out, "BM");
    put32(out, offset + std::uint32_t(data.size()));
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, std::uint32_t(width));
    put32(out, std::uint32_t(height));
    put16(out, 1);
    put16(out, 8);
    put32(out, use_rle ? 1 : 0);
    put32(out, std::uint32_t(data.size()));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, colours);
    put32(out, 0);
    for (const auto& [colour, index] : palette) put32(out, colour);  // blue, green, red, 0
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

PictureSet split_picture(const Rgba& picture, Transparency transparency) {
    std::vector<std::uint32_t> image(picture.pixels.size()), mask;
    if (transparency != Transparency::opaque) mask.resize(picture.pixels.size());
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::uint32_t px = picture.pixels[i], a = px >> 24;
        switch (transparency) {
        case Transparency::opaque:
            image[i] = over_white(px);
            break;
        case Transparency::mask:
            image[i] = a >= 128 ? px & 0xFFFFFFu : 0xFFFFFFu;
            mask[i] = a >= 128 ? 0xFFFFFFu : 0;
            break;
        case Transparency::alpha:
            image[i] = a ? px & 0xFFFFFFu : 0;
            mask[i] = a * 0x010101u;
            break;
        }
    }
    PictureSet set;
    set.image = encode_bmp(picture.width, picture.height, image);
    if (!mask.empty()) set.mask = encode_bmp(picture.width, picture.height, mask);
    return set;
}

bool parse_note(std::string_view text, Note& out) {
    Note note;
    note.level = 0.5;
    const std::size_t first = text.find(':');
    if (first == std::string_view::npos) return false;
    const std::size_t second = text.find(':', first + 1);
    double ms = 0;
    if (!parse_double(text.substr(0, first), note.frequency)) return false;
    if (!parse_double(text.substr(first + 1, second == std::string_view::npos ? text.npos : second - first - 1), ms))
        return false;
    if (second != std::string_view::npos && !parse_double(text.substr(second + 1), note.level)) return false;
    if (!(note.frequency >= 0 && note.frequency <= 10000) || !(ms >= 1 && ms <= 2000) ||
        !(note.level >= 0 && note.level <= 1))
        return false;
    note.milliseconds = int(ms);
    out = note;
    return true;
}

Bytes make_tone(const std::vector<Note>& notes, int sample_rate) {
    std::vector<std::int16_t> samples;
    for (const Note& note : notes) {
        const int n = int(std::lround(double(note.milliseconds) * sample_rate / 1000.0));
        const int rise = std::max(1, sample_rate / 200);               // 5 ms
        const int fall = std::max(1, std::min(n, sample_rate / 100));  // the last 10 ms go to silence
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / sample_rate;
            double envelope = std::exp(-4.0 * double(i) / n);
            if (i < rise) envelope *= 0.5 - 0.5 * std::cos(std::numbers::pi * i / rise);
            if (i >= n - fall) envelope *= 0.5 + 0.5 * std::cos(std::numbers::pi * (i - (n - fall)) / fall);
            const double w = 2 * std::numbers::pi * note.frequency * t;
            const double v = note.frequency > 0 ? (std::sin(w) + 0.2 * std::sin(2 * w)) / 1.2 : 0.0;
            samples.push_back(std::int16_t(std::lround(v * envelope * note.level * 32767.0)));
        }
    }
    const std::uint32_t data = std::uint32_t(samples.size() * 2);
    Bytes out;
    put_text(out, "RIFF");
    put32(out, 36 + data);
    put_text(out, "WAVEfmt ");
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, std::uint32_t(sample_rate));
    put32(out, std::uint32_t(sample_rate) * 2);
    put16(out, 2);
    put16(out, 16);
    put_text(out, "data");
    put32(out, data);
    for (std::int16_t s : samples) put16(out, std::uint16_t(s));
    return out;
}

Bytes make_language_file(std::string_view source, std::string& error) {
    Bytes out{0xFF, 0xFE};
    std::set<std::string> keys;
    if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
    int line_number = 0;
    const auto fail = [&](const std::string& why) {
        error = std::to_string(line_number) + ": " + why;
        return Bytes{};
    };
    while (!source.empty()) {
        ++line_number;
        std::size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        source.remove_prefix(end == source.npos ? source.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.find('\r') != line.npos) return fail("a CR inside the line");
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == line.npos) return fail("no '=' after the key");
        const std::string key(line.substr(0, equals));
        const std::string_view value = line.substr(equals + 1);
        if (key.empty()) return fail("an empty key");
        if (std::any_of(key.begin(), key.end(), is_key_space)) return fail("white space in the key '" + key + "'");
        if (!value.empty() && is_key_space(value.back())) return fail("blanks at the end of the value of " + key);
        if (!keys.insert(key).second) return fail("the key " + key + " again");
        Bytes text;
        if (!utf8_to_utf16(line, text)) return fail("broken UTF-8");
        out.insert(out.end(), text.begin(), text.end());
        put16(out, '\r');
        put16(out, '\n');
    }
    return out;
}

}  // namespace art
