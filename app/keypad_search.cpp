#include "app/keypad_search.h"

#include "foundation/platform_detection.h"
#include "foundation/text.h"

#include <array>

const char16_t* const keypad_letters[10] = {
    u"0+",
    u"1",
    u"2abcAĀĂĄǍÀÁÂÃÄÅǍBCÇĆĈĊČαβγабвг",
    u"3defDÐEÈÉÊËĒĔĖĘĚFδεζдежз",
    u"4ghiGĞĠĢHĤĦIÌÍÎÏĨĪĬĮİǏηθιийкл",
    u"5jklJĴKĶLĹĻĽĿŁκλμмноп",
    u"6mnoMNÑŃŅŇŊOÒÓÔÕÖŌŎŐƠǑǑØνξοрсту",
    u"7pqrsPQRŔŖŘSßŚŜŞŠπρςфхцч",
    u"8tuvTŢŤŦUÙÚÛÜŨŪŬŮŰŲǓǕǗǙǛVτυφшщъы",
    u"9wxyzWŴXYÝŶŸZŹŻŽχψωьэюя",
};

char16_t fold_search_char(char16_t c) {
    // The foundation's lower case leaves these as they are.
    if (c == 0x01A0 || c == 0x01AF) return static_cast<char16_t>(c + 1);             // O and U with horn
    if (c >= 0x01CD && c <= 0x01DC && (c & 1)) return static_cast<char16_t>(c + 1);  // caron and diaeresis
    if (c == 0x03C2) return 0x03C3;                                                  // final sigma
    return to_lower(c);
}

namespace {

// The keys' characters folded, once.
const std::array<std::u16string, 10>& folded_keys() {
    static const std::array<std::u16string, 10> keys = [] {
        std::array<std::u16string, 10> out;
        for (int k = 0; k < 10; ++k)
            for (const char16_t* p = keypad_letters[k]; *p; ++p) out[k] += fold_search_char(*p);
        return out;
    }();
    return keys;
}

}  // namespace

bool keypad_key_has(int digit, char16_t c) {
    if (digit < 0 || digit > 9) return false;
    return folded_keys()[digit].find(fold_search_char(c)) != std::u16string::npos;
}

bool is_search_separator(char16_t c) {
    return c == u' ' || c == u'+' || c == u',' || c == u'-' || c == u'.' || c == u'_' || (c >= u'0' && c <= u'9');
}

int32_t keypad_match(const std::u16string& name, const std::u16string& pattern, bool phone_keys) {
    const std::size_t n = pattern.size();
    const std::size_t length = name.size();
    std::size_t i = 0;
    std::size_t j = 0;
    while (j < length) {
        if (i == n) return static_cast<int32_t>(j - n);
        const char16_t p = pattern[i];
        const bool match = phone_keys && p >= u'0' && p <= u'9' ? keypad_key_has(p - u'0', name[j])
                                                                : fold_search_char(p) == fold_search_char(name[j]);
        if (match) {
            ++i;
            ++j;
            continue;
        }
        // Matching starts again only at the start of the next word.
        while (j < length && !is_search_separator(name[j])) ++j;
        i = 0;
        ++j;
    }
    return i == n ? static_cast<int32_t>(length - n) : -1;
}

int32_t keypad_match(const std::u16string& name, const std::u16string& pattern) {
    return keypad_match(name, pattern, is_smartphone());
}
