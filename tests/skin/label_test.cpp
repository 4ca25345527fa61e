// Labels: how texts wrap into lines, what the skin sets, the content size
// layouts read, and which lines paint puts where.
#include "skin/label.h"
#include "skin/control_factory.h"
#include "tests/skin/drawing_support.h"
#include "tests/skin/label_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

using label_testing::LabelSkinTest;
using label_testing::narrow;
using skin::Point;

// Every code unit one unit wide, except "W" (three), U+200B (none) and
// the low half of a surrogate pair (none: a pair is one unit).
int unit_width(const std::u16string& text) {
    int w = 0;
    for (char16_t c : text) w += c == u'W' ? 3 : (c == 0x200B || (c >= 0xDC00 && c <= 0xDFFF)) ? 0 : 1;
    return w;
}

struct WrapCase {
    const char* what;
    std::u16string text;
    int available;
    std::vector<std::u16string> lines;
};

TEST(LabelWrap, EachRuleOfTheLineBreaker) {
    const WrapCase cases[] = {
        {"blanks end a line", u"ab cd ef", 6, {u"ab cd ", u"ef"}},
        {"a line is measured with the character after it", u"ab cd ef", 5, {u"ab ", u"cd ef"}},
        {"a word longer than the box is cut", u"abcdefgh", 3, {u"abc", u"def", u"gh"}},
        {"blanks at the start of a line are dropped", u"ab   cd", 3, {u"ab ", u"cd"}},
        {"and at the start of the text", u"  ab", 5, {u"ab"}},
        {"a line feed ends a line", u"a\nb", 5, {u"a", u"b"}},
        {"a final line feed gives an empty last line", u"ab\n", 5, {u"ab", u""}},
        {"an empty text is one empty line", u"", 5, {u""}},
        {"a zero-width space is a place to break", u"ab\u200Bcd", 3, {u"ab\u200B", u"cd"}},
        {"a character wider than the box stands alone", u"W", 2, {u"W"}},
        {"also after a word", u"aW", 2, {u"a", u"W"}},
        {"and between words", u"ab Wcd", 2, {u"ab", u"W", u"cd"}},
        {"two wide ones", u"WW", 2, {u"W", u"W"}},
        {"a surrogate pair stays whole", u"a\U0001F600b", 1, {u"a", u"\U0001F600", u"b"}},
        {"a box of nothing", u"ab", 0, {u"a", u"b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(skin::wrap_lines(c.text, c.available, unit_width), c.lines);
    }
}

class Labels : public LabelSkinTest {
protected:
    skin::ControlLabel& label(skin::Form& form, const std::u16string& name) {
        for (const auto& c : form.created_controls())
            if (c->name() == name) return dynamic_cast<skin::ControlLabel&>(*c);
        ADD_FAILURE() << "no label " << narrow(name);
        return dynamic_cast<skin::ControlLabel&>(*form.created_controls().front());
    }
};

TEST_F(Labels, TheFactoryMakesThemWithTheSkinsProperties) {
    label_testing::RecordingForm form(controls(), u"FormLabels");
    const struct {
        const char16_t* name;
        Point border_min, border_max;
        int h, v;
        bool wrap, auto_size;
    } cases[] = {
        {u"Plain", {0, 0}, {0, 0}, 1, 1, false, false},
        {u"Bordered", {2, 3}, {2, 3}, 2, 2, true, true},
        // Names are compared exactly: these keep the centre.
        {u"Misnamed", {1, 2}, {3, 4}, 1, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.name));
        auto& l = label(form, c.name);
        EXPECT_EQ(l.border_min(), c.border_min);
        EXPECT_EQ(l.border_max(), c.border_max);
        EXPECT_EQ(l.h_alignment(), c.h);
        EXPECT_EQ(l.v_alignment(), c.v);
        EXPECT_EQ(l.wrap(), c.wrap);
        EXPECT_EQ(l.auto_size(), c.auto_size);
        // Never focused, never hit.
        EXPECT_FALSE(l.wants_focus());
        EXPECT_FALSE(l.hit_test(l.position() + Point{1, 1}));
    }
    EXPECT_EQ(label(form, u"Plain").lines(), std::vector<std::u16string>{u"ab cd ef"});
    EXPECT_EQ(label(form, u"Bordered").enabled_color(), (skin::Color{10, 20, 30, 255}));
    EXPECT_EQ(label(form, u"Plain").disabled_color(), (skin::Color{0, 0, 0, 255}));
    // A press on a label reaches nobody.
    form.set_active(true);
    form.on_pointer_down(label(form, u"Plain").position() + Point{2, 2}, false);
    EXPECT_EQ(form.captured(), nullptr);
    EXPECT_EQ(form.focused(), nullptr);
}

TEST_F(Labels, TextsAndSizesLayTheLinesOutAgain) {
    label_testing::RecordingForm form(controls(), u"FormLabels");
    auto& l = label(form, u"Bordered");
    const skin::FontRef& font = l.font();
    const int cw = font.text_extent(u"a").x;
    const int lh = font.text_extent(u"a").y;
    ASSERT_GT(cw, 0);
    ASSERT_EQ(font.text_extent(u"abcdef").x, 6 * cw) << "the test font is monospaced";
    const struct {
        const char* what;
        std::u16string text;
        int width;  // of the box inside the borders, in characters
        std::vector<std::u16string> lines;
    } cases[] = {
        {"two words a line", u"ab cd ef", 6, {u"ab cd ", u"ef"}},
        {"one word a line", u"ab cd ef", 5, {u"ab ", u"cd ef"}},
        {"wide enough", u"ab cd ef", 20, {u"ab cd ef"}},
        {"line feeds", u"a\n\nb", 20, {u"a", u"", u"b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        l.set_bounds(l.position(), {c.width * cw + 4, 200});
        l.set_text(c.text);
        EXPECT_EQ(l.lines(), c.lines);
        std::size_t longest = 0;
        for (const auto& line : c.lines) longest = std::max(longest, line.size());
        // The largest line and the sum of the heights, with the borders.
        EXPECT_EQ(l.content_size(), (Point{int(longest) * cw + 4, int(c.lines.size()) * lh + 6}));
        // The larger of the design size (100 x 60) and the content.
        EXPECT_EQ(l.preferred_size(),
                  (Point{std::max(100, int(longest) * cw + 4), std::max(60, int(c.lines.size()) * lh + 6)}));
    }
    // Without AutoSize the content is the borders alone, and without Wrap a
    // line feed stays inside the one line.
    auto& plain = label(form, u"Plain");
    plain.set_text(u"x\ny");
    EXPECT_EQ(plain.lines(), std::vector<std::u16string>{u"x\ny"});
    EXPECT_EQ(plain.content_size(), (Point{0, 0}));
    EXPECT_EQ(plain.preferred_size(), (Point{100, 20}));
}

// What paint draws, against the same lines drawn by the font directly.
class LabelPaint : public Labels {};

TEST_F(LabelPaint, LinesGoWhereTheAlignmentAndBordersSay) {
    label_testing::RecordingForm form(controls(), u"FormLabels");
    const skin::FontRef font = label(form, u"Plain").font();
    const int cw = font.text_extent(u"a").x;
    const int lh = font.text_extent(u"a").y;
    const skin::Color black{0, 0, 0, 255};
    const Point at{0, 0};
    struct Expected {
        std::u16string text;
        Point position, size;
        int h, v;
        bool ellipsis;
    };
    const struct {
        const char* what;
        std::u16string text;
        int width, height;
        bool wrap, ellipsis;
        std::vector<Expected> drawn;
    } cases[] = {
        {"one line centred in the whole height",
         u"abc",
         10 * cw,
         40,
         false,
         false,
         {{u"abc", {0, 0}, {10 * cw, 40}, 1, 1, false}}},
        {"one line with an ellipsis",
         u"abcdefghijkl",
         6 * cw,
         40,
         false,
         true,
         {{u"abcdefghijkl", {0, 0}, {6 * cw, 40}, 1, 1, true}}},
        {"three lines of which two fit: the cut is marked",
         u"aaa bbb ccc",
         4 * cw,
         2 * lh + lh / 2,
         true,
         true,
         {{u"aaa ", {0, 0}, {4 * cw, lh}, 1, 0, false}, {u"bbb \u2026", {0, lh}, {4 * cw, lh}, 1, 0, true}}},
        {"without the ellipsis the last line is drawn as it is",
         u"aaa bbb ccc",
         4 * cw,
         2 * lh + lh / 2,
         true,
         false,
         {{u"aaa ", {0, 0}, {4 * cw, lh}, 1, 0, false}, {u"bbb ", {0, lh}, {4 * cw, lh}, 1, 0, false}}},
        {"lines that fit are centred as a block",
         u"aa bb",
         3 * cw,
         4 * lh,
         true,
         false,
         {{u"aa ", {0, lh}, {3 * cw, lh}, 1, 0, false}, {u"bb", {0, 2 * lh}, {3 * cw, lh}, 1, 0, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Wrap and Ellipsis are the skin's to set: a skin for the case.
        const std::string source = std::string("version \"Voxtrel_1.01\"\nlayout 240 320\n") +
                                   "font mono = \"10 0 0 0 DejaVu Sans Mono\"\nform FormCase {\npoint Size = 240 200\n"
                                   "control Case {\nfont Normal = mono\ncolor Normal = 0 0 0\nint Wrap = " +
                                   (c.wrap ? "1" : "0") + "\nint Ellipsis = " + (c.ellipsis ? "1" : "0") + "\n}\n}\n";
        const auto file = device_.host("Temp/labelcase.skinsrc");
        std::ofstream(file) << source;
        form_testing::compile_into(device_, file.string(), "labelcase");
        skin::Properties props(u"\\Temp\\labelcase.skin", skin::get_screen_size(), {0, 0});
        skin::Form case_form(nullptr, props, u"FormCase");
        skin::ControlLabel painted(case_form, u"Case", skin::MODE_NORMAL);
        painted.set_bounds(at, {c.width, c.height});
        painted.set_text(c.text);

        skin_testing::Offscreen actual(c.width, c.height, 0xFFFFFF);
        painted.paint(actual.canvas(), at, {c.width, c.height});
        skin_testing::Offscreen expected(c.width, c.height, 0xFFFFFF);
        for (const auto& e : c.drawn) {
            if (e.ellipsis)
                font.draw_text_ellipsis(expected.canvas(), black, e.text, e.position, e.size, e.h, e.v);
            else
                font.draw_text(expected.canvas(), black, e.text, e.position, e.size, e.h, e.v);
        }
        EXPECT_EQ(actual.rgb(), expected.rgb()) << skin_testing::differences(actual.rgb(), expected.rgb(), c.width);
        // Something was drawn at all.
        skin_testing::Offscreen blank(c.width, c.height, 0xFFFFFF);
        EXPECT_NE(actual.rgb(), blank.rgb());
    }
}

}  // namespace
