#include "skin/font.h"
#include "tests/skin/drawing_support.h"

#include <gtest/gtest.h>

namespace {

using skin::FontCache;
using skin::FontDescription;
using skin::FontRef;
using skin::Point;
using skin_testing::DrawingDevice;
using skin_testing::Offscreen;

struct ParseCase {
    const char16_t* text;
    int scale;
    bool complete;  // the parse's result
    int size, bold, italic, underline;
    const char16_t* face;
    int height;  // lfHeight
};

const ParseCase parse_cases[] = {
    {u"12 1 0 1 Arial Narrow", 2, true, 12, 1, 0, 1, u"Arial Narrow", -32},
    {u"12 0 0 0 Tahoma", 1, true, 12, 0, 0, 0, u"Tahoma", -16},
    {u"9 1 0 0 Courier New", 1, true, 9, 1, 0, 0, u"Courier New", -12},
    {u"", 1, false, 12, 0, 0, 0, u"Tahoma", -16},
    {u"  \t ", 1, false, 12, 0, 0, 0, u"Tahoma", -16},
    {u"x", 1, false, 0, 0, 0, 0, u"Tahoma", 0},
    {u"- 5", 1, false, 0, 0, 0, 0, u"Tahoma", 0},
    {u"12,1,0,0,Arial", 1, false, 12, 0, 0, 0, u"Tahoma", -16},
    {u"10 5 -3 0 Face", 1, true, 10, 1, 1, 0, u"Face", -13},
    {u"+8 0 0 0", 1, true, 8, 0, 0, 0, u"", -11},
    {u"8 1", 1, false, 8, 1, 0, 0, u"Tahoma", -11},
    {u"-7 0 0 0 Small", 1, true, -7, 0, 0, 0, u"Small", 8},
    {u" 11 0 1 0   Two  Spaces ", 1, true, 11, 0, 1, 0, u"Two  Spaces ", -15},
    {u"1 0 0 0 x", 2, true, 1, 0, 0, 0, u"x", -3},
};

TEST(FontDescription, ParsesWhatItCanAndKeepsTheRest) {
    for (const ParseCase& c : parse_cases) {
        const std::u16string text = c.text;
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        FontDescription d(c.scale);
        EXPECT_EQ(d.parse(text), c.complete);
        EXPECT_EQ(d.size, c.size);
        EXPECT_EQ(d.bold, c.bold);
        EXPECT_EQ(d.italic, c.italic);
        EXPECT_EQ(d.underline, c.underline);
        EXPECT_EQ(d.face, c.face);
        EXPECT_EQ(d.scale, c.scale);
        EXPECT_EQ(skin::font_height(d), c.height);
    }
}

TEST(FontDescription, OrdersByScaleSizeFlagsThenFace) {
    FontDescription a(1), b(1);
    b.face = u"tahoma";
    EXPECT_TRUE(a < b) << "capitals sort first, case matters";
    FontDescription c(2);
    c.size = 1;
    EXPECT_TRUE(a < c) << "scale first";
    FontDescription d(1);
    d.underline = 1;
    d.face = u"A";
    EXPECT_TRUE(a < d) << "flags before face";
    EXPECT_FALSE(a < a);
}

class Fonts : public ::testing::Test {
protected:
    DrawingDevice device;
};

TEST_F(Fonts, TheLogicalFontFollowsTheDescription) {
    FontDescription d(2);
    d.parse(u"12 1 0 1 " + std::u16string(40, u'F'));
    device.log_on();
    const FontRef font(d);
    device.log_off();
    ASSERT_NE(font.rep(), nullptr);
    ASSERT_NE(font.rep()->font(), nullptr);
    const ce::LOGFONTW& lf = font.rep()->logfont();
    EXPECT_EQ(lf.lfHeight, -32);
    EXPECT_EQ(lf.lfWeight, ce::FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 0);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(std::u16string(lf.lfFaceName), std::u16string(31, u'F'));
    EXPECT_NE(device.log_text().find("dpiy=96 log_font.lfHeight=-32}\n"), std::string::npos) << device.log_text();
}

TEST_F(Fonts, OneFontPerDescriptionAndScale) {
    ASSERT_FALSE(FontCache::exists());
    {
        FontDescription d(1);
        d.parse(u"10 0 0 0 DejaVu Sans");
        const FontRef a(d), b(d);
        EXPECT_EQ(a.rep(), b.rep());
        FontDescription doubled = d;
        doubled.scale = 2;
        const FontRef c(doubled);
        EXPECT_NE(c.rep(), a.rep());
        EXPECT_EQ(FontCache::entry_count(), 2u);
        FontRef copy;
        copy = c;
        copy = copy;
        EXPECT_EQ(copy.rep(), c.rep());
        copy.release();
        EXPECT_EQ(FontCache::entry_count(), 2u) << "c still holds its font";
    }
    EXPECT_FALSE(FontCache::exists());
}

TEST_F(Fonts, WithoutFontNothingIsMeasuredOrDrawn) {
    const FontRef none;
    EXPECT_EQ(none.rep(), nullptr);
    EXPECT_EQ(none.text_extent(u"text"), (Point{0, 0}));
    Offscreen screen(20, 10, 0xFFFFFF);
    const auto before = screen.rgb();
    none.draw_text(screen.canvas(), skin::Color{}, u"text", {0, 0}, {20, 10}, 0, 0);
    none.draw_text_ellipsis(screen.canvas(), skin::Color{}, u"long text", {0, 0}, {5, 10}, 0, 0);
    EXPECT_EQ(screen.rgb(), before);
}

FontRef mono(int size = 10) {
    FontDescription d(1);
    d.size = size;
    d.face = u"DejaVu Sans Mono";
    return FontRef(d);
}

TEST_F(Fonts, ExtentsMeasureLinesOfTheText) {
    const FontRef font = mono();
    const Point one = font.text_extent(u"A");
    ASSERT_GT(one.x, 0);
    ASSERT_GT(one.y, 0);
    EXPECT_EQ(font.text_extent(u""), (Point{0, one.y})) << "an empty text is one line high";
    EXPECT_EQ(font.text_extent(u"AAAA"), (Point{4 * one.x, one.y}));
    EXPECT_EQ(font.text_extent(u"AA\nAAA"), (Point{3 * one.x, 2 * one.y})) << "measuring breaks lines";
}

TEST_F(Fonts, TheEllipsisKeepsTheLongestPrefixThatFitsStrictly) {
    const FontRef font = mono();
    const std::u16string text = u"ABCDEFGHIJ";
    const int a = font.text_extent(u"A").x;
    const int e = font.text_extent(u"\u2026").x;
    struct Row {
        const char* name;
        int box;
        std::size_t keep;
    };
    const Row rows[] = {
        {"exactly as wide as the box: whole", 10 * a, 10},
        {"wider than the box", 10 * a - 1, std::size_t((10 * a - 2 - e) / a)},
        {"room for three and the ellipsis, strictly", 3 * a + e + 1, 3},
        {"three and the ellipsis would touch the edge", 3 * a + e, 2},
        {"narrower than the ellipsis: the ellipsis alone", e - 1, 0},
        {"no box", 0, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(font.ellipsis_prefix_length(text, r.box), r.keep) << r.name;
    EXPECT_EQ(font.ellipsis_prefix_length(u"", 0), 0u);
}

// A text outside the Basic Multilingual Plane: the ellipsis never leaves
// half of a surrogate pair before it.
TEST_F(Fonts, TheEllipsisNeverSplitsASurrogatePair) {
    const FontRef font = mono();
    const std::u16string text = u"AB\U0001D11E\U0001D11ECD";  // two pairs
    const int e = font.text_extent(u"\u2026").x;
    const int full = font.text_extent(text).x;
    for (int box = 0; box <= full + 1; ++box) {
        const std::size_t keep = font.ellipsis_prefix_length(text, box);
        ASSERT_NE(keep, 3u) << box;
        ASSERT_NE(keep, 5u) << box;
        if (keep == text.size()) {
            EXPECT_LE(full, box);
            continue;
        }
        // The longest whole-character prefix that fits strictly.
        std::size_t want = 0;
        for (std::size_t cut : {1u, 2u, 4u, 6u, 7u})
            if (font.text_extent(text.substr(0, cut)).x + e < box) want = cut;
        EXPECT_EQ(keep, want) << box;
    }
}

TEST_F(Fonts, EllipsisDrawingDrawsThePrefixAndTheEllipsis) {
    const FontRef font = mono();
    const int a = font.text_extent(u"A").x;
    const int e = font.text_extent(u"\u2026").x;
    const int box = 3 * a + e + 1;
    const skin::Color ink{0x20, 0x40, 0x80, 0};
    Offscreen cut(box + 4, 20, 0xFFFFFF), expected(box + 4, 20, 0xFFFFFF);
    font.draw_text_ellipsis(cut.canvas(), ink, u"A&BCDEFG", {2, 1}, {box, 18}, 0, 1);
    font.draw_text(expected.canvas(), ink, u"A&B\u2026", {2, 1}, {box, 18}, 0, 1);
    EXPECT_EQ(cut.rgb(), expected.rgb());
    bool inked = false;
    for (std::uint8_t byte : cut.rgb()) inked = inked || byte != 0xFF;
    EXPECT_TRUE(inked);
}

TEST_F(Fonts, AlignmentIndexesPlaceTheTextAsTheFlagsDo) {
    const FontRef font = mono(12);
    struct Row {
        int horizontal, vertical;
        ce::UINT flags;
    };
    const Row rows[] = {{0, 0, ce::DT_LEFT | ce::DT_TOP},
                        {1, 1, ce::DT_CENTER | ce::DT_VCENTER},
                        {2, 2, ce::DT_RIGHT | ce::DT_BOTTOM},
                        {2, 0, ce::DT_RIGHT | ce::DT_TOP},
                        {7, 9, ce::DT_LEFT | ce::DT_TOP}};
    for (const Row& r : rows) {
        Offscreen ours(60, 40, 0xFFFFFF), direct(60, 40, 0xFFFFFF);
        font.draw_text(ours.canvas(), skin::Color{0, 0, 0, 255}, u"&i", {5, 5}, {50, 30}, r.horizontal, r.vertical);
        ce::HGDIOBJ old = ce::SelectObject(direct.dc(), font.rep()->font());
        ce::SetBkMode(direct.dc(), ce::TRANSPARENT);
        ce::RECT box{5, 5, 55, 35};
        ce::DrawTextW(direct.dc(), u"&i", 2, &box, r.flags | ce::DT_SINGLELINE | ce::DT_NOPREFIX);
        ce::SelectObject(direct.dc(), old);
        EXPECT_EQ(ours.rgb(), direct.rgb()) << r.horizontal << " " << r.vertical;
    }
}

TEST_F(Fonts, DrawingRestoresTheDeviceContext) {
    const FontRef font = mono();
    Offscreen screen(20, 20, 0xFFFFFF);
    ce::SetTextColor(screen.dc(), ce::RGB(1, 2, 3));
    ce::SetBkMode(screen.dc(), ce::OPAQUE);
    font.draw_text(screen.canvas(), skin::Color{9, 9, 9, 0}, u"x", {0, 0}, {20, 20}, 0, 0);
    EXPECT_EQ(ce::GetTextColor(screen.dc()), ce::RGB(1, 2, 3));
    EXPECT_EQ(ce::GetBkMode(screen.dc()), ce::OPAQUE);
}

}  // namespace
