// A font made from a LOGFONTW: the face fontconfig matches for the name,
// weight and slant (so "Tahoma" and other missing faces fall back to an
// installed one), rendered with FreeType. Bold and italic are synthesised
// when the matched face lacks them. Used under gdi_mutex().
#pragma once

#include "platform/gdi/gdi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ce::gdi {

struct Glyph {
    int advance = 0;  // pixels to the next pen position
    int left = 0;     // bitmap offset from the pen position
    int top = 0;      // rows above the baseline
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;  // width * height, 0..255
};

class Font {
public:
    // Null when no installed font can be opened.
    static std::shared_ptr<Font> create(const LOGFONTW& logfont);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const Glyph& glyph(char32_t code_point);
    int advance(char32_t code_point) { return glyph(code_point).advance; }

    int em() const { return em_; }
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int height() const { return ascent_ + descent_; }
    int external_leading() const { return external_leading_; }
    int average_width() const { return average_width_; }
    int max_width() const { return max_width_; }
    int weight() const { return weight_; }
    bool italic() const { return italic_; }
    bool underline() const { return underline_; }
    bool strikeout() const { return strikeout_; }
    int underline_offset() const { return underline_offset_; }  // rows below the baseline
    int line_thickness() const { return line_thickness_; }
    // The installed file that stands in for the requested face.
    const std::string& file() const { return file_; }
    const std::string& family() const { return family_; }
    std::u16string requested_face() const { return requested_face_; }

private:
    Font() = default;
    void* face_ = nullptr;  // FT_Face
    bool embolden_ = false;
    bool oblique_ = false;
    bool mono_ = false;
    int em_ = 0, ascent_ = 0, descent_ = 0, external_leading_ = 0;
    int average_width_ = 0, max_width_ = 0, weight_ = FW_NORMAL;
    bool italic_ = false, underline_ = false, strikeout_ = false;
    int underline_offset_ = 1, line_thickness_ = 1;
    std::string file_, family_;
    std::u16string requested_face_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    // Faces that fontconfig offers for characters the matched face lacks,
    // by file; null where the file could not be opened.
    std::unordered_map<std::string, void*> fallback_faces_;
    void* face_for(char32_t code_point);
};

// UTF-16 to UTF-8 for the libraries; a lone surrogate becomes U+FFFD.
std::string utf8_from_utf16(std::u16string_view text);

}  // namespace ce::gdi
