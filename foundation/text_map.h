// A map from key to value read from a text file with one "key=value" (or
// "key value") a line: the language files and the settings file.
//
// Format: UTF-16LE when the file begins FF FE, else one character per byte.
// Lines end at CR or LF. White space before a key is skipped; the key runs to
// the first white space or "="; after "=" the value starts at once (leading
// blanks kept); after white space, blanks and tabs are skipped and the value
// starts at the next character, even "=". The value runs to the line end with
// trailing blanks kept. A line with an empty key is dropped; a later key
// replaces an earlier one. No comments, quotes or escapes; keys are exact.
#pragma once

#include <map>
#include <string>

class TextMap {
public:
    TextMap() = default;
    // Parses the file; one that cannot be opened leaves the map empty.
    explicit TextMap(const std::u16string& path);
    virtual ~TextMap() = default;

    // Adds the file's lines to this map; false only when it cannot be opened.
    bool parse_file(const std::u16string& path);
    // Adds the lines of a text already read.
    void parse_text(const std::u16string& text);
    // Replaces the content and the file name with the file's, or keeps both
    // when the file cannot be opened.
    bool reload(const std::u16string& path);

    std::u16string get(const std::u16string& key, const std::u16string& fallback) const;
    bool lookup(const std::u16string& key, std::u16string& out) const;

    const std::u16string& file_name() const { return file_name_; }
    const std::map<std::u16string, std::u16string>& entries() const { return entries_; }
    void set(const std::u16string& key, const std::u16string& value) { entries_[key] = value; }

private:
    std::map<std::u16string, std::u16string> entries_;
    std::u16string file_name_;
};
