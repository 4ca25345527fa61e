// Fonts named in the skin by a description ("size bold italic underline
// face"), shared process-wide: one platform font per distinct description,
// kept while some FontRef uses it. Texts are drawn on one line,
// transparently, aligned in a box, optionally cut with an ellipsis.
#pragma once

#include "platform/gdi/gdi.h"
#include "skin/geometry.h"

#include <map>
#include <memory>
#include <string>

namespace skin {

class Canvas;

struct FontDescription {
    int32_t size = 12;  // points
    int32_t scale = 1;
    uint8_t bold = 0, italic = 0, underline = 0;
    std::u16string face = u"Tahoma";

    // The default for a scale: 12 points, plain, "Tahoma".
    explicit FontDescription(int for_scale = 1) : scale(for_scale) {}

    // Reads size, bold, italic and underline as integers separated by white
    // space, then the rest of the text as the face; stops at the first
    // integer that fails, keeping what was read before. False on a failure.
    bool parse(const std::u16string& text);

    // By scale, size, bold, italic, underline, then face in code-unit order.
    bool less(const FontDescription& other) const;
    bool operator<(const FontDescription& other) const { return less(other); }
    bool operator==(const FontDescription&) const = default;
};

// The platform font made from one description.
class FontRep {
public:
    explicit FontRep(const FontDescription& description);
    ~FontRep();
    FontRep(const FontRep&) = delete;
    FontRep& operator=(const FontRep&) = delete;

    ce::HFONT font() const { return font_; }
    const ce::LOGFONTW& logfont() const { return logfont_; }

private:
    ce::LOGFONTW logfont_;
    ce::HFONT font_ = nullptr;
};

// The character height of a description: -((96 * size * scale + 36) / 72),
// the 96 fixed whatever the screen's dpi.
ce::LONG font_height(const FontDescription& description);

// Counts live FontRefs: the first creates the cache, the last deletes it.
class FontCacheUser {
protected:
    FontCacheUser();
    FontCacheUser(const FontCacheUser&);
    FontCacheUser& operator=(const FontCacheUser&) { return *this; }
    ~FontCacheUser();
};

class FontCache {
public:
    struct Entry {
        FontDescription key;
        int use_count = 0;
        std::unique_ptr<FontRep> rep;
    };

    static Entry* get_or_create(const FontDescription& description);
    static void release(Entry* entry);

    static bool exists();
    static std::size_t entry_count();

private:
    friend class FontCacheUser;
    using Map = std::map<FontDescription, Entry>;
    static Map* map_;
    static long users_;
};

class FontRef : public FontCacheUser {
public:
    FontRef() = default;
    explicit FontRef(const FontDescription& description);
    FontRef(const FontRef& other);
    FontRef& operator=(const FontRef& other);
    ~FontRef();

    const FontRep* rep() const { return entry_ ? entry_->rep.get() : nullptr; }
    void release();

    // (width, height) in pixels; (0, 0) without a font. Line breaks make
    // several lines.
    Point text_extent(const std::u16string& text) const;
    // Alignments: horizontal 0 left, 1 centre, 2 right; vertical 0 top,
    // 1 centre, 2 bottom.
    void draw_text(Canvas& canvas, Color color, const std::u16string& text, Point position, Point size, int horizontal,
                   int vertical) const;
    // As draw_text, but a text wider than the box is cut to its longest
    // prefix that, with U+2026 after it, stays narrower than the box.
    void draw_text_ellipsis(Canvas& canvas, Color color, const std::u16string& text, Point position, Point size,
                            int horizontal, int vertical) const;
    // The number of code units draw_text_ellipsis keeps before the ellipsis
    // for a box of width box_width, or the whole length when the text fits.
    // A surrogate pair is never cut.
    std::size_t ellipsis_prefix_length(const std::u16string& text, int box_width) const;

private:
    FontCache::Entry* entry_ = nullptr;
};

// The common drawing step: nothing without a platform font.
void draw_text(const FontRef& font, Canvas& canvas, Color color, const std::u16string& text, Point position, Point size,
               int horizontal, int vertical, ce::UINT extra_flags);

}  // namespace skin
