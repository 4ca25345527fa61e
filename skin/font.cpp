#include "skin/font.h"

#include "foundation/log.h"
#include "skin/canvas.h"
#include "skin/screen_metrics.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <tuple>
#include <vector>

namespace skin {

namespace {

bool is_blank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}
bool is_decimal(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Skips white space, an optional sign and the digits; false (and pos left
// where the number should begin) when no digit follows.
bool read_int(const std::u16string& text, std::size_t& pos, int32_t& out) {
    std::size_t p = pos;
    while (p < text.size() && is_blank(text[p])) ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == u'-' || text[p] == u'+')) negative = text[p++] == u'-';
    if (p >= text.size() || !is_decimal(text[p])) return false;
    std::int64_t value = 0;
    for (; p < text.size() && is_decimal(text[p]); ++p)
        value = std::min<std::int64_t>(value * 10 + (text[p] - u'0'), INT32_MAX + 1LL);
    if (negative) value = -value;
    out = int32_t(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
    pos = p;
    return true;
}

bool is_high_surrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low_surrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

ce::UINT horizontal_flag(int index) {
    switch (index) {
    case 1:
        return ce::DT_CENTER;
    case 2:
        return ce::DT_RIGHT;
    default:
        return ce::DT_LEFT;
    }
}

ce::UINT vertical_flag(int index) {
    switch (index) {
    case 1:
        return ce::DT_VCENTER;
    case 2:
        return ce::DT_BOTTOM;
    default:
        return ce::DT_TOP;
    }
}

}  // namespace

bool FontDescription::parse(const std::u16string& text) {
    std::size_t pos = 0;
    while (pos < text.size() && is_blank(text[pos])) ++pos;
    if (pos == text.size()) return false;
    int32_t value = 0;
    if (!read_int(text, pos, value)) {
        size = 0;
        return false;
    }
    size = value;
    uint8_t* flags[] = {&bold, &italic, &underline};
    for (uint8_t* flag : flags) {
        if (!read_int(text, pos, value)) return false;
        *flag = value != 0 ? 1 : 0;
    }
    while (pos < text.size() && is_blank(text[pos])) ++pos;
    face = text.substr(pos);
    return true;
}

bool FontDescription::less(const FontDescription& o) const {
    return std::tie(scale, size, bold, italic, underline, face) <
           std::tie(o.scale, o.size, o.bold, o.italic, o.underline, o.face);
}

ce::LONG font_height(const FontDescription& d) {
    const std::int64_t h = -((96LL * d.size * d.scale + 36) / 72);
    return ce::LONG(std::clamp<std::int64_t>(h, INT32_MIN + 1LL, INT32_MAX));
}

FontRep::FontRep(const FontDescription& d) {
    logfont_.lfHeight = font_height(d);
    logfont_.lfWidth = 0;
    logfont_.lfEscapement = 0;
    logfont_.lfOrientation = 0;
    logfont_.lfWeight = d.bold ? ce::FW_BOLD : ce::FW_NORMAL;
    logfont_.lfItalic = d.italic;
    logfont_.lfUnderline = d.underline;
    logfont_.lfStrikeOut = 0;
    logfont_.lfCharSet = ce::DEFAULT_CHARSET;
    logfont_.lfOutPrecision = ce::OUT_DEFAULT_PRECIS;
    logfont_.lfClipPrecision = ce::CLIP_DEFAULT_PRECIS;
    logfont_.lfQuality = ce::DEFAULT_QUALITY;
    logfont_.lfPitchAndFamily = ce::DEFAULT_PITCH;
    const std::size_t n = std::min<std::size_t>(d.face.size(), ce::LF_FACESIZE - 1);
    std::fill(std::begin(logfont_.lfFaceName), std::end(logfont_.lfFaceName), u'\0');
    std::copy_n(d.face.begin(), n, logfont_.lfFaceName);
    get_log() << "dpiy=" << ce::GetDeviceCaps(get_screen_dc(), ce::LOGPIXELSY)
              << " log_font.lfHeight=" << int(logfont_.lfHeight) << "}\n";
    font_ = ce::CreateFontIndirectW(&logfont_);
    if (!font_) get_log() << "ERROR: FontRep::FontRep() Failed to create font\n";
}

FontRep::~FontRep() {
    if (font_) ce::DeleteObject(font_);
}

FontCache::Map* FontCache::map_ = nullptr;
long FontCache::users_ = 0;

FontCacheUser::FontCacheUser() {
    if (FontCache::users_++ == 0) FontCache::map_ = new FontCache::Map;
}

FontCacheUser::FontCacheUser(const FontCacheUser&) : FontCacheUser() {}

FontCacheUser::~FontCacheUser() {
    if (--FontCache::users_ == 0) {
        delete FontCache::map_;
        FontCache::map_ = nullptr;
    }
}

FontCache::Entry* FontCache::get_or_create(const FontDescription& description) {
    auto it = map_->find(description);
    if (it == map_->end()) {
        it = map_->emplace(description, Entry{description, 0, nullptr}).first;
        it->second.rep = std::make_unique<FontRep>(description);
    }
    ++it->second.use_count;
    return &it->second;
}

void FontCache::release(Entry* entry) {
    if (!entry || --entry->use_count > 0) return;
    const FontDescription key = entry->key;  // the entry goes with its own key
    map_->erase(key);
}

bool FontCache::exists() {
    return map_ != nullptr;
}

std::size_t FontCache::entry_count() {
    return map_ ? map_->size() : 0;
}

FontRef::FontRef(const FontDescription& description) : entry_(FontCache::get_or_create(description)) {}

FontRef::FontRef(const FontRef& other) : FontCacheUser(other), entry_(other.entry_) {
    if (entry_) ++entry_->use_count;
}

FontRef& FontRef::operator=(const FontRef& other) {
    if (entry_ != other.entry_) {
        if (other.entry_) ++other.entry_->use_count;
        FontCache::release(entry_);
        entry_ = other.entry_;
    }
    return *this;
}

FontRef::~FontRef() {
    release();
}

void FontRef::release() {
    FontCache::release(entry_);
    entry_ = nullptr;
}

Point FontRef::text_extent(const std::u16string& text) const {
    const FontRep* r = rep();
    if (!r) return {0, 0};
    ce::HDC dc = get_screen_dc();
    ce::HGDIOBJ old = r->font() ? ce::SelectObject(dc, r->font()) : nullptr;
    ce::RECT rect{0, 0, 1, 1};
    const int height =
        ce::DrawTextW(dc, text.c_str(), int(text.size()), &rect, ce::DT_CALCRECT | ce::DT_NOPREFIX | ce::DT_VCENTER);
    if (old) ce::SelectObject(dc, old);
    return {text.empty() ? 0 : rect.right, height};
}

void draw_text(const FontRef& font, Canvas& canvas, Color color, const std::u16string& text, Point position, Point size,
               int horizontal, int vertical, ce::UINT extra_flags) {
    const FontRep* r = font.rep();
    if (!r) return;
    ce::HDC dc = canvas.dc();
    const ce::COLORREF old_color = ce::SetTextColor(dc, colorref(color));
    ce::HGDIOBJ old_font = r->font() ? ce::SelectObject(dc, r->font()) : nullptr;
    const int old_mode = ce::SetBkMode(dc, ce::TRANSPARENT);
    ce::RECT rect{position.x, position.y, position.x + size.x, position.y + size.y};
    ce::DrawTextW(dc, text.c_str(), int(text.size()), &rect,
                  horizontal_flag(horizontal) | vertical_flag(vertical) | extra_flags | ce::DT_SINGLELINE);
    ce::SetBkMode(dc, old_mode);
    if (old_font) ce::SelectObject(dc, old_font);
    ce::SetTextColor(dc, old_color);
}

void FontRef::draw_text(Canvas& canvas, Color color, const std::u16string& text, Point position, Point size,
                        int horizontal, int vertical) const {
    skin::draw_text(*this, canvas, color, text, position, size, horizontal, vertical, ce::DT_NOPREFIX);
}

std::size_t FontRef::ellipsis_prefix_length(const std::u16string& text, int box_width) const {
    if (text.empty() || text_extent(text).x <= box_width) return text.size();
    const int e = text_extent(u"\u2026").x;
    // The search runs over the places where the text may be cut: between
    // code units, except inside a surrogate pair.
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == 0 || i == text.size() || !(is_high_surrogate(text[i - 1]) && is_low_surrogate(text[i])))
            cuts.push_back(i);
    std::size_t lo = 0, hi = cuts.size() - 1;
    for (;;) {
        const std::size_t mid = (lo + hi) / 2;
        if (text_extent(text.substr(0, cuts[mid])).x + e >= box_width) {
            if (hi == mid) break;
            hi = mid;
        } else {
            if (lo == mid) break;
            lo = mid;
        }
    }
    return cuts[lo];
}

void FontRef::draw_text_ellipsis(Canvas& canvas, Color color, const std::u16string& text, Point position, Point size,
                                 int horizontal, int vertical) const {
    const std::size_t keep = ellipsis_prefix_length(text, size.x);
    if (keep == text.size()) {
        draw_text(canvas, color, text, position, size, horizontal, vertical);
        return;
    }
    skin::draw_text(*this, canvas, color, text.substr(0, keep) + u"\u2026", position, size, horizontal, vertical,
                    ce::DT_NOPREFIX);
}

}  // namespace skin
