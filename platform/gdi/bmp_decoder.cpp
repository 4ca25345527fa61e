// BMP files of every depth: 1, 4 and 8 bits with a palette (plain or RLE),
// 16 and 32 bits (plain or with bit fields), 24 bits. Core (12-byte) and
// Windows (40 to 124-byte) headers, bottom-up and top-down rows.
#include "platform/gdi/image_decoder.h"

#include <algorithm>
#include <array>

namespace ce::gdi {
namespace {

constexpr std::uint32_t kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;

class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> d) : d_(d) {}
    bool has(std::size_t offset, std::size_t n) const { return offset <= d_.size() && n <= d_.size() - offset; }
    std::uint32_t u8(std::size_t o) const { return d_[o]; }
    std::uint32_t u16(std::size_t o) const { return d_[o] | (d_[o + 1] << 8); }
    std::uint32_t u32(std::size_t o) const { return u16(o) | (u16(o + 2) << 16); }
    std::size_t size() const { return d_.size(); }

private:
    std::span<const std::uint8_t> d_;
};

// One colour channel described by a bit mask, widened to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
    }
    std::uint32_t get(std::uint32_t px, std::uint32_t absent) const {
        if (!bits) return absent;
        std::uint32_t v = (px & mask) >> shift;
        if (bits >= 8) return v >> (bits - 8);
        std::uint32_t max = (1u << bits) - 1;
        return (v * 255 + max / 2) / max;
    }
};

bool fail(std::string* error, const char* why) {
    if (error) *error = std::string("BMP: ") + why;
    return false;
}

struct Header {
    long width = 0, height = 0;
    bool bottom_up = true;
    std::uint32_t bits = 0, compression = 0, colours_used = 0;
    std::size_t palette_offset = 0, palette_entry = 4, pixel_offset = 0;
    std::array<std::uint32_t, 4> masks{};  // r, g, b, a
    bool has_masks = false;
};

bool read_header(const Bytes& b, Header& h, std::string* error) {
    if (!b.has(0, 18) || b.u8(0) != 'B' || b.u8(1) != 'M') return fail(error, "not a bitmap file");
    h.pixel_offset = b.u32(10);
    std::uint32_t size = b.u32(14);
    if (size == 12) {
        if (!b.has(14, 12)) return fail(error, "short header");
        h.width = b.u16(18);
        h.height = b.u16(20);
        h.bits = b.u16(24);
        h.palette_entry = 3;
    } else if (size >= 40 && size <= 124) {
        if (!b.has(14, size)) return fail(error, "short header");
        h.width = static_cast<std::int32_t>(b.u32(18));
        h.height = static_cast<std::int32_t>(b.u32(22));
        h.bits = b.u16(28);
        h.compression = b.u32(30);
        h.colours_used = b.u32(46);
        if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
            std::size_t at = 54;
            std::size_t count = h.compression == kAlphaBitfields ? 4 : 3;
            if (size >= 56) count = 4;
            // Masks sit inside a v2+ header, or right after a 40-byte one.
            if (!b.has(at, count * 4)) return fail(error, "missing bit masks");
            size = std::max<std::uint32_t>(size, static_cast<std::uint32_t>(40 + count * 4));
            for (std::size_t i = 0; i < count; ++i) h.masks[i] = b.u32(at + 4 * i);
            h.has_masks = true;
        }
    } else {
        return fail(error, "unknown header size");
    }
    h.palette_offset = 14 + size;
    if (h.height < 0) {
        h.bottom_up = false;
        h.height = -h.height;
    }
    if (!image_size_acceptable(h.width, h.height)) return fail(error, "bad or too large size");
    switch (h.bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return fail(error, "unsupported depth");
    }
    bool ok = h.compression == 0 || (h.compression == kRle8 && h.bits == 8) ||
              (h.compression == kRle4 && h.bits == 4) ||
              ((h.compression == kBitfields || h.compression == kAlphaBitfields) && (h.bits == 16 || h.bits == 32));
    if (!ok) return fail(error, "unsupported compression");
    if ((h.compression == kRle8 || h.compression == kRle4) && !h.bottom_up) return fail(error, "top-down RLE");
    if (!h.has_masks && h.bits == 16) h.masks = {0x7C00, 0x3E0, 0x1F, 0};
    if (!h.has_masks && h.bits == 32 && h.masks[0] == 0) h.masks = {0xFF0000, 0xFF00, 0xFF, 0};
    if (h.pixel_offset >= b.size()) return fail(error, "no pixel data");
    return true;
}

bool read_palette(const Bytes& b, const Header& h, std::vector<std::uint32_t>& palette, std::string* error) {
    if (h.bits > 8) return true;
    std::size_t n = h.colours_used ? h.colours_used : (1u << h.bits);
    if (n > 256) return fail(error, "palette too large");
    if (!b.has(h.palette_offset, n * h.palette_entry)) return fail(error, "short palette");
    palette.assign(256, 0xFF000000u);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t o = h.palette_offset + i * h.palette_entry;
        palette[i] = 0xFF000000u | (b.u8(o + 2) << 16) | (b.u8(o + 1) << 8) | b.u8(o);
    }
    return true;
}

void decode_rle(const Bytes& b, const Header& h, const std::vector<std::uint32_t>& palette, DecodedImage& img) {
    const bool four = h.compression == kRle4;
    long x = 0, y = 0;  // y counts rows from the bottom
    auto put = [&](std::uint32_t index) {
        if (x >= 0 && x < h.width && y >= 0 && y < h.height)
            img.pixels[static_cast<std::size_t>(h.height - 1 - y) * h.width + x] = palette[index & 0xFF];
        ++x;
    };
    std::size_t pos = h.pixel_offset;
    while (b.has(pos, 2) && y < h.height) {
        std::uint32_t count = b.u8(pos), value = b.u8(pos + 1);
        pos += 2;
        if (count > 0) {
            for (std::uint32_t k = 0; k < count; ++k) put(four ? ((k & 1) ? value & 15 : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (!b.has(pos, 2)) break;
            x += b.u8(pos);
            y += b.u8(pos + 1);
            pos += 2;
        } else {
            std::size_t bytes = four ? (value + 1) / 2 : value;
            if (!b.has(pos, bytes)) break;
            for (std::uint32_t k = 0; k < value; ++k) {
                std::uint32_t byte = b.u8(pos + (four ? k / 2 : k));
                put(four ? ((k & 1) ? byte & 15 : byte >> 4) : byte);
            }
            pos += (bytes + 1) & ~static_cast<std::size_t>(1);
        }
    }
}

}  // namespace

std::optional<DecodedImage> decode_bmp(std::span<const std::uint8_t> data, std::string* error) {
    Bytes b(data);
    Header h;
    std::vector<std::uint32_t> palette;
    if (!read_header(b, h, error) || !read_palette(b, h, palette, error)) return std::nullopt;
    DecodedImage img;
    img.width = static_cast<int>(h.width);
    img.height = static_cast<int>(h.height);
    img.pixels.assign(static_cast<std::size_t>(h.width) * h.height, 0xFF000000u);
    if (h.compression == kRle8 || h.compression == kRle4) {
        decode_rle(b, h, palette, img);
        return img;
    }
    std::size_t stride = ((static_cast<std::size_t>(h.width) * h.bits + 31) / 32) * 4;
    std::size_t last_row = (static_cast<std::size_t>(h.width) * h.bits + 7) / 8;
    if (!b.has(h.pixel_offset, stride * (h.height - 1) + last_row)) {
        fail(error, "truncated pixel data");
        return std::nullopt;
    }
    Channel r(h.masks[0]), g(h.masks[1]), bl(h.masks[2]), a(h.masks[3]);
    img.has_alpha = a.bits > 0;
    for (long row = 0; row < h.height; ++row) {
        std::size_t base = h.pixel_offset + stride * row;
        long out_row = h.bottom_up ? h.height - 1 - row : row;
        std::uint32_t* out = img.pixels.data() + static_cast<std::size_t>(out_row) * h.width;
        for (long x = 0; x < h.width; ++x) {
            std::uint32_t px = 0;
            switch (h.bits) {
            case 1:
                px = palette[(b.u8(base + x / 8) >> (7 - x % 8)) & 1];
                break;
            case 4:
                px = palette[(b.u8(base + x / 2) >> ((x & 1) ? 0 : 4)) & 15];
                break;
            case 8:
                px = palette[b.u8(base + x)];
                break;
            case 24: {
                std::size_t o = base + 3 * x;
                px = 0xFF000000u | (b.u8(o + 2) << 16) | (b.u8(o + 1) << 8) | b.u8(o);
                break;
            }
            default: {
                std::uint32_t v = h.bits == 16 ? b.u16(base + 2 * x) : b.u32(base + 4 * x);
                px = (a.get(v, 255) << 24) | (r.get(v, 0) << 16) | (g.get(v, 0) << 8) | bl.get(v, 0);
            }
            }
            out[x] = px;
        }
    }
    return img;
}

}  // namespace ce::gdi
