// The word-start search of the file list: typed letters and, on a phone
// keypad, digits that stand for the letters of their key, accented and
// Greek and Cyrillic ones in either case; digits and punctuation end words.
#include "app/keypad_search.h"
#include "foundation/text.h"
#include "tests/app/control_files_fixture.h"

#include <gtest/gtest.h>

namespace {

using filelist_testing::from_utf8;

struct MatchCase {
    const char* name;     // UTF-8, as the list gives it (lower-cased)
    const char* pattern;  // UTF-8
    bool phone;
    int expected;
};
void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << '"' << c.name << "\" / \"" << c.pattern << '"' << (c.phone ? " (phone)" : "");
}

class KeypadMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(KeypadMatch, FindsTheWordStart) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(keypad_match(from_utf8(c.name), from_utf8(c.pattern), c.phone), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Words, KeypadMatch,
    ::testing::Values(
        MatchCase{"record 2009_10_05.mp3", "rec", false, 0}, MatchCase{"record 2009_10_05.mp3", "2009", false, 7},
        MatchCase{"record 2009_10_05.mp3", "cord", false, -1}, MatchCase{"record 2009_10_05.mp3", "732", true, 0},
        MatchCase{"record 2009_10_05.mp3", "732", false, -1},
        // A match on the very end of the name.
        MatchCase{"anna 14_03_07.mp3", "mp3", false, 14}, MatchCase{"anna 14_03_07.mp3", "07.mp3", false, 11},
        MatchCase{"anything", "", false, 0}, MatchCase{"", "", true, 0}, MatchCase{"", "a", false, -1},
        // Digits are word separators: a word starts after each of them.
        MatchCase{"2009", "009", false, 1}, MatchCase{"rec2009", "2009", false, -1},
        MatchCase{"rec2009", "009", false, 4},
        // The other separators; a word's inside never starts a match.
        MatchCase{"a+b", "b", false, 2}, MatchCase{"a,b", "b", false, 2}, MatchCase{"a-b", "b", false, 2},
        MatchCase{"a.b", "b", false, 2}, MatchCase{"a_b", "b", false, 2}, MatchCase{"a b", "b", false, 2},
        MatchCase{"a;b", "b", false, -1}, MatchCase{"ab", "b", false, -1},
        // A match restarts at the next word after a partial one.
        MatchCase{"reco rec", "rec ", false, -1}, MatchCase{"rex record", "rec", false, 4},
        // On a Pocket PC a digit is itself; on a phone it is its key.
        MatchCase{"abc", "2", false, -1}, MatchCase{"2abc", "2", false, 0}, MatchCase{"b", "2", true, 0},
        MatchCase{"c", "2", true, 0}, MatchCase{"α", "2", true, 0}, MatchCase{"а", "2", true, 0},
        MatchCase{"d", "2", true, -1}, MatchCase{"+49", "0", true, 0}, MatchCase{"x", "0", true, -1},
        // Accented letters of a name match their key, lower case or not.
        MatchCase{"été", "383", true, 0}, MatchCase{"ÉTÉ", "383", true, 0}, MatchCase{"ñandú", "62638", true, 0},
        MatchCase{"łódź", "5639", true, 0}, MatchCase{"ǎ", "2", true, 0}, MatchCase{"ǜ", "8", true, 0},
        MatchCase{"ơn", "66", true, 0}, MatchCase{"straße", "787273", true, 0},
        // Greek and Cyrillic, final sigma as sigma.
        MatchCase{"λόγος", "5", true, 0}, MatchCase{"σ", "7", true, 0}, MatchCase{"ΓΕΙΑ", "2342", true, 0},
        MatchCase{"москва", "55", true, 0}, MatchCase{"москва", "6", true, -1},
        // Without phone keys the typed text matches in either case too.
        MatchCase{"élan", "É", false, 0}, MatchCase{"Ǎb", "ǎb", false, 0}),
    [](const auto& row) { return "Row" + std::to_string(row.index); });

TEST(KeypadLetters, EveryCharacterOfAKeyMatchesItsDigitInEitherCase) {
    for (int digit = 0; digit < 10; ++digit) {
        const std::u16string pattern(1, char16_t(u'0' + digit));
        for (const char16_t* p = keypad_letters[digit]; *p; ++p) {
            for (const char16_t c : {*p, to_lower(*p), to_upper(*p)}) {
                EXPECT_TRUE(keypad_key_has(digit, c)) << "key " << digit << " U+" << std::hex << int(c);
                EXPECT_EQ(keypad_match(std::u16string(1, c), pattern, true), 0)
                    << "key " << digit << " U+" << std::hex << int(c);
            }
        }
    }
    EXPECT_FALSE(keypad_key_has(10, u'a'));
    EXPECT_FALSE(keypad_key_has(-1, u'a'));
}

}  // namespace
