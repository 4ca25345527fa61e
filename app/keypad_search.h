// Typing to find a recording: a typed text matches a name at the start of
// one of its words, and on a phone keypad a digit stands for every letter
// printed on its key.
#pragma once

#include <cstdint>
#include <string>

// The characters of the phone keys 0 to 9.
extern const char16_t* const keypad_letters[10];

// The character with its case folded away: the foundation's lower case,
// and also the few Latin capitals with a hook, caron or horn it keeps, and
// the Greek final sigma as sigma. A name and a keypad table compared folded
// match in either case.
char16_t fold_search_char(char16_t c);

// Whether the character is one of the digit's key, in either case.
bool keypad_key_has(int digit, char16_t c);

// Where a mismatch makes the search go on with the next word: a blank,
// '+', ',', '-', '.', '_' or a digit.
bool is_search_separator(char16_t c);

// The start of the first word-start match of pattern in name, -1 for none.
// With phone keys a digit of the pattern matches any character of its key.
int32_t keypad_match(const std::u16string& name, const std::u16string& pattern, bool phone_keys);
// As above, with phone keys on a Smartphone.
int32_t keypad_match(const std::u16string& name, const std::u16string& pattern);
