// Lookups in files written by skinc: every table, names that are prefixes of
// one another or differ in case, kinds beside forms, the control list.
#include "skin/skin_file.h"
#include "tests/skin/skinc_runner.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using skin::format::Table;

skin::SkinNode find_form(const skin::SkinFile& file, std::u16string_view name) {
    skin::SkinNode found;
    file.visit_forms([&](const skin::SkinNode& n) {
        if (n.name() == name) found = n;
    });
    return found;
}

class SkinLookup : public testing::Test {
protected:
    skin::SkinFile open(const std::string& source) {
        auto result = skinc_.compile(source);
        EXPECT_EQ(result.status, 0) << result.messages;
        bytes_ = std::move(result.bytes);
        return skin::SkinFile(bytes_);
    }

    skin_testing::SkincRunner skinc_;
    std::vector<uint8_t> bytes_;
};

const char* kSkin = R"(
version "Voxtrel_1.01"
platforms "P"
layout 240 320
picture frame = "frame"
picture icons = "sub\\icons"
font small = "9 0 0 0 Tahoma"
font big = "12 1 0 1 Arial Narrow"

form FormMain {
    point Size = 240 294
    int Fullscreen = 0
    string Devices = "P"
    picture Background = frame 0 0 24 24 8 8 16 16 stretch
    control Title : Auto.Frame {
        string Text = "Hello"
        int Size = -7
        point Size = -32768 32767
        color Size = 1 2 3 4
        string Size = "Size"
        font Size = big
        picture Size = icons 1 2 65535 4 tile
    }
    control Empty {
    }
    control Alpha : Auto.Button {
        string Text = "Hello"
    }
}

form FormMain_landscape {
    point Size = 320 240
}

kind Auto.Frame {
    color Normal = 0 0 0 255
}
kind FormMain {
    int Fullscreen = 1
}
)";

TEST_F(SkinLookup, HeaderAndNameListAsWritten) {
    const skin::SkinFile file = open(kSkin);
    ASSERT_TRUE(file.has_skin());
    EXPECT_EQ(file.version_tag(), u"Voxtrel_1.01");
    EXPECT_EQ(file.platform_letters(), u"P");
    EXPECT_EQ(file.layout(0), (skin::LayoutSize{240, 320}));
    EXPECT_EQ(file.layout(1), (skin::LayoutSize{0, 0}));
    ASSERT_EQ(file.picture_count(), 2u);
    EXPECT_EQ(file.picture_name(0), u"frame");
    EXPECT_EQ(file.picture_name(1), u"sub\\icons");
    ASSERT_EQ(file.font_count(), 2u);
    EXPECT_EQ(file.font_description(0), u"9 0 0 0 Tahoma");
    EXPECT_EQ(file.font_description(1), u"12 1 0 1 Arial Narrow");
}

TEST_F(SkinLookup, OneNameInEveryTableIsSixIndependentProperties) {
    const skin::SkinFile file = open(kSkin);
    ASSERT_TRUE(file.has_skin());
    const skin::SkinNode form = find_form(file, u"FormMain");
    const skin::SkinNode title = form.find_control(u"Title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title.find_int(u"Size"), -7);
    EXPECT_EQ(title.find_point(u"Size"), (skin::SkinPoint{-32768, 32767}));
    EXPECT_EQ(title.find_color(u"Size"), (skin::SkinColor{1, 2, 3, 4}));
    EXPECT_EQ(title.find_string(u"Size"), u"Size");
    EXPECT_EQ(title.find_font(u"Size"), 1);
    const auto picture = title.find_picture(u"Size");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->picture_index, 1);
    EXPECT_EQ(picture->outer_min, (skin::SkinPoint{1, 2}));
    EXPECT_EQ(picture->outer_max, (skin::SkinPoint{65535, 4}));
    EXPECT_EQ(picture->inner_min, picture->outer_min);
    EXPECT_EQ(picture->inner_max, picture->outer_max);
    EXPECT_FALSE(picture->stretch);

    const auto background = form.find_picture(u"Background");
    ASSERT_TRUE(background);
    EXPECT_EQ(*background, (skin::SkinPicture{{0, 0}, {8, 8}, {16, 16}, {24, 24}, 0, true}));
    // Text lives only in the string table.
    EXPECT_FALSE(title.find_int(u"Text"));
    EXPECT_FALSE(title.find_picture(u"Text"));
}

TEST_F(SkinLookup, NamesMatchExactlyNeverByPrefixOrCase) {
    const skin::SkinFile file = open(kSkin);
    const skin::SkinNode title = find_form(file, u"FormMain").find_control(u"Title");
    ASSERT_TRUE(title);
    for (const std::u16string wrong : {u"size", u"SIZE", u"Siz", u"SizeX", u"Size ", u"", u"S"}) {
        EXPECT_FALSE(title.find_int(wrong));
        EXPECT_FALSE(title.find_string(wrong));
        EXPECT_FALSE(title.find_point(wrong));
    }
    EXPECT_FALSE(title.find_string(u"Tex"));
    EXPECT_FALSE(title.find_string(u"Texts"));
    EXPECT_FALSE(find_form(file, u"FormMain").find_control(u"title"));
    EXPECT_FALSE(find_form(file, u"FormMain").find_control(u"Titl"));
    EXPECT_FALSE(file.find_kind(u"Auto"));
    EXPECT_FALSE(file.find_kind(u"auto.frame"));
}

TEST_F(SkinLookup, EmptyNodeHasOnlyEmptyTables) {
    const skin::SkinFile file = open(kSkin);
    const skin::SkinNode empty = find_form(file, u"FormMain").find_control(u"Empty");
    ASSERT_TRUE(empty);
    for (int t = 0; t < skin::format::kTableCount; ++t) EXPECT_EQ(empty.table_size(static_cast<Table>(t)), 0u);
    EXPECT_FALSE(empty.find_int(u"Size"));
    EXPECT_FALSE(empty.find_string(u"Text"));
    EXPECT_FALSE(empty.find_color(u""));
    EXPECT_EQ(empty.control_count(), 0u);  // controls have no control list
    EXPECT_FALSE(empty.find_control(u"Title"));
}

TEST_F(SkinLookup, KindsAndFormsAreSeparateTrees) {
    const skin::SkinFile file = open(kSkin);
    const skin::SkinNode kind = file.find_kind(u"FormMain");
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind.find_int(u"Fullscreen"), 1);
    EXPECT_FALSE(kind.find_point(u"Size"));
    EXPECT_EQ(kind.control_count(), 0u);
    EXPECT_FALSE(file.find_kind(u"FormMain_landscape"));

    std::vector<std::u16string> forms;
    file.visit_forms([&](const skin::SkinNode& n) {
        forms.push_back(n.name());
        if (n.name() == u"FormMain") {
            EXPECT_EQ(n.find_int(u"Fullscreen"), 0);
        }
    });
    EXPECT_EQ(std::set<std::u16string>(forms.begin(), forms.end()),
              (std::set<std::u16string>{u"FormMain", u"FormMain_landscape"}));
    EXPECT_EQ(forms.size(), 2u);
    EXPECT_FALSE(file.find_kind(u"Title"));  // controls are not kinds
}

TEST_F(SkinLookup, ControlListKeepsCreationOrder) {
    const skin::SkinFile file = open(kSkin);
    const skin::SkinNode form = find_form(file, u"FormMain");
    ASSERT_EQ(form.control_count(), 3u);
    EXPECT_EQ(form.control_entry(0), (skin::ControlEntry{u"Title", u"Auto.Frame"}));
    EXPECT_EQ(form.control_entry(1), (skin::ControlEntry{u"Empty", u""}));
    EXPECT_EQ(form.control_entry(2), (skin::ControlEntry{u"Alpha", u"Auto.Button"}));
    EXPECT_EQ(form.control_entry(3), (skin::ControlEntry{}));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(form.find_control(form.control_entry(i).name));
}

TEST_F(SkinLookup, IdenticalTextsAreStoredOnce) {
    const skin::SkinFile file = open(kSkin);
    auto value_offset = [&](const skin::SkinNode& node) {
        const auto start =
            static_cast<std::size_t>(file.i32_at(node.offset() + skin::format::table_start_field(Table::String)));
        return file.u16_at(start + skin::format::kStringValue);
    };
    const skin::SkinNode main = find_form(file, u"FormMain");
    const skin::SkinNode title = main.find_control(u"Title");
    const skin::SkinNode alpha = main.find_control(u"Alpha");
    // Title's first string is "Size" (sorted before "Text"); Alpha's is "Hello".
    ASSERT_EQ(alpha.record_name(Table::String, 0), u"Text");
    EXPECT_EQ(title.find_string(u"Text"), alpha.find_string(u"Text"));
    const auto title_text = file.u16_at(
        static_cast<std::size_t>(file.i32_at(title.offset() + skin::format::table_start_field(Table::String))) +
        skin::format::kStringRecordSize + skin::format::kStringValue);
    EXPECT_EQ(title_text, value_offset(alpha));
    // The control's node name and its entry in the control list share a text.
    EXPECT_EQ(static_cast<uint32_t>(file.i32_at(title.offset() + skin::format::kNodeName)),
              file.u16_at(main.offset() + skin::format::kFormControls));
}

TEST_F(SkinLookup, ManyRecordsAllFoundByBinarySearch) {
    std::string source = "form F {\n";
    std::set<std::string> names;
    for (int i = 0; i < 97; ++i) {
        const std::string name = "P" + std::to_string(i * 7 % 97);
        names.insert(name);
        source += "    int " + name + " = " + std::to_string(i * 7 % 97) + "\n";
    }
    source += "}\n";
    const skin::SkinFile file = open(source);
    const skin::SkinNode form = file.form_root();
    ASSERT_TRUE(form);
    ASSERT_EQ(form.table_size(Table::Integer), 97u);
    for (int i = 0; i < 97; ++i) {
        const std::string name = "P" + std::to_string(i);
        EXPECT_EQ(form.find_int(std::u16string(name.begin(), name.end())), i) << name;
        const std::string absent = name + "_";
        EXPECT_FALSE(form.find_int(std::u16string(absent.begin(), absent.end()))) << absent;
    }
    for (std::size_t i = 1; i < 97; ++i)
        EXPECT_LT(skin::compare_names(form.record_name(Table::Integer, i - 1), form.record_name(Table::Integer, i)), 0);
}

TEST_F(SkinLookup, NamesBeyondAsciiSortAsUnsignedUnits) {
    const skin::SkinFile file = open(
        "kind \"\\uFF21\" {\n int x = 1\n}\nkind a {\n int x = 2\n}\nkind B {\n int x = 3\n}\n"
        "kind \"\xC3\xA9\" {\n int x = 4\n}\nkind \"\xF0\x9F\x8E\xA4\" {\n int x = 5\n}\n");
    ASSERT_TRUE(file.has_skin());
    EXPECT_EQ(file.find_kind(u"\uFF21").find_int(u"x"), 1);
    EXPECT_EQ(file.find_kind(u"a").find_int(u"x"), 2);
    EXPECT_EQ(file.find_kind(u"B").find_int(u"x"), 3);
    EXPECT_EQ(file.find_kind(u"\u00E9").find_int(u"x"), 4);
    EXPECT_EQ(file.find_kind(u"\U0001F3A4").find_int(u"x"), 5);
    EXPECT_FALSE(file.find_kind(u"b"));
}

TEST_F(SkinLookup, LongNodeNamesMayLieBeyondTheFirst64KiB) {
    // Node names are addressed by 32-bit offsets; only property names, string
    // values and control names need the first 64 KiB.
    std::string source;
    for (int i = 0; i < 200; ++i) {
        source += "form \"" + std::string(200, 'F') + std::to_string(i) + "\" {\n    string Text = \"v" +
                  std::to_string(i % 3) + "\"\n}\n";
    }
    const skin::SkinFile file = open(source);
    ASSERT_TRUE(file.has_skin());
    EXPECT_GT(bytes_.size(), 0x10000u);
    int forms = 0;
    file.visit_forms([&](const skin::SkinNode& n) {
        ++forms;
        const std::u16string name = n.name();
        const int i = std::stoi(std::string(name.begin() + 200, name.end()));
        EXPECT_EQ(n.find_string(u"Text"), u"v" + std::u16string(1, static_cast<char16_t>(u'0' + i % 3)));
    });
    EXPECT_EQ(forms, 200);
}

}  // namespace

namespace {

TEST_F(SkinLookup, NodesStayValidWhileTheBytesLive) {
    skin::SkinNode title;
    {
        skin::SkinFile file = open(kSkin);
        const skin::SkinFile moved = std::move(file);
        title = find_form(moved, u"FormMain").find_control(u"Title");
    }
    ASSERT_TRUE(title);
    EXPECT_EQ(title.find_string(u"Text"), u"Hello");
    EXPECT_EQ(title.find_int(u"Size"), -7);
}

}  // namespace
