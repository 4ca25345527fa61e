#include "foundation/text.h"

#include "platform/kernel/host_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

struct IntCase {
    const char16_t* text;
    std::optional<int> value;  // nullopt: the parse fails
    int stop;                  // position after the number
};

void PrintTo(const IntCase& c, std::ostream* os) {
    *os << '"' << ce::to_host_text(c.text) << '"';
}

class ParseInt : public testing::TestWithParam<IntCase> {};

TEST_P(ParseInt, ReadsSignedDecimalAndStopsAfterDigits) {
    const IntCase& c = GetParam();
    std::u16string text = c.text;
    int value = 12345;
    const char16_t* end = parse_int(text.data(), text.data() + text.size(), value);
    if (!c.value) {
        EXPECT_EQ(end, nullptr);
        EXPECT_EQ(value, 12345) << "a failed parse leaves the output alone";
        return;
    }
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(value, *c.value);
    EXPECT_EQ(end - text.data(), c.stop);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseInt,
                         testing::Values(IntCase{u"  -42xyz", -42, 5}, IntCase{u"-", std::nullopt, 0},
                                         IntCase{u"", std::nullopt, 0}, IntCase{u"+7", 7, 2}, IntCase{u"12abc", 12, 2},
                                         IntCase{u"\t\r\n 9", 9, 5}, IntCase{u"+-3", std::nullopt, 0},
                                         IntCase{u"- 3", std::nullopt, 0}, IntCase{u"2147483647", 2147483647, 10},
                                         IntCase{u"-2147483648", std::numeric_limits<int>::min(), 11},
                                         IntCase{u"2147483648", std::nullopt, 0},
                                         IntCase{u"-2147483649", std::nullopt, 0},
                                         IntCase{u"99999999999999999999999", std::nullopt, 0}, IntCase{u"0004", 4, 4}));

TEST(ParseIntWholeString, AllowsTrailingText) {
    int value = 0;
    EXPECT_TRUE(parse_int(std::u16string(u"12abc"), value));
    EXPECT_EQ(value, 12);
    EXPECT_FALSE(parse_int(std::u16string(u"abc"), value));
    EXPECT_EQ(value, 12);
}

struct RealCase {
    const char16_t* text;
    std::optional<double> value;
    int stop;
};

void PrintTo(const RealCase& c, std::ostream* os) {
    *os << '"' << ce::to_host_text(c.text) << '"';
}

class ParseReal : public testing::TestWithParam<RealCase> {};

TEST_P(ParseReal, ReadsDecimalWithOptionalExponent) {
    const RealCase& c = GetParam();
    std::u16string text = c.text;
    double value = -999;
    const char16_t* end = parse_real(text.data(), text.data() + text.size(), value);
    if (!c.value) {
        EXPECT_EQ(end, nullptr);
        EXPECT_EQ(value, -999);
        return;
    }
    ASSERT_NE(end, nullptr);
    EXPECT_DOUBLE_EQ(value, *c.value);
    EXPECT_EQ(end - text.data(), c.stop);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseReal,
                         testing::Values(RealCase{u"1.5e3", 1500.0, 5}, RealCase{u"2e", std::nullopt, 0},
                                         RealCase{u"3.", 3.0, 2}, RealCase{u".25", 0.25, 3},
                                         RealCase{u".", std::nullopt, 0}, RealCase{u" -2.5x", -2.5, 5},
                                         RealCase{u"1E -2", 0.01, 5}, RealCase{u"4e+1;", 40.0, 4},
                                         RealCase{u"+", std::nullopt, 0}, RealCase{u"1e99999999999", std::nullopt, 0}));

TEST(Parsers, ResultFirstFormsAndTokens) {
    std::u16string text = u" 17 next";
    int i = 0;
    const char16_t* end = to_int(i, text.data(), text.data() + text.size());
    EXPECT_EQ(i, 17);
    std::u16string token;
    const char16_t* after = read_token(token, skip_spaces(end, text.data() + text.size()), text.data() + text.size());
    EXPECT_EQ(token, u"next");
    EXPECT_EQ(after, text.data() + text.size());
    double d = 0;
    EXPECT_NE(to_real(d, text.data(), text.data() + 3), nullptr);
    EXPECT_EQ(d, 17.0);
}

TEST(CharacterClasses, FixedSetIndependentOfLocale) {
    for (char16_t c : {u' ', u'\t', u'\r', u'\n', u'\v', u'\f', char16_t(0xA0), char16_t(0x3000)})
        EXPECT_TRUE(is_space(c)) << int(c);
    for (char16_t c : {u'=', u'a', u'#', char16_t(0), char16_t(0xFEFF), char16_t(0xE9)})
        EXPECT_FALSE(is_space(c)) << int(c);
    EXPECT_TRUE(is_digit(u'0'));
    EXPECT_TRUE(is_digit(u'9'));
    EXPECT_FALSE(is_digit(char16_t(0x0661))) << "only ASCII digits have a value here";
}

struct SizeCase {
    std::int64_t bytes;
    const char16_t* text;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.bytes;
}

class SizeText : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeText, UsesBytesKilobytesOrTenthsOfMegabytes) {
    EXPECT_EQ(size_text(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, SizeText,
                         testing::Values(SizeCase{-5, u"-5B"}, SizeCase{0, u"0B"}, SizeCase{512, u"512B"},
                                         SizeCase{1023, u"1023B"}, SizeCase{1024, u"1K"}, SizeCase{1048575, u"1023K"},
                                         SizeCase{1048576, u"1.0M"}, SizeCase{1572864, u"1.4M"},
                                         SizeCase{1572866, u"1.5M"}, SizeCase{2097151, u"1.9M"},
                                         SizeCase{5000000000LL, u"4768.3M"}));

struct DurationCase {
    double seconds;
    bool mark_zero;
    const char16_t* text;
};

void PrintTo(const DurationCase& c, std::ostream* os) {
    *os << c.seconds << (c.mark_zero ? " marked" : "");
}

class DurationText : public testing::TestWithParam<DurationCase> {};

TEST_P(DurationText, GivesHoursMinutesSecondsOrWholeHours) {
    EXPECT_EQ(duration_text(GetParam().seconds, GetParam().mark_zero), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DurationText,
    testing::Values(DurationCase{3725, false, u"01:02:05"}, DurationCase{359999, false, u"99:59:59"},
                    DurationCase{360000, false, u"100 h"}, DurationCase{0, true, u"-00:00:00"},
                    DurationCase{0, false, u"00:00:00"}, DurationCase{-65, false, u"-00:01:05"},
                    DurationCase{59.99, false, u"00:00:59"}, DurationCase{1e12, false, u"596523 h"},
                    DurationCase{std::nan(""), false, u"00:00:00"}, DurationCase{std::nan(""), true, u"-00:00:00"},
                    DurationCase{-std::numeric_limits<double>::infinity(), false, u"-596523 h"}));

TEST(Conversion, NarrowToWideIsByteByByte) {
    std::u16string out;
    const char bytes[] = {'a', '\xE9', '\0', '\xFF'};
    widen_bytes(bytes, 4, out);
    EXPECT_EQ(out, (std::u16string{u'a', 0xE9, 0, 0xFF}));
    EXPECT_EQ(narrow_to_wide("\x80z"), (std::u16string{0x80, u'z'}));
}

TEST(Conversion, WideToAnsiUsesWindows1252AndKeepsTheCount) {
    struct Row {
        std::u16string wide;
        std::string narrow;
    };
    const Row rows[] = {
        {u"abc", "abc"},
        {std::u16string{0xE9, 0x20AC, 0x2019}, "\xE9\x80\x92"},
        {std::u16string{0x0416, 0x4E2D, u'x'}, "??x"},  // Cyrillic and CJK are not in the code page
        {std::u16string{0x81, 0x9D}, "\x81\x9D"},       // bytes widened one by one come back unchanged
        {u"", ""},
    };
    for (const Row& row : rows) {
        std::string out = "old";
        ASSERT_TRUE(wide_to_ansi(row.wide.data(), row.wide.size(), out));
        EXPECT_EQ(out, row.narrow);
        EXPECT_EQ(out.size(), row.wide.size());
    }
    EXPECT_EQ(wide_to_narrow(u"Gr\u00FC\u00DF"), "Gr\xFC\xDF");
}

TEST(Appends, ChainAndFormatNumbers) {
    std::u16string text;
    append_int(append_text(append_narrow(text, "n="), u" "), -3);
    append_int64(append_string(text, u" "), std::numeric_limits<std::int64_t>::min());
    append_double(text, 0.5);
    EXPECT_EQ(text, u"n= -3 -92233720368547758080.500000");

    std::u16string q;
    EXPECT_EQ(append_quotient(q, 3725, 3600), 125);
    EXPECT_EQ(append_quotient64(q, 10000000000LL, 3), 1);
    EXPECT_EQ(q, u"13333333333");
    std::u16string s;
    EXPECT_EQ(append_sign(s, -2.5), 2.5);
    EXPECT_EQ(append_sign(s, 1.0), 1.0);
    EXPECT_EQ(s, u"-");
}

TEST(Appends, NarrowStringOperatorsAndPair) {
    struct Pt {
        int x, y;
    };
    std::string text;
    text << "size " << 3 << ": ";
    append_number_pair(text, Pt{320, 240});
    EXPECT_EQ(text, "size 3: 320 240");
}

TEST(FixedBuffers, HoldTheLongestTexts) {
    DoubleText d;
    ASSERT_TRUE(double_to_text(-std::numeric_limits<double>::max(), d));
    EXPECT_EQ(d.length, 317);
    EXPECT_EQ(d.str().substr(0, 4), "-179");
    Int64Text i;
    ASSERT_TRUE(int64_to_text(0, i));
    EXPECT_EQ(i.str(), "0");
    ASSERT_TRUE(int64_to_text(-1234567890123LL, i));
    EXPECT_EQ(i.str(), "-1234567890123");
    LongText l;
    ASSERT_TRUE(long_to_text(std::numeric_limits<long>::min(), l));
    EXPECT_EQ(l.str(), std::to_string(std::numeric_limits<long>::min()));
}

TEST(CaseMapping, CoversLatinGreekAndCyrillic) {
    EXPECT_EQ(to_lower(u"\\My Documents\\\u00C9T\u00C9"), u"\\my documents\\\u00E9t\u00E9");
    EXPECT_EQ(to_upper(u"english.lng"), u"ENGLISH.LNG");
    EXPECT_EQ(to_lower(u"\u0160\u0179\u0410\u0401\u0391\u0178"), u"\u0161\u017A\u0430\u0451\u03B1\u00FF");
    EXPECT_EQ(to_upper(u"\u0161\u017A\u0430\u0451\u03B1\u00FF"), u"\u0160\u0179\u0410\u0401\u0391\u0178");
    EXPECT_EQ(to_upper(u"\u00D7\u00F7\u00DF"), u"\u00D7\u00F7\u00DF") << "signs and sharp s have no pair";
}

TEST(Numbers, ClampSignScaleFind) {
    EXPECT_EQ(clamp(-1, 0, 10), 0);
    EXPECT_EQ(clamp(11, 0, 10), 10);
    EXPECT_EQ(clamp(5, 0, 10), 5);
    EXPECT_EQ(sign_of_double(-0.1), -1);
    EXPECT_EQ(sign_of_double(0.0), 0);
    EXPECT_EQ(sign_of_int64(1LL << 40), 1);
    EXPECT_EQ(scale_by_pow10(2.5, 2), 250);
    EXPECT_EQ(scale_by_pow10(25, -2), 0.25);

    std::vector<std::u16string> list = {u"a", u"b", u"a"};
    int index = -1;
    EXPECT_TRUE(find_index(list, u"a", &index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(find_index(list, u"A", &index));
    EXPECT_EQ(index, 3);
}

}  // namespace
