// The header checks on hand-made files: size, the two text fields, magic.
#include "skin/skin_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace skin::format;

// A valid skin of exactly the header: no forms, kinds, pictures or fonts.
std::vector<uint8_t> empty_skin() {
    std::vector<uint8_t> b(kHeaderSize, 0);
    const uint8_t magic[8] = {0x21, 0x04, 0x3A, 0x04, 0x38, 0x04, 0x3D, 0x04};
    std::memcpy(b.data(), magic, sizeof magic);
    return b;
}

void put_text(std::vector<uint8_t>& b, std::size_t at, std::u16string_view text) {
    for (char16_t c : text) {
        b[at++] = static_cast<uint8_t>(c);
        b[at++] = static_cast<uint8_t>(c >> 8);
    }
}

TEST(SkinFileHeader, HeaderOnlyFileIsAnEmptySkin) {
    std::vector<uint8_t> b = empty_skin();
    put_text(b, kVersionTagOffset, u"Voxtrel_1.01");
    put_text(b, kPlatformLettersOffset, u"SP");
    b[kLayoutsOffset] = 240;
    b[kLayoutsOffset + 4] = 0x40, b[kLayoutsOffset + 5] = 0x01;
    const skin::SkinFile file(b);
    ASSERT_TRUE(file.has_skin());
    EXPECT_EQ(file.version_tag(), u"Voxtrel_1.01");
    EXPECT_EQ(file.platform_letters(), u"SP");
    EXPECT_EQ(file.layout(0), (skin::LayoutSize{240, 320}));
    EXPECT_EQ(file.layout(31), (skin::LayoutSize{0, 0}));
    EXPECT_EQ(file.picture_count(), 0u);
    EXPECT_EQ(file.font_count(), 0u);
    EXPECT_FALSE(file.form_root());
    EXPECT_FALSE(file.kind_root());
    EXPECT_FALSE(file.find_kind(u"Auto.Frame"));
    int forms = 0;
    file.visit_forms([&](const skin::SkinNode&) { ++forms; });
    EXPECT_EQ(forms, 0);
}

struct HeaderCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> change;
    bool valid;
};

class SkinFileHeaderCases : public testing::TestWithParam<HeaderCase> {};

TEST_P(SkinFileHeaderCases, DecidesWhetherTheFileHoldsASkin) {
    std::vector<uint8_t> b = empty_skin();
    GetParam().change(b);
    const skin::SkinFile file(b);
    EXPECT_EQ(file.has_skin(), GetParam().valid);
    if (!file.has_skin()) {
        EXPECT_EQ(file.version_tag(), u"");
        EXPECT_FALSE(file.form_root());
        EXPECT_EQ(file.picture_count(), 0u);
    }
}

const std::u16string k31(31, u'v');
const std::u16string k32(32, u'v');

INSTANTIATE_TEST_SUITE_P(
    Cases, SkinFileHeaderCases,
    testing::Values(
        HeaderCase{"Empty", [](auto& b) { b.clear(); }, false},
        HeaderCase{"OneByteShort", [](auto& b) { b.pop_back(); }, false},
        HeaderCase{"TrailingBytesAreAllowed", [](auto& b) { b.resize(b.size() + 7, 0xEE); }, true},
        HeaderCase{"TagOf31Units", [](auto& b) { put_text(b, kVersionTagOffset, k31); }, true},
        HeaderCase{"TagOf32UnitsHasNoNul", [](auto& b) { put_text(b, kVersionTagOffset, k32); }, false},
        HeaderCase{"TagWithUnitAfterNul", [](auto& b) { put_text(b, kVersionTagOffset + 2 * 20, u"x"); }, false},
        HeaderCase{"LettersOf31Units", [](auto& b) { put_text(b, kPlatformLettersOffset, k31); }, true},
        HeaderCase{"LettersOf32UnitsHaveNoNul", [](auto& b) { put_text(b, kPlatformLettersOffset, k32); }, false},
        HeaderCase{"LettersWithUnitAfterNul", [](auto& b) { put_text(b, kPlatformLettersOffset + 2 * 31, u"P"); },
                   false},
        HeaderCase{"WrongMagic", [](auto& b) { b[6] = 0x3E; }, false},
        HeaderCase{"MagicInTheWrongByteOrder", [](auto& b) { std::swap(b[0], b[1]); }, false},
        HeaderCase{"NameListOffsetIgnoredWithoutNames", [](auto& b) { b[kNameListOffset + 3] = 0x7F; }, true},
        HeaderCase{"NegativePictureCount", [](auto& b) { b[kPictureCountOffset + 3] = 0xFF; }, false},
        HeaderCase{"NegativeFontCount", [](auto& b) { b[kFontCountOffset + 3] = 0x80; }, false},
        HeaderCase{"NameListBehindTheEnd",
                   [](auto& b) {
                       b[kPictureCountOffset] = 1;
                       b[kNameListOffset] = 0x1C;
                       b[kNameListOffset + 1] = 0x02;
                   },
                   false},
        HeaderCase{"NameListMayOverlapTheHeader", [](auto& b) { b[kFontCountOffset] = 2; }, true},
        HeaderCase{"FormRootOutsideFile", [](auto& b) { b[kFormRootOffset + 1] = 0x10; }, false},
        HeaderCase{"KindRootInsideHeaderButTooShort",
                   [](auto& b) {
                       b[kKindRootOffset] = 0xF0;
                       b[kKindRootOffset + 1] = 0x01;
                   },
                   false}),
    [](const testing::TestParamInfo<HeaderCase>& row) { return std::string(row.param.name); });

TEST(SkinNames, OrderIsUnsignedCodeUnitsWithPrefixFirst) {
    struct Row {
        std::u16string a, b;
        int expected;
    };
    const Row rows[] = {
        {u"", u"", 0},          {u"", u"a", -1},        {u"Size", u"Size", 0},
        {u"Siz", u"Size", -1},  {u"SizeX", u"Size", 1}, {u"Size", u"size", -1},
        {u"Z", u"a", -1},       {u"\uFF21", u"a", 1},   {u"\u00E9", std::u16string(1, char16_t(0xD800)), -1},
        {u"a\uFFFF", u"b", -1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(skin::compare_names(r.a, r.b), r.expected);
        EXPECT_EQ(skin::compare_names(r.b, r.a), -r.expected);
    }
}

}  // namespace
