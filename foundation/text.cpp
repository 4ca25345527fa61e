#include "foundation/text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

narrow_text_view::narrow_text_view(const char* text) : data(text), length(text ? std::strlen(text) : 0) {}

wide_text_view::wide_text_view(const char16_t* text) : data(text), length(0) {
    if (text)
        while (text[length]) ++length;
}

std::u16string& append_text(std::u16string& text, const char16_t* addition) {
    wide_text_view view(addition);
    text.append(view.data ? view.data : u"", view.length);
    return text;
}

std::u16string& append_string(std::u16string& text, const std::u16string& addition) {
    return text.append(addition);
}

std::u16string& append_narrow(std::u16string& text, const char* addition) {
    narrow_text_view view(addition);
    std::u16string wide;
    widen_bytes(view.data, view.length, wide);
    return text.append(wide);
}

namespace {

template <std::size_t N>
std::u16string& append_number_text(std::u16string& text, const NumberText<N>& number) {
    std::u16string wide;
    widen_bytes(number.text, static_cast<std::size_t>(number.length), wide);
    return text.append(wide);
}

template <std::size_t N, class T>
bool format_into(NumberText<N>& out, const char* format, T value) {
    int n = std::snprintf(out.text, N, format, value);
    if (n < 0 || static_cast<std::size_t>(n) >= N) {
        out.text[0] = 0;
        out.length = 0;
        return false;
    }
    out.length = n;
    return true;
}

}  // namespace

std::u16string& append_int(std::u16string& text, int value) {
    IntText number;
    int_to_text(value, number);
    return append_number_text(text, number);
}

std::u16string& append_double(std::u16string& text, double value) {
    DoubleText number;
    double_to_text(value, number);
    return append_number_text(text, number);
}

std::u16string& append_int64(std::u16string& text, std::int64_t value) {
    Int64Text number;
    int64_to_text(value, number);
    return append_number_text(text, number);
}

int append_quotient(std::u16string& text, int value, int divisor) {
    append_int(text, value / divisor);
    return value % divisor;
}

std::int64_t append_quotient64(std::u16string& text, std::int64_t value, std::int64_t divisor) {
    append_int64(text, value / divisor);
    return value % divisor;
}

double append_sign(std::u16string& text, double value) {
    if (value < 0) {
        text.push_back(u'-');
        return -value;
    }
    return value;
}

std::string& operator<<(std::string& text, int value) {
    IntText number;
    int_to_text(value, number);
    return text.append(number.text, static_cast<std::size_t>(number.length));
}

std::string& operator<<(std::string& text, const char* addition) {
    return text.append(addition ? addition : "");
}

bool int_to_text(int value, IntText& out) {
    return format_into(out, "%d", value);
}
bool long_to_text(long value, LongText& out) {
    return format_into(out, "%ld", value);
}
bool double_to_text(double value, DoubleText& out) {
    return format_into(out, "%f", value);
}

bool int64_to_text(std::int64_t value, Int64Text& out) {
    // Digits of the magnitude as unsigned, so that the most negative value
    // needs no special case.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    int length = 0;
    if (value < 0) out.text[length++] = '-';
    while (count) out.text[length++] = digits[--count];
    out.text[length] = 0;
    out.length = length;
    return true;
}

void widen_bytes(const char* bytes, std::size_t count, std::u16string& out) {
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(bytes[i]);
}

std::u16string narrow_range_to_wide(const char* first, const char* last) {
    std::u16string out;
    widen_bytes(first, static_cast<std::size_t>(last - first), out);
    return out;
}

std::u16string narrow_to_wide(const std::string& text) {
    return narrow_range_to_wide(text.data(), text.data() + text.size());
}

namespace {

// The characters that Windows-1252 places at 0x80..0x9F. Code points of
// that range itself keep their byte (as the code page's best fit does), so
// bytes widened one by one narrow back to the same bytes.
struct AnsiRow {
    char16_t wide;
    unsigned char byte;
};
constexpr AnsiRow windows_1252_upper[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86}, {0x2021, 0x87},
    {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91},
    {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98},
    {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

char ansi_byte(char16_t c) {
    if (c <= 0xFF) return static_cast<char>(c);
    for (const AnsiRow& row : windows_1252_upper)
        if (row.wide == c) return static_cast<char>(row.byte);
    return '?';
}

}  // namespace

bool wide_to_ansi(const char16_t* characters, std::size_t count, std::string& out) {
    // A single-byte code page: every code unit gives exactly one byte, so the
    // conversion always fits.
    std::string result(count, '\0');
    for (std::size_t i = 0; i < count; ++i) result[i] = ansi_byte(characters[i]);
    out.swap(result);
    return true;
}

std::string wide_range_to_narrow(const char16_t* first, const char16_t* last) {
    std::string out;
    wide_to_ansi(first, static_cast<std::size_t>(last - first), out);
    return out;
}

std::string wide_to_narrow(const std::u16string& text) {
    return wide_range_to_narrow(text.data(), text.data() + text.size());
}

void assign_narrow_range(std::string& text, const char* first, const char* last) {
    text.assign(first, last);
}

void assign_wide_range(std::u16string& text, const char16_t* first, const char16_t* last) {
    text.assign(first, last);
}

bool is_space(char16_t c) {
    if (c == 0x20 || (c >= 0x09 && c <= 0x0D)) return true;
    if (c < 0x85) return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

const char16_t* skip_spaces(const char16_t* first, const char16_t* last) {
    while (first != last && is_space(*first)) ++first;
    return first;
}

const char16_t* parse_int(const char16_t* first, const char16_t* last, int& out) {
    const char16_t* p = skip_spaces(first, last);
    bool negative = false;
    if (p != last && (*p == u'+' || *p == u'-')) {
        negative = *p == u'-';
        ++p;
    }
    if (p == last || !is_digit(*p)) return nullptr;
    // The magnitude is kept in 64 bits and checked at each digit: settings
    // files and shortcut files are outside input, and a value beyond 32 bits
    // is refused rather than wrapped.
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t value = 0;
    for (; p != last && is_digit(*p); ++p) {
        value = value * 10 + (*p - u'0');
        if (value > limit) return nullptr;
    }
    out = static_cast<int>(negative ? -value : value);
    return p;
}

const char16_t* parse_real(const char16_t* first, const char16_t* last, double& out) {
    const char16_t* p = skip_spaces(first, last);
    bool negative = false;
    if (p != last && (*p == u'+' || *p == u'-')) {
        negative = *p == u'-';
        ++p;
    }
    bool any_digit = false;
    double value = 0;
    for (; p != last && is_digit(*p); ++p) {
        value = value * 10 + (*p - u'0');
        any_digit = true;
    }
    if (p != last && *p == u'.') {
        ++p;
        double factor = 0.1;
        for (; p != last && is_digit(*p); ++p) {
            value += (*p - u'0') * factor;
            factor *= 0.1;
            any_digit = true;
        }
    }
    if (!any_digit) return nullptr;
    if (p != last && (*p == u'e' || *p == u'E')) {
        int exponent = 0;
        const char16_t* after = parse_int(p + 1, last, exponent);
        if (!after) return nullptr;
        value = scale_by_pow10(value, exponent);
        p = after;
    }
    out = negative ? -value : value;
    return p;
}

const char16_t* to_int(int& out, const char16_t* first, const char16_t* last) {
    return parse_int(first, last, out);
}

const char16_t* to_real(double& out, const char16_t* first, const char16_t* last) {
    return parse_real(first, last, out);
}

bool parse_int(const std::u16string& text, int& out) {
    return parse_int(text.data(), text.data() + text.size(), out) != nullptr;
}

const char16_t* read_token(std::u16string& out, const char16_t* first, const char16_t* last) {
    const char16_t* p = first;
    while (p != last && !is_space(*p)) ++p;
    out.assign(first, p);
    return p;
}

namespace {

// Pairs of upper and lower case in the blocks where they alternate.
bool alternating_block(char16_t c) {
    return (c >= 0x0100 && c <= 0x012F) || (c >= 0x0132 && c <= 0x0137) || (c >= 0x014A && c <= 0x0177) ||
           (c >= 0x0460 && c <= 0x0481) || (c >= 0x048A && c <= 0x04BF) || (c >= 0x04D0 && c <= 0x052F) ||
           (c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF);
}
// The blocks where the upper case is the odd code point.
bool odd_upper_block(char16_t c) {
    return (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E) || (c >= 0x04C1 && c <= 0x04CE);
}

}  // namespace

char16_t to_lower(char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 32);
    if (c == 0x0178) return 0x00FF;
    if (c == 0x0130) return u'i';
    if (alternating_block(c)) return static_cast<char16_t>(c | 1);
    if (odd_upper_block(c)) return (c & 1) ? static_cast<char16_t>(c + 1) : c;
    if (c >= 0x0391 && c <= 0x03AB && c != 0x03A2) return static_cast<char16_t>(c + 32);
    if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 32);
    if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 80);
    if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 32);
    return c;
}

char16_t to_upper(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 32);
    if (c == 0x00FF) return 0x0178;
    if (c == 0x0131) return u'I';
    if (alternating_block(c)) return static_cast<char16_t>(c & ~1);
    if (odd_upper_block(c)) return (c & 1) ? c : static_cast<char16_t>(c - 1);
    if (c >= 0x03B1 && c <= 0x03CB && c != 0x03C2) return static_cast<char16_t>(c - 32);
    if (c >= 0x0430 && c <= 0x044F) return static_cast<char16_t>(c - 32);
    if (c >= 0x0450 && c <= 0x045F) return static_cast<char16_t>(c - 80);
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 32);
    return c;
}

std::u16string to_lower(const std::u16string& text) {
    std::u16string out(text);
    for (char16_t& c : out) c = to_lower(c);
    return out;
}

std::u16string to_upper(const std::u16string& text) {
    std::u16string out(text);
    for (char16_t& c : out) c = to_upper(c);
    return out;
}

double clamp(double value, double low, double high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

int sign_of_double(double value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}
int sign_of_int64(std::int64_t value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

double scale_by_pow10(double value, int exponent) {
    // Dividing by an exact power of ten keeps ".25e1"-style values exact
    // where multiplying by an inexact 0.1^n would not.
    if (exponent >= 0) return value * std::pow(10.0, exponent);
    return value / std::pow(10.0, -static_cast<double>(exponent));
}

bool find_index(const std::vector<std::u16string>& list, const std::u16string& text, int* index) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == text) {
            if (index) *index = static_cast<int>(i);
            return true;
        }
    }
    if (index) *index = static_cast<int>(list.size());
    return false;
}

std::u16string size_text(std::int64_t bytes) {
    std::u16string text;
    if (bytes <= 1023) {
        append_int64(text, bytes);
        text += u"B";
    } else if (bytes < 1048576) {
        append_int64(text, bytes / 1024);
        text += u"K";
    } else {
        std::int64_t rest = append_quotient64(text, bytes, 1048576);
        text += u".";
        // 104,858 rather than a tenth of a MiB keeps the tenths digit below 10.
        append_int64(text, rest / 104858);
        text += u"M";
    }
    return text;
}

std::u16string duration_text(double seconds, bool mark_zero) {
    if (std::isnan(seconds)) seconds = 0;
    std::u16string text;
    if (mark_zero && seconds == 0) text += u"-";
    seconds = append_sign(text, seconds);
    int s = static_cast<int>(clamp(seconds, -2147483648.0, 2147483647.0));
    if (s <= 359999) {
        int rest = append_quotient(text, s, 36000);
        rest = append_quotient(text, rest, 3600);
        text += u":";
        rest = append_quotient(text, rest, 600);
        rest = append_quotient(text, rest, 60);
        text += u":";
        rest = append_quotient(text, rest, 10);
        append_int(text, rest);
    } else {
        append_int(text, s / 3600);
        text += u" h";
    }
    return text;
}
