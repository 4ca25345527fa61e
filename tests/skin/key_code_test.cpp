// The key-name table and the virtual-key map, row by row.
#include "skin/key_code.h"
#include "platform/display/virtual_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using skin::KeyCode;

struct NameRow {
    int code;
    const char16_t* name;
};

// The table's rows in its own order: 58 and 59 stand before 56 and 57.
constexpr NameRow table_rows[] = {
    {0, u"None"},   {1, u"Shift"},      {2, u"Ctrl"},        {3, u"Alt"},        {4, u"Left"},
    {5, u"Right"},  {6, u"Up"},         {7, u"Down"},        {8, u"Esc"},        {9, u"Enter"},
    {10, u"Space"}, {11, u"Backspace"}, {12, u"Del"},        {13, u"Insert"},    {14, u"Home"},
    {15, u"End"},   {16, u"PageDown"},  {17, u"PageUp"},     {18, u"Tab"},       {19, u"ContextMenu"},
    {20, u"A"},     {21, u"B"},         {22, u"C"},          {23, u"D"},         {24, u"E"},
    {25, u"F"},     {26, u"G"},         {27, u"H"},          {28, u"I"},         {29, u"J"},
    {30, u"K"},     {31, u"L"},         {32, u"M"},          {33, u"N"},         {34, u"O"},
    {35, u"P"},     {36, u"Q"},         {37, u"R"},          {38, u"S"},         {39, u"T"},
    {40, u"U"},     {41, u"V"},         {42, u"W"},          {43, u"X"},         {44, u"Y"},
    {45, u"Z"},     {46, u"0"},         {47, u"1"},          {48, u"2"},         {49, u"3"},
    {50, u"4"},     {51, u"5"},         {52, u"6"},          {53, u"7"},         {54, u"8"},
    {55, u"9"},     {58, u"CALL_MAKE"}, {59, u"CALL_END"},   {56, u"*"},         {57, u"#"},
    {60, u"SLIDE"}, {61, u"SOFT_LEFT"}, {62, u"SOFT_RIGHT"}, {63, u"VOLUME_UP"}, {64, u"VOLUME_DOWN"},
    {65, u"+"},     {66, u"-"},         {67, u"."},          {68, u"/"},
};

TEST(KeyNames, TheTableHoldsEveryRowInItsOrderAndEndsWithTheEndRow) {
    ASSERT_EQ(std::size(table_rows), 69u);
    for (size_t i = 0; i < std::size(table_rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(skin::key_names[i].code, table_rows[i].code);
        ASSERT_NE(skin::key_names[i].name, nullptr);
        EXPECT_EQ(std::u16string(skin::key_names[i].name), table_rows[i].name);
    }
    EXPECT_EQ(skin::key_names[69].code, 0);
    EXPECT_EQ(skin::key_names[69].name, nullptr);
}

TEST(KeyNames, EachCodeHasItsNameAndEachNameItsCode) {
    for (const NameRow& row : table_rows) {
        SCOPED_TRACE(row.code);
        ASSERT_NE(skin::key_name(KeyCode(row.code)), nullptr);
        EXPECT_EQ(std::u16string(skin::key_name(KeyCode(row.code))), row.name);
        EXPECT_EQ(skin::key_from_name(row.name), row.code);
    }
}

TEST(KeyNames, CodesOutsideTheTableAndUnknownNamesHaveNone) {
    for (int code : {69, -1, 100, 0x7FFFFFFF}) EXPECT_EQ(skin::key_name(KeyCode(code)), nullptr) << code;
    for (const char16_t* name : {u"", u"enter", u"ENTER", u"Enter ", u"F1", u"Escape"})
        EXPECT_EQ(skin::key_from_name(name), skin::KEY_NONE);
}

struct VirtualKeyRow {
    unsigned vk;
    int code;
};

constexpr VirtualKeyRow map_rows[] = {
    {ce::VK_BACK, 11},
    {ce::VK_ESCAPE, 11},
    {ce::VK_TAB, 18},
    {ce::VK_RETURN, 9},
    {ce::VK_SHIFT, 1},
    {ce::VK_CONTROL, 2},
    {ce::VK_MENU, 3},
    {ce::VK_SPACE, 10},
    {ce::VK_PRIOR, 17},
    {ce::VK_NEXT, 16},
    {ce::VK_END, 15},
    {ce::VK_HOME, 14},
    {ce::VK_LEFT, 4},
    {ce::VK_UP, 6},
    {ce::VK_RIGHT, 5},
    {ce::VK_DOWN, 7},
    {ce::VK_INSERT, 13},
    {ce::VK_DELETE, 12},
    {'0', 46},
    {'5', 51},
    {'9', 55},
    {96, 46},
    {100, 50},
    {105, 55},
    {'A', 20},
    {'M', 32},
    {'Z', 45},
    {ce::VK_APPS, 19},
    {ce::VK_MULTIPLY, 56},
    {ce::VK_F8, 56},
    {ce::VK_ADD, 65},
    {ce::VK_SUBTRACT, 66},
    {ce::VK_DECIMAL, 67},
    {ce::VK_DIVIDE, 68},
    {ce::VK_F1, 61},
    {ce::VK_F2, 62},
    {ce::VK_F3, 58},
    {ce::VK_F4, 59},
    {ce::VK_F6, 63},
    {ce::VK_F7, 64},
    {ce::VK_F9, 57},
    // Keys the framework does not know.
    {0, 0},
    {'/', 0},
    {':', 0},
    {'@', 0},
    {'[', 0},
    {108,
     0},  // the number pad's separator        {ce::VK_F10, 0},     {0x74, 0},            {0xC1, 0},            {200, 0},
};

TEST(VirtualKeys, MapToTheirKeyCodes) {
    for (const VirtualKeyRow& row : map_rows)
        EXPECT_EQ(skin::map_virtual_key(row.vk), row.code) << "virtual key " << row.vk;
}

TEST(VirtualKeys, NoneGivesEscOrSlide) {
    for (unsigned vk = 0; vk < 256; ++vk) {
        const KeyCode code = skin::map_virtual_key(vk);
        EXPECT_NE(code, skin::KEY_ESC) << vk;
        EXPECT_NE(code, skin::KEY_SLIDE) << vk;
    }
}

}  // namespace
