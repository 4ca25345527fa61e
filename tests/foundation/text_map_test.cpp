#include "foundation/text_map.h"

#include "platform/device/special_folders.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

using Entries = std::map<std::u16string, std::u16string>;

struct LineCase {
    const char* name;
    std::u16string text;
    Entries entries;
};

class TextMapLines : public testing::TestWithParam<LineCase> {};

TEST_P(TextMapLines, ParsesKeysAndValuesByTheLineRules) {
    TextMap map;
    map.parse_text(GetParam().text);
    EXPECT_EQ(map.entries(), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextMapLines,
    testing::Values(LineCase{"EqualsBlankOrAlone", u"a=1\r\nb 2\r\nc\r\n", {{u"a", u"1"}, {u"b", u"2"}, {u"c", u""}}},
                    LineCase{"BlankThenEqualsIsValue", u"x = y", {{u"x", u"= y"}}},
                    LineCase{"BlankAfterEqualsIsValue", u"x= y", {{u"x", u" y"}}},
                    LineCase{"EmptyValue", u"x=", {{u"x", u""}}},
                    LineCase{"EmptyKeyDropped", u"=x\n=\nk=v", {{u"k", u"v"}}},
                    LineCase{"TrailingBlanksKept", u"k v ", {{u"k", u"v "}}},
                    LineCase{"LaterKeyWins", u"k 1\nk 2", {{u"k", u"2"}}},
                    LineCase{"TabAndEquals", u"k\t=v", {{u"k", u"=v"}}},
                    LineCase{"BlanksAndTabsSkipped", u"k \t \tv", {{u"k", u"v"}}},
                    LineCase{"CrOnlyLineEnds", u"a=1\rb=2\r\r\rc=3", {{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}}},
                    LineCase{"IndentedKeys", u"  \t a=1\n\n   \n  b=2", {{u"a", u"1"}, {u"b", u"2"}}},
                    LineCase{"NoCommentsOrQuotes", u"#k=v\n;x=\"q\"=r", {{u"#k", u"v"}, {u";x", u"\"q\"=r"}}},
                    LineCase{"CaseMatters", u"Key=1\nkey=2", {{u"Key", u"1"}, {u"key", u"2"}}},
                    LineCase{"Empty", u"", {}}, LineCase{"OnlyBlankLines", u"\r\n\r\n  \n", {}}),
    [](const testing::TestParamInfo<LineCase>& row) { return row.param.name; });

class TextMapFile : public testing::Test {
protected:
    TextMapFile() { ce::create_device_folders(); }
    void put(const char* name, const std::string& bytes) {
        std::ofstream(device.host(std::string("Temp/") + name), std::ios::binary) << bytes;
    }
    // The bytes of a UTF-16LE file with its mark.
    static std::string utf16le(const std::u16string& text) {
        std::string bytes = "\xFF\xFE";
        for (char16_t c : text) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>(c >> 8));
        }
        return bytes;
    }
    testing_support::TempDevice device;
};

TEST_F(TextMapFile, ReadsUtf16WithMarkAndAnsiBytes) {
    put("english.lng", utf16le(u"a=1\r\nb 2\r\nc\r\nd=\u0416\r\n"));
    TextMap lng(u"/Temp/ENGLISH.lng");  // the device's names ignore case
    EXPECT_EQ(lng.entries(), (Entries{{u"a", u"1"}, {u"b", u"2"}, {u"c", u""}, {u"d", u"\u0416"}}));
    EXPECT_EQ(lng.file_name(), u"/Temp/ENGLISH.lng");

    put("settings.ini", "Name=Caf\xE9\r\n");
    TextMap ansi(u"\\Temp\\settings.ini");
    TextMap missing(u"\\Temp\\missing.ini");
    EXPECT_TRUE(missing.entries().empty());
    EXPECT_EQ(missing.file_name(), u"\\Temp\\missing.ini");
    EXPECT_EQ(ansi.get(u"Name", u""), u"Caf\u00E9");
}

TEST_F(TextMapFile, OddLengthFileWithMarkReadsAsBytes) {
    put("odd.ini", std::string("\xFF\xFEk\0=\0v", 7));
    TextMap map(u"\\Temp\\odd.ini");
    std::u16string value;
    // The NUL bytes are ordinary characters of the key and the value.
    ASSERT_TRUE(map.lookup(std::u16string{0xFF, 0xFE, u'k', 0}, value));
    EXPECT_EQ(value, (std::u16string{0, u'v'}));
}

TEST_F(TextMapFile, ParseFileAddsAndReportsOpenFailure) {
    put("one.ini", "a=1\nb=2");
    put("two.ini", "b=3");
    put("empty.ini", "");
    TextMap map;
    EXPECT_TRUE(map.parse_file(u"\\Temp\\one.ini"));
    EXPECT_TRUE(map.parse_file(u"\\Temp\\two.ini"));
    EXPECT_TRUE(map.parse_file(u"\\Temp\\empty.ini"));
    EXPECT_FALSE(map.parse_file(u"\\Temp\\missing.ini"));
    EXPECT_EQ(map.entries(), (Entries{{u"a", u"1"}, {u"b", u"3"}}));
}

TEST_F(TextMapFile, ReloadReplacesAllOrNothing) {
    put("one.ini", "a=1\nb=2");
    put("two.ini", "c=3");
    TextMap map(u"\\Temp\\one.ini");
    EXPECT_FALSE(map.reload(u"\\Temp\\missing.ini"));
    EXPECT_EQ(map.file_name(), u"\\Temp\\one.ini");
    EXPECT_EQ(map.get(u"a", u"-"), u"1");
    EXPECT_TRUE(map.reload(u"\\Temp\\two.ini"));
    EXPECT_EQ(map.file_name(), u"\\Temp\\two.ini");
    EXPECT_EQ(map.entries(), (Entries{{u"c", u"3"}}));
}

TEST(TextMap, GetAndLookup) {
    TextMap map;
    map.parse_text(u"k=v\nempty=");
    EXPECT_EQ(map.get(u"k", u"d"), u"v");
    EXPECT_EQ(map.get(u"K", u"d"), u"d");
    EXPECT_EQ(map.get(u"empty", u"d"), u"");
    std::u16string out = u"kept";
    EXPECT_FALSE(map.lookup(u"missing", out));
    EXPECT_EQ(out, u"kept");
    EXPECT_TRUE(map.lookup(u"k", out));
    EXPECT_EQ(out, u"v");
}

}  // namespace
