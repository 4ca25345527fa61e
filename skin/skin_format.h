// Byte layout of a compiled skin file, shared by the reader (skin_file.h) and
// the skin compiler (tools/skinc), so that both agree on every offset.
//
// All numbers are little-endian; offsets count bytes from the start of the
// file; texts are UTF-16LE ended by a NUL unit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace skin::format {

// The magic: the four UTF-16 units U+0421 U+043A U+0438 U+043D.
inline constexpr char16_t kMagic[4] = {u'\u0421', u'\u043A', u'\u0438', u'\u043D'};

// SkinHeader
inline constexpr std::size_t kHeaderSize = 540;
inline constexpr std::size_t kMagicOffset = 0;
inline constexpr std::size_t kVersionTagOffset = 8;
inline constexpr std::size_t kFormRootOffset = 72;
inline constexpr std::size_t kKindRootOffset = 76;
inline constexpr std::size_t kPictureCountOffset = 80;
inline constexpr std::size_t kFontCountOffset = 84;
inline constexpr std::size_t kNameListOffset = 88;
inline constexpr std::size_t kLayoutsOffset = 92;
inline constexpr std::size_t kPlatformLettersOffset = 476;

// Version tag and platform letters: 32 units, NUL-ended, zero-padded.
inline constexpr std::size_t kHeaderTextUnits = 32;
inline constexpr std::size_t kHeaderTextMaxLength = kHeaderTextUnits - 1;

// LayoutSize: i32 width, i32 height, i32 reserved.
inline constexpr std::size_t kLayoutCount = 32;
inline constexpr std::size_t kLayoutSize = 12;

// ObjectNode: two child offsets, the name offset, six (start, end) tables.
inline constexpr std::size_t kNodeLeft = 0;
inline constexpr std::size_t kNodeRight = 4;
inline constexpr std::size_t kNodeName = 8;
inline constexpr std::size_t kNodeTables = 12;  // first (start, end) pair
inline constexpr std::size_t kNodeSize = 60;
// A form node continues with its control tree, N and N (u16, u16) pairs.
inline constexpr std::size_t kFormControlRoot = 60;
inline constexpr std::size_t kFormControlCount = 64;
inline constexpr std::size_t kFormControls = 68;
inline constexpr std::size_t kControlPairSize = 4;

// The six property tables, in the order of their (start, end) pairs.
enum class Table : int { Integer = 0, Point = 1, String = 2, Picture = 3, Color = 4, Font = 5 };
inline constexpr int kTableCount = 6;

inline constexpr std::size_t table_start_field(Table t) {
    return kNodeTables + 8 * static_cast<std::size_t>(t);
}
inline constexpr std::size_t table_end_field(Table t) {
    return table_start_field(t) + 4;
}

// Record sizes; every record begins with the u16 offset of its name.
inline constexpr std::size_t kIntegerRecordSize = 8;   // name, 2 reserved, i32 value
inline constexpr std::size_t kPointRecordSize = 6;     // name, i16 x, i16 y
inline constexpr std::size_t kStringRecordSize = 4;    // name, u16 value text
inline constexpr std::size_t kPictureRecordSize = 20;  // name, 4 x (u16, u16), index, stretch
inline constexpr std::size_t kColorRecordSize = 6;     // name, red, green, blue, alpha
inline constexpr std::size_t kFontRecordSize = 8;      // name, 2 reserved, i32 font index

inline constexpr std::size_t record_size(Table t) {
    switch (t) {
    case Table::Integer:
        return kIntegerRecordSize;
    case Table::Point:
        return kPointRecordSize;
    case Table::String:
        return kStringRecordSize;
    case Table::Picture:
        return kPictureRecordSize;
    case Table::Color:
        return kColorRecordSize;
    case Table::Font:
        return kFontRecordSize;
    }
    return 0;
}

// Alignment a table's records need: 4 where a record holds an i32.
inline constexpr std::size_t record_alignment(Table t) {
    return (t == Table::Integer || t == Table::Font) ? 4 : 2;
}

// Field offsets inside the records.
inline constexpr std::size_t kIntegerValue = 4;
inline constexpr std::size_t kPointX = 2;
inline constexpr std::size_t kPointY = 4;
inline constexpr std::size_t kStringValue = 2;
inline constexpr std::size_t kPictureOuterMin = 2;
inline constexpr std::size_t kPictureInnerMin = 6;
inline constexpr std::size_t kPictureInnerMax = 10;
inline constexpr std::size_t kPictureOuterMax = 14;
inline constexpr std::size_t kPictureIndex = 18;
inline constexpr std::size_t kPictureStretch = 19;
inline constexpr std::size_t kColorRed = 2;
inline constexpr std::size_t kFontIndex = 4;

// Texts named by a u16 offset must begin inside the first 64 KiB.
inline constexpr std::size_t kShortAddressLimit = 0x10000;

}  // namespace skin::format
