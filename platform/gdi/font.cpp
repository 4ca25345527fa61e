#include "platform/gdi/font.h"

#include "platform/kernel/host_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>

namespace ce::gdi {
namespace {

// The handheld's default size for lfHeight 0, as a character height.
constexpr int kDefaultEm = 12;
constexpr int kMaxEm = 1000;

FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

struct Match {
    std::string file;
    std::string family;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};

bool match_font(const std::string& family, int weight, bool italic, Match& out) {
    static bool ready = FcInit() == FcTrue;
    if (!ready) return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        out.file = reinterpret_cast<const char*>(file);
        if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
            out.family = reinterpret_cast<const char*>(fam);
        FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &out.weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &out.slant);
    }
    FcPatternDestroy(match);
    return ok;
}

int scale(long units, int em, int units_per_em) {
    return static_cast<int>(std::lround(static_cast<double>(units) * em / units_per_em));
}

}  // namespace

std::shared_ptr<Font> Font::create(const LOGFONTW& lf) {
    FT_Library lib = library();
    if (!lib) return nullptr;
    std::u16string face_name;
    for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) face_name += lf.lfFaceName[i];
    if (face_name.empty()) face_name = u"Tahoma";
    int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 1, 1000);
    bool bold = weight >= 600;
    Match m;
    if (!match_font(to_host_text(face_name), FcWeightFromOpenType(weight), lf.lfItalic != 0, m)) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, m.file.c_str(), m.index, &face) != 0 || !face) return nullptr;
    std::shared_ptr<Font> font(new Font);
    font->face_ = face;
    font->file_ = m.file;
    font->family_ = m.family;
    font->requested_face_ = face_name;
    font->weight_ = weight;
    font->italic_ = lf.lfItalic != 0;
    font->underline_ = lf.lfUnderline != 0;
    font->strikeout_ = lf.lfStrikeOut != 0;
    font->embolden_ = bold && m.weight < FC_WEIGHT_DEMIBOLD;
    font->oblique_ = lf.lfItalic && m.slant == FC_SLANT_ROMAN;
    font->mono_ = lf.lfQuality == NONANTIALIASED_QUALITY;

    int upem = face->units_per_EM ? face->units_per_EM : 2048;
    long asc = face->ascender, desc = -face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        asc = os2->usWinAscent;
        desc = os2->usWinDescent;
    }
    if (asc + desc <= 0) {
        asc = upem * 4 / 5;
        desc = upem / 5;
    }
    int em = kDefaultEm;
    if (lf.lfHeight < 0)
        em = -lf.lfHeight;
    else if (lf.lfHeight > 0)
        em = static_cast<int>(std::lround(static_cast<double>(lf.lfHeight) * upem / (asc + desc)));
    em = std::clamp(em, 1, kMaxEm);
    font->em_ = em;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0 && face->num_fixed_sizes > 0)
        FT_Select_Size(face, 0);
    font->ascent_ = scale(asc, em, upem);
    font->descent_ = scale(desc, em, upem);
    if (lf.lfHeight > 0) font->descent_ = std::max(0, static_cast<int>(lf.lfHeight) - font->ascent_);
    long gap = face->height - (face->ascender - face->descender);
    font->external_leading_ = std::max(0, scale(gap, em, upem));
    font->max_width_ = std::max(1, scale(face->max_advance_width, em, upem));
    font->line_thickness_ = std::max(1, scale(face->underline_thickness, em, upem));
    font->underline_offset_ = std::max(1, scale(-face->underline_position, em, upem));
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    font->average_width_ = os2 && os2->xAvgCharWidth > 0 ? std::max(1, scale(os2->xAvgCharWidth, em, upem))
                                                         : std::max(1, font->advance(U'x'));
    return font;
}

Font::~Font() {
    for (auto& [file, face] : fallback_faces_)
        if (face) FT_Done_Face(static_cast<FT_Face>(face));
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

void* Font::face_for(char32_t code_point) {
    FT_Face face = static_cast<FT_Face>(face_);
    if (code_point < 0x80 || FT_Get_Char_Index(face, code_point) != 0) return face;
    // Ask fontconfig for an installed face that has the character, near
    // the requested family, weight and slant.
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* set = FcCharSetCreate();
    if (!pattern || !set) {
        if (pattern) FcPatternDestroy(pattern);
        if (set) FcCharSetDestroy(set);
        return face;
    }
    FcCharSetAddChar(set, code_point);
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    FcCharSetDestroy(set);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family_.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight_));
    FcPatternAddInteger(pattern, FC_SLANT, italic_ ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return face;
    FcChar8* file = nullptr;
    int index = 0;
    std::string path;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternDestroy(match);
    if (path.empty() || path == file_) return face;
    auto it = fallback_faces_.find(path);
    if (it == fallback_faces_.end()) {
        FT_Face other = nullptr;
        if (FT_New_Face(library(), path.c_str(), index, &other) != 0) other = nullptr;
        if (other && FT_Set_Pixel_Sizes(other, 0, static_cast<FT_UInt>(em_)) != 0 && other->num_fixed_sizes > 0)
            FT_Select_Size(other, 0);
        it = fallback_faces_.emplace(path, other).first;
    }
    FT_Face other = static_cast<FT_Face>(it->second);
    return other && FT_Get_Char_Index(other, code_point) != 0 ? other : face;
}

const Glyph& Font::glyph(char32_t code_point) {
    auto it = glyphs_.find(code_point);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    FT_Face face = static_cast<FT_Face>(face_for(code_point));
    FT_Int32 flags = FT_LOAD_DEFAULT | (mono_ ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Char(face, code_point, flags) == 0) {
        FT_GlyphSlot slot = face->glyph;
        if (oblique_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Oblique(slot);
        if (embolden_) FT_GlyphSlot_Embolden(slot);
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, mono_ ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = slot->bitmap;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = static_cast<int>(bm.width);
            g.height = static_cast<int>(bm.rows);
            g.coverage.assign(static_cast<std::size_t>(g.width) * g.height, 0);
            for (int y = 0; y < g.height; ++y) {
                const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
                for (int x = 0; x < g.width; ++x) {
                    std::uint8_t v = 0;
                    if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                        v = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                    else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                        v = bm.num_grays == 256
                                ? src[x]
                                : static_cast<std::uint8_t>(src[x] * 255 / std::max(1, bm.num_grays - 1));
                    g.coverage[static_cast<std::size_t>(y) * g.width + x] = v;
                }
            }
        }
    }
    return glyphs_.emplace(code_point, std::move(g)).first->second;
}

}  // namespace ce::gdi

#if defined(__SANITIZE_ADDRESS__)
// fontconfig loses a few bytes while parsing its configuration files, once
// per process; that is not ours to fix, and it must not fail leak checks.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
