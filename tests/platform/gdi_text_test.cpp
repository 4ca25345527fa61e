#include "gdi_test_support.h"

#include "platform/gdi/font.h"
#include "platform/gdi/gdi_objects.h"

#include <cstring>

using namespace ce;
using gdi_testing::Canvas;

namespace {

LOGFONTW logfont(const char16_t* face, LONG height, LONG weight = FW_NORMAL, bool italic = false,
                 bool underline = false) {
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    std::size_t n = std::char_traits<char16_t>::length(face);
    std::memcpy(lf.lfFaceName, face, std::min<std::size_t>(n, LF_FACESIZE - 1) * sizeof(char16_t));
    return lf;
}

// A font selected into a white canvas with black text, transparent.
class TextCanvas : public Canvas {
public:
    TextCanvas(int w, int h, const LOGFONTW& lf) : Canvas(w, h, 0xFFFFFF) {
        font_ = CreateFontIndirectW(&lf);
        old_ = SelectObject(dc(), font_);
        SetTextColor(dc(), 0);
        SetBkMode(dc(), TRANSPARENT);
    }
    ~TextCanvas() {
        SelectObject(dc(), old_);
        DeleteObject(font_);
    }
    HFONT font() const { return font_; }
    SIZE extent(std::u16string_view s) const {
        SIZE sz{};
        GetTextExtentPoint32W(dc(), s.data(), static_cast<int>(s.size()), &sz);
        return sz;
    }
    RECT calc(std::u16string_view s, UINT flags) const {
        RECT r{0, 0, 1, 1};
        DrawTextW(dc(), s.data(), static_cast<int>(s.size()), &r, flags | DT_CALCRECT);
        return r;
    }
    int draw(std::u16string_view s, RECT r, UINT flags) {
        return DrawTextW(dc(), s.data(), static_cast<int>(s.size()), &r, flags);
    }

private:
    HFONT font_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

class GdiText : public gdi_testing::GdiTest {};

TEST_F(GdiText, TahomaFallsBackToAnInstalledFace) {
    LOGFONTW lf = logfont(u"Tahoma", -16);
    HFONT font = CreateFontIndirectW(&lf);
    ASSERT_TRUE(font) << "fontconfig found no stand-in for Tahoma";
    auto* object = ce::gdi::find_as<ce::gdi::FontObject>(font, ce::gdi::ObjectKind::font);
    ASSERT_TRUE(object && object->font);
    EXPECT_FALSE(object->font->file().empty());
    EXPECT_TRUE(std::filesystem::exists(object->font->file()));

    Canvas c(80, 30, 0xFFFFFF);
    HGDIOBJ old = SelectObject(c.dc(), font);
    WCHAR face[LF_FACESIZE];
    EXPECT_EQ(GetTextFaceW(c.dc(), LF_FACESIZE, face), 7);
    EXPECT_EQ(std::u16string(face), u"Tahoma") << "the requested face is reported";
    RECT r{0, 0, 80, 30};
    DrawTextW(c.dc(), u"Tahoma", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(c.ink_box(0xFFFFFF).right, 0) << "glyphs were drawn";
    SelectObject(c.dc(), old);
    DeleteObject(font);
}

TEST_F(GdiText, CharactersMissingFromTheFaceComeFromAnotherInstalledFace) {
    // "Arial" stands for a face without these symbols; each must show its
    // own glyph, not the same missing-glyph box.
    auto render = [](char16_t c) {
        TextCanvas t(40, 40, logfont(u"Arial", -24));
        const char16_t s[] = {c, 0};
        t.draw(s, RECT{0, 0, 40, 40}, DT_SINGLELINE | DT_NOPREFIX);
        std::string picture;
        for (int y = 0; y < 40; ++y) picture += t.row(y, 0xFFFFFF, '.', '#');
        return picture;
    };
    std::string snowman = render(0x2603), comet = render(0x2604);
    EXPECT_NE(snowman.find('#'), std::string::npos);
    EXPECT_NE(snowman, comet);
}

TEST_F(GdiText, NegativeHeightIsCharacterHeightPositiveIsCellHeight) {
    struct Row {
        LONG height;
        int em_min, em_max, cell_min, cell_max;
    };
    const Row rows[] = {
        {-16, 16, 16, 16, 22},  // character height 16: the cell is taller
        {-32, 32, 32, 32, 44},
        {20, 12, 20, 20, 20},  // cell height 20 exactly
        {0, 10, 14, 10, 20},   // the platform's default size
    };
    for (const Row& row : rows) {
        TextCanvas t(10, 10, logfont(u"Tahoma", row.height));
        TEXTMETRICW tm;
        ASSERT_TRUE(GetTextMetricsW(t.dc(), &tm));
        int em = tm.tmHeight - tm.tmInternalLeading;
        EXPECT_GE(em, row.em_min) << row.height;
        EXPECT_LE(em, row.em_max) << row.height;
        EXPECT_GE(tm.tmHeight, row.cell_min) << row.height;
        EXPECT_LE(tm.tmHeight, row.cell_max) << row.height;
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_EQ(t.extent(u"x").cy, tm.tmHeight);
    }
}

TEST_F(GdiText, WeightItalicAndUnderlineChangeTheDrawing) {
    TextCanvas plain(120, 40, logfont(u"Tahoma", -16));
    TextCanvas bold(120, 40, logfont(u"Tahoma", -16, FW_BOLD));
    TextCanvas under(120, 40, logfont(u"Tahoma", -16, FW_NORMAL, false, true));
    TextCanvas italic(120, 40, logfont(u"Tahoma", -16, FW_NORMAL, true));
    EXPECT_GT(bold.extent(u"Wide text").cx, plain.extent(u"Wide text").cx);
    TEXTMETRICW tm;
    GetTextMetricsW(bold.dc(), &tm);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    RECT box{0, 0, 120, 40};
    plain.draw(u"ace", box, DT_SINGLELINE);
    under.draw(u"ace", box, DT_SINGLELINE);
    italic.draw(u"ace", box, DT_SINGLELINE);
    // "ace" has no descender: only the underline reaches below the baseline.
    EXPECT_GT(under.ink_box(0xFFFFFF).bottom, plain.ink_box(0xFFFFFF).bottom);
    bool differs = false;
    for (int y = 0; y < 40 && !differs; ++y)
        for (int x = 0; x < 120 && !differs; ++x) differs = italic.at(x, y) != plain.at(x, y);
    EXPECT_TRUE(differs) << "italic is slanted";
}

TEST_F(GdiText, ExtentsAgreeWithCalcRect) {
    TextCanvas t(10, 10, logfont(u"Tahoma", -16));
    const std::u16string texts[] = {u"Record", u"00:12:45", u"A & B", u"\u00e9t\u00e9 \u2026"};
    for (const auto& s : texts) {
        SIZE sz = t.extent(s);
        RECT r = t.calc(s, DT_NOPREFIX | DT_SINGLELINE);
        EXPECT_EQ(r.right, sz.cx) << std::string(s.begin(), s.end());
        EXPECT_EQ(r.bottom, sz.cy);
        EXPECT_EQ(t.calc(s, DT_NOPREFIX | DT_VCENTER).right, sz.cx) << "measuring as the skin fonts do";
    }
    EXPECT_LT(t.calc(u"A & B", 0).right, t.extent(u"A & B").cx) << "without DT_NOPREFIX the & is a prefix";
    EXPECT_EQ(t.calc(u"A && B", DT_SINGLELINE).right, t.extent(u"A & B").cx);
}

TEST_F(GdiText, CalcRectOfEmptyAndMultiLineTexts) {
    TextCanvas t(10, 10, logfont(u"Tahoma", -16));
    TEXTMETRICW tm;
    GetTextMetricsW(t.dc(), &tm);
    RECT r{0, 0, 1, 1};
    EXPECT_EQ(DrawTextW(t.dc(), u"", 0, &r, DT_CALCRECT | DT_NOPREFIX | DT_VCENTER), tm.tmHeight);
    EXPECT_EQ(r.right, 0);
    r = RECT{0, 0, 1, 1};
    int h = DrawTextW(t.dc(), u"one\ntwo words\r\nthree", -1, &r, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(h, 3 * tm.tmHeight);
    EXPECT_EQ(r.bottom, 3 * tm.tmHeight);
    EXPECT_EQ(r.right, t.extent(u"two words").cx);
    r = RECT{0, 0, 1, 1};
    EXPECT_EQ(DrawTextW(t.dc(), u"one\ntwo", -1, &r, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);

    int one_word = t.extent(u"alpha").cx;
    r = RECT{0, 0, one_word + 2, 1};
    EXPECT_EQ(DrawTextW(t.dc(), u"alpha beta gamma", -1, &r, DT_CALCRECT | DT_WORDBREAK), 3 * tm.tmHeight);
}

struct AlignCase {
    const char* name;
    UINT flags;
    int expect_left;  // -1 left edge, 0 centred, 1 right edge
    int expect_top;
};

class GdiTextAlign : public gdi_testing::GdiTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(GdiTextAlign, PlacesTheTextInItsBox) {
    const AlignCase& c = GetParam();
    TextCanvas t(200, 80, logfont(u"Tahoma", -16));
    RECT box{20, 10, 180, 70};
    SIZE sz = t.extent(u"IIII");
    int ret = t.draw(u"IIII", box, c.flags | DT_SINGLELINE | DT_NOPREFIX);
    RECT ink = t.ink_box(0xFFFFFF);
    ASSERT_GT(ink.right, ink.left);
    int cell_left = c.expect_left < 0    ? box.left
                    : c.expect_left == 0 ? box.left + (160 - sz.cx) / 2
                                         : box.right - sz.cx;
    int cell_top = c.expect_top < 0 ? box.top : c.expect_top == 0 ? box.top + (60 - sz.cy) / 2 : box.bottom - sz.cy;
    EXPECT_GE(ink.left, cell_left);
    EXPECT_LE(ink.right, cell_left + sz.cx + 1);
    EXPECT_GE(ink.top, cell_top);
    EXPECT_LE(ink.bottom, cell_top + sz.cy);
    EXPECT_EQ(ret, c.expect_top < 0 ? sz.cy : cell_top - box.top + sz.cy);
}

INSTANTIATE_TEST_SUITE_P(Flags, GdiTextAlign,
                         ::testing::Values(AlignCase{"left_top", DT_LEFT | DT_TOP, -1, -1},
                                           AlignCase{"centre_top", DT_CENTER, 0, -1},
                                           AlignCase{"right_top", DT_RIGHT, 1, -1},
                                           AlignCase{"left_vcentre", DT_VCENTER, -1, 0},
                                           AlignCase{"centre_vcentre", DT_CENTER | DT_VCENTER, 0, 0},
                                           AlignCase{"right_bottom", DT_RIGHT | DT_BOTTOM, 1, 1}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(GdiText, PrefixUnderlinesTheNextCharacterOnly) {
    TextCanvas plain(100, 40, logfont(u"Tahoma", -16));
    TextCanvas prefixed(100, 40, logfont(u"Tahoma", -16));
    plain.draw(u"ace", RECT{0, 0, 100, 40}, DT_SINGLELINE);
    prefixed.draw(u"a&ce", RECT{0, 0, 100, 40}, DT_SINGLELINE);
    RECT p = plain.ink_box(0xFFFFFF), q = prefixed.ink_box(0xFFFFFF);
    EXPECT_GT(q.bottom, p.bottom) << "a line below the baseline";
    int a = plain.extent(u"a").cx, ac = plain.extent(u"ac").cx;
    // The underline spans the "c" only.
    for (int x = 0; x < 100; ++x) {
        bool under = prefixed.at(x, q.bottom - 1) != 0xFFFFFF;
        EXPECT_EQ(under, x >= a && x < ac) << x;
    }
}

TEST_F(GdiText, WordBreakDrawsLinesTopDownEachAligned) {
    TextCanvas t(120, 80, logfont(u"Tahoma", -16));
    TEXTMETRICW tm;
    GetTextMetricsW(t.dc(), &tm);
    int w = t.extent(u"alpha").cx;
    int h = t.draw(u"alpha beta", RECT{0, 0, w + 2, 80}, DT_WORDBREAK | DT_RIGHT | DT_NOPREFIX);
    EXPECT_EQ(h, 2 * tm.tmHeight);
    // Second line "beta" is right-aligned in the box and lies in the second cell.
    TextCanvas second(120, 80, logfont(u"Tahoma", -16));
    int bw = second.extent(u"beta").cx;
    second.draw(u"beta", RECT{w + 2 - bw, tm.tmHeight, 120, 80}, DT_SINGLELINE | DT_NOPREFIX);
    for (int y = tm.tmHeight; y < 2 * tm.tmHeight; ++y)
        for (int x = 0; x < 120; ++x) ASSERT_EQ(t.at(x, y), second.at(x, y)) << x << "," << y;
}

TEST_F(GdiText, TextIsClippedToItsBoxUnlessNoClip) {
    TextCanvas t(100, 40, logfont(u"Tahoma", -16));
    RECT box{10, 5, 30, 35};
    t.draw(u"WWWWWWWW", box, DT_SINGLELINE | DT_NOPREFIX);
    RECT ink = t.ink_box(0xFFFFFF);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 30);
    TextCanvas u(100, 40, logfont(u"Tahoma", -16));
    u.draw(u"WWWWWWWW", box, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    EXPECT_GT(u.ink_box(0xFFFFFF).right, 30);
}

TEST_F(GdiText, OpaqueBackgroundFillsTheTextCell) {
    TextCanvas t(100, 40, logfont(u"Tahoma", -16));
    SetBkMode(t.dc(), OPAQUE);
    SetBkColor(t.dc(), RGB(0, 0, 255));
    SIZE sz = t.extent(u"ab");
    t.draw(u"ab", RECT{0, 0, 100, 40}, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(t.at(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(t.at(sz.cx - 1, sz.cy - 1), RGB(0, 0, 255));
    EXPECT_EQ(t.at(sz.cx, 0), 0xFFFFFFu);
    EXPECT_EQ(t.at(0, sz.cy), 0xFFFFFFu);
}

TEST_F(GdiText, GlyphsAreAntialiasedInTheTextColour) {
    TextCanvas t(60, 40, logfont(u"Tahoma", -24));
    SetTextColor(t.dc(), RGB(255, 0, 0));
    t.draw(u"O", RECT{0, 0, 60, 40}, DT_SINGLELINE);
    int full = 0, partial = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            COLORREF c = t.at(x, y);
            if (c == RGB(255, 0, 0))
                ++full;
            else if (c != 0xFFFFFF) {
                ++partial;
                EXPECT_EQ(GetRValue(c), 255) << "a blend of red over white keeps red at 255";
                EXPECT_EQ(GetGValue(c), GetBValue(c));
            }
        }
    EXPECT_GT(full, 0);
    EXPECT_GT(partial, 0);
}

TEST_F(GdiText, EndEllipsisCutsToTheBox) {
    const LOGFONTW lf = logfont(u"Tahoma", -16);
    TextCanvas t(200, 30, lf);
    const std::u16string text = u"A rather long recording name";
    const int full = t.extent(text).cx;
    const int dots = t.extent(u"...").cx;
    EXPECT_EQ(t.calc(text, DT_SINGLELINE | DT_END_ELLIPSIS).right, full) << "measuring is not cut";
    auto same_pixels = [](const TextCanvas& a, const TextCanvas& b) {
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 200; ++x)
                if (a.at(x, y) != b.at(x, y)) return false;
        return true;
    };
    for (int width : {full, full - 1, full / 2, dots + 1, dots}) {
        TextCanvas cut(200, 30, lf);
        cut.draw(text, RECT{0, 0, width, 30}, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP | DT_NOPREFIX);
        // What should show: the longest prefix that leaves room for "...".
        std::u16string expected = text;
        if (full > width) {
            std::size_t n = text.size();
            while (n > 0 && t.extent(text.substr(0, n)).cx + dots > width) --n;
            expected = text.substr(0, n) + u"...";
        }
        TextCanvas want(200, 30, lf);
        want.draw(expected, RECT{0, 0, 200, 30}, DT_SINGLELINE | DT_NOPREFIX);
        EXPECT_TRUE(same_pixels(cut, want)) << "box " << width;
        EXPECT_LE(cut.ink_box(0xFFFFFF).right, width + 1) << "box " << width;
    }
}

TEST_F(GdiText, ExtentsNeverSplitASurrogatePair) {
    TextCanvas t(10, 10, logfont(u"Tahoma", -16));
    const std::u16string text = u"ab\U0001F600cd";  // a, b, pair, c, d: 6 units
    ASSERT_EQ(text.size(), 6u);
    int extents[6] = {};
    SIZE total;
    int fit = -1;
    ASSERT_TRUE(GetTextExtentExPointW(t.dc(), text.data(), 6, 1 << 20, &fit, extents, &total));
    EXPECT_EQ(fit, 6);
    EXPECT_EQ(extents[2], extents[3]) << "both halves of the pair end at the same place";
    EXPECT_EQ(extents[5], total.cx);
    for (int i = 1; i < 6; ++i) EXPECT_GE(extents[i], extents[i - 1]);
    // A limit that falls inside the pair's glyph keeps the whole pair out.
    for (int limit = extents[1]; limit < extents[3]; ++limit) {
        GetTextExtentExPointW(t.dc(), text.data(), 6, limit, &fit, nullptr, nullptr);
        EXPECT_EQ(fit, 2) << limit;
    }
    // A lone surrogate is measured and drawn as one replacement character.
    const char16_t lone[] = {u'a', 0xD800, u'b'};
    SIZE sz;
    EXPECT_TRUE(GetTextExtentPoint32W(t.dc(), lone, 3, &sz));
    EXPECT_GT(sz.cx, t.extent(u"ab").cx);
    RECT r{0, 0, 10, 10};
    EXPECT_GT(DrawTextW(t.dc(), lone, 3, &r, DT_SINGLELINE), 0);
}

TEST_F(GdiText, FailuresAreResults) {
    TextCanvas t(10, 10, logfont(u"Tahoma", -16));
    SIZE sz;
    EXPECT_FALSE(GetTextExtentPoint32W(nullptr, u"a", 1, &sz));
    EXPECT_FALSE(GetTextExtentPoint32W(t.dc(), nullptr, 3, &sz));
    RECT r{0, 0, 5, 5};
    EXPECT_EQ(DrawTextW(nullptr, u"a", 1, &r, 0), 0);
    EXPECT_EQ(DrawTextW(t.dc(), u"a", 1, nullptr, 0), 0);
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
    EXPECT_FALSE(DeleteObject(t.font())) << "still selected";
}

}  // namespace
