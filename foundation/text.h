// Text and number conversion shared by every layer. All of the system's text
// is UTF-16; narrow text appears only at file and library boundaries.
//
// Narrow to wide is byte by byte (each byte's value becomes one code unit).
// Wide to narrow goes through the device's ANSI code page, Windows-1252: one
// byte per code unit, '?' for a unit the code page cannot show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A zero-terminated text with its counted length.
struct narrow_text_view {
    const char* data;
    std::size_t length;
    narrow_text_view(const char* text);
    const char* begin() const { return data; }
    const char* end() const { return data + length; }
};

struct wide_text_view {
    const char16_t* data;
    std::size_t length;
    wide_text_view(const char16_t* text);
    const char16_t* begin() const { return data; }
    const char16_t* end() const { return data + length; }
};

// Chainable appends to a wide string.
std::u16string& append_text(std::u16string& text, const char16_t* addition);
std::u16string& append_string(std::u16string& text, const std::u16string& addition);
std::u16string& append_narrow(std::u16string& text, const char* addition);
std::u16string& append_int(std::u16string& text, int value);
std::u16string& append_double(std::u16string& text, double value);
std::u16string& append_int64(std::u16string& text, std::int64_t value);

// Append value / divisor and return the remainder.
int append_quotient(std::u16string& text, int value, int divisor);
std::int64_t append_quotient64(std::u16string& text, std::int64_t value, std::int64_t divisor);
// Append "-" for a negative value and return its absolute value.
double append_sign(std::u16string& text, double value);

// Appends to a narrow string, used by log texts of the skin reader.
std::string& operator<<(std::string& text, int value);
std::string& operator<<(std::string& text, const char* addition);

template <class Point>
std::string& append_number_pair(std::string& text, const Point& point) {
    return text << static_cast<int>(point.x) << " " << static_cast<int>(point.y);
}

// Fixed buffers, each large enough for the longest text of its format.
template <std::size_t N>
struct NumberText {
    char text[N] = {};
    int length = 0;
    std::string str() const { return std::string(text, static_cast<std::size_t>(length)); }
};
using IntText = NumberText<16>;      // "%d"
using LongText = NumberText<24>;     // "%ld"
using Int64Text = NumberText<24>;    // signed decimal
using DoubleText = NumberText<328>;  // "%f" of the largest double has 316 characters

bool int_to_text(int value, IntText& out);
bool long_to_text(long value, LongText& out);
bool double_to_text(double value, DoubleText& out);
bool int64_to_text(std::int64_t value, Int64Text& out);

// Narrow to wide: always exactly count code units.
void widen_bytes(const char* bytes, std::size_t count, std::u16string& out);
std::u16string narrow_range_to_wide(const char* first, const char* last);
std::u16string narrow_to_wide(const std::string& text);

// Wide to narrow through the ANSI code page, exactly count bytes. False, with
// the output untouched, when the text does not fit.
bool wide_to_ansi(const char16_t* characters, std::size_t count, std::string& out);
std::string wide_range_to_narrow(const char16_t* first, const char16_t* last);
std::string wide_to_narrow(const std::u16string& text);

void assign_narrow_range(std::string& text, const char* first, const char* last);
void assign_wide_range(std::u16string& text, const char16_t* first, const char16_t* last);

// Character classes. White space is a fixed set (tab, LF, VT, FF, CR, blank,
// U+0085, U+00A0 and the Unicode space separators), independent of any
// process locale; digits are '0' to '9'.
bool is_space(char16_t c);
bool is_digit(char16_t c);

// Parsers over [first, last): the position after the parsed text, or nullptr
// when nothing could be parsed. A failed parse leaves the output alone.
const char16_t* skip_spaces(const char16_t* first, const char16_t* last);
// A value that does not fit in 32 bits fails the parse.
const char16_t* parse_int(const char16_t* first, const char16_t* last, int& out);
const char16_t* parse_real(const char16_t* first, const char16_t* last, double& out);
const char16_t* to_int(int& out, const char16_t* first, const char16_t* last);
const char16_t* to_real(double& out, const char16_t* first, const char16_t* last);
// Whether a number could be read at the start of the text (trailing text allowed).
bool parse_int(const std::u16string& text, int& out);
// Copies up to the next white space; returns its position or last.
const char16_t* read_token(std::u16string& out, const char16_t* first, const char16_t* last);

std::u16string to_lower(const std::u16string& text);
std::u16string to_upper(const std::u16string& text);
char16_t to_lower(char16_t c);
char16_t to_upper(char16_t c);

double clamp(double value, double low, double high);
int sign_of_double(double value);
int sign_of_int64(std::int64_t value);
double scale_by_pow10(double value, int exponent);

// Whether text is an element; index gets the first equal one, or the count.
bool find_index(const std::vector<std::u16string>& list, const std::u16string& text, int* index = nullptr);

// "512B", "1023K", "1.4M".
std::u16string size_text(std::int64_t bytes);
// "01:02:05", "-00:01:05", "100 h"; with mark_zero an exact 0 gets a "-".
// A value that is not a number reads as 0.
std::u16string duration_text(double seconds, bool mark_zero);
