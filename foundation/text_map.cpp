#include "foundation/text_map.h"

#include "foundation/file_stream.h"
#include "foundation/text.h"

namespace {

bool is_line_end(char16_t c) {
    return c == u'\r' || c == u'\n';
}
bool is_blank(char16_t c) {
    return c == u' ' || c == u'\t';
}

}  // namespace

TextMap::TextMap(const std::u16string& path) : file_name_(path) {
    parse_file(path);
}

bool TextMap::parse_file(const std::u16string& path) {
    FileStream file(path, FileStream::mode_read);
    if (!file.is_open()) return false;
    parse_text(read_text(file));
    return true;
}

void TextMap::parse_text(const std::u16string& text) {
    const char16_t* p = text.data();
    const char16_t* const end = p + text.size();
    while (p != end) {
        p = skip_spaces(p, end);  // blank lines and line ends too
        if (p == end) break;
        const char16_t* key_start = p;
        while (p != end && !is_space(*p) && *p != u'=') ++p;
        std::u16string key(key_start, p);
        if (p != end && *p == u'=') {
            ++p;
        } else {
            while (p != end && is_blank(*p)) ++p;
        }
        const char16_t* value_start = p;
        while (p != end && !is_line_end(*p)) ++p;
        if (!key.empty()) entries_[key] = std::u16string(value_start, p);
    }
}

bool TextMap::reload(const std::u16string& path) {
    TextMap fresh;
    if (!fresh.parse_file(path)) return false;
    entries_.swap(fresh.entries_);
    file_name_ = path;
    return true;
}

std::u16string TextMap::get(const std::u16string& key, const std::u16string& fallback) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? fallback : it->second;
}

bool TextMap::lookup(const std::u16string& key, std::u16string& out) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    out = it->second;
    return true;
}
