// Files that break one invariant each hold no skin: the reader never follows
// an offset it has not checked.
#include "skin/skin_file.h"
#include "tests/skin/skinc_runner.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace skin::format;

const char* kSource = R"(
picture frame = "frame"
font small = "9 0 0 0 Tahoma"
form A {
    int I1 = 1
    int I2 = 2
    point P = 1 2
    string S1 = "x"
    string S2 = "y"
    picture Pic = frame 0 0 4 4
    color C = 1 2 3 4
    font F = small
    control C1 : Auto.Frame {
        int X = 1
    }
    control C2 : Auto.Frame {
        int X = 2
    }
    control C3 : Auto.Frame {
        int X = 3
    }
}
form B {
    int I = 1
}
form C {
}
kind K1 {
    int X = 1
}
kind K2 {
}
kind K3 {
}
)";

// Where things are in the unchanged file.
struct Places {
    std::size_t size = 0;
    uint32_t form_b = 0, form_a = 0, form_c = 0;  // B is the root, A left, C right
    uint32_t control_c2 = 0, control_c1 = 0;      // C2 is the root of A's controls
    uint32_t kind_k2 = 0, kind_k1 = 0;
    std::size_t table(uint32_t node, Table t) const { return node + table_start_field(t); }
};

void put16(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(std::vector<uint8_t>& b, std::size_t at, int64_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get32(const std::vector<uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

uint16_t get16(const std::vector<uint8_t>& b, std::size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// The start of a node's table t.
uint32_t start(const std::vector<uint8_t>& b, uint32_t node, Table t) {
    return get32(b, node + table_start_field(t));
}

struct BrokenCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&, const Places&)> change;
    bool valid = false;
};

class BrokenSkinFile : public testing::TestWithParam<BrokenCase> {
protected:
    static void SetUpTestSuite() {
        skin_testing::SkincRunner skinc;
        auto result = skinc.compile(kSource);
        ASSERT_EQ(result.status, 0) << result.messages;
        bytes_ = new std::vector<uint8_t>(result.bytes);
        const skin::SkinFile file(*bytes_);
        ASSERT_TRUE(file.has_skin());
        Places& p = places_;
        p.size = bytes_->size();
        p.form_b = file.form_root().offset();
        p.form_a = file.form_root().left().offset();
        p.form_c = file.form_root().right().offset();
        ASSERT_EQ(file.form_root().left().name(), u"A");
        p.control_c2 = file.form_root().left().control_root().offset();
        p.control_c1 = file.form_root().left().control_root().left().offset();
        ASSERT_EQ(file.form_root().left().control_root().name(), u"C2");
        p.kind_k2 = file.kind_root().offset();
        p.kind_k1 = file.kind_root().left().offset();
        ASSERT_EQ(file.kind_root().name(), u"K2");
    }
    static void TearDownTestSuite() {
        delete bytes_;
        bytes_ = nullptr;
    }

    static std::vector<uint8_t>* bytes_;
    static Places places_;
};

std::vector<uint8_t>* BrokenSkinFile::bytes_ = nullptr;
Places BrokenSkinFile::places_;

TEST_P(BrokenSkinFile, HoldsNoSkin) {
    ASSERT_NE(bytes_, nullptr);
    std::vector<uint8_t> b = *bytes_;
    GetParam().change(b, places_);
    const skin::SkinFile file(b);
    EXPECT_EQ(file.has_skin(), GetParam().valid);
    if (!file.has_skin()) {
        EXPECT_FALSE(file.form_root());
        EXPECT_FALSE(file.find_kind(u"K1"));
        EXPECT_EQ(file.font_count(), 0u);
    }
}

using B = std::vector<uint8_t>;
using P = Places;

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSkinFile,
    testing::Values(
        BrokenCase{"Unchanged", [](B&, const P&) {}, true},
        BrokenCase{"TruncatedByOneByte", [](B& b, const P&) { b.pop_back(); }},
        BrokenCase{"TruncatedToHalf", [](B& b, const P&) { b.resize(b.size() / 2); }},
        // offsets of nodes
        BrokenCase{"FormRootPastTheEnd", [](B& b, const P& p) { put32(b, kFormRootOffset, p.size); }},
        BrokenCase{"FormRootMisaligned", [](B& b, const P& p) { put32(b, kFormRootOffset, p.form_b + 2); }},
        BrokenCase{"KindRootNegative", [](B& b, const P&) { put32(b, kKindRootOffset, -4); }},
        BrokenCase{"NodeOverrunsTheEnd", [](B& b, const P& p) { put32(b, kKindRootOffset, (p.size - 56) & ~3u); }},
        BrokenCase{"ChildPastTheEnd", [](B& b, const P& p) { put32(b, p.form_b + kNodeRight, p.size + 4); }},
        BrokenCase{"ControlRootMisaligned", [](B& b, const P& p) { put32(b, p.form_a + kFormControlRoot, p.control_c2 + 2); }},
        // texts
        BrokenCase{"NodeNameOdd", [](B& b, const P& p) { put32(b, p.form_c + kNodeName, get32(b, p.form_c + kNodeName) + 1); }},
        BrokenCase{"NodeNamePastTheEnd", [](B& b, const P& p) { put32(b, p.form_c + kNodeName, p.size); }},
        BrokenCase{"NodeNameNegative", [](B& b, const P& p) { put32(b, p.kind_k1 + kNodeName, -2); }},
        BrokenCase{"NodeNameWithoutNul",
                   [](B& b, const P& p) {
                       b.insert(b.end(), {'x', 0, 'y', 0});
                       put32(b, p.kind_k2 + kNodeName, p.size);
                   }},
        BrokenCase{"NodeNameWithNulAtTheVeryEnd",
                   [](B& b, const P& p) {
                       b.insert(b.end(), {'K', 0, '2', 0, 0, 0});
                       put32(b, p.kind_k2 + kNodeName, p.size);
                   },
                   true},
        BrokenCase{"RecordNamePastTheEnd", [](B& b, const P& p) { put16(b, start(b, p.form_a, Table::Integer), 0xFFFE); }},
        BrokenCase{"RecordNameOdd", [](B& b, const P& p) { const auto r = start(b, p.form_a, Table::Color); put16(b, r, get16(b, r) + 1); }},
        BrokenCase{"StringValuePastTheEnd", [](B& b, const P& p) { put16(b, start(b, p.form_a, Table::String) + kStringValue, 0xFFFE); }},
        BrokenCase{"StringValueOdd",
                   [](B& b, const P& p) {
                       const auto r = start(b, p.form_a, Table::String) + kStringValue;
                       put16(b, r, get16(b, r) + 1);
                   }},
        BrokenCase{"ControlPairNamePastTheEnd", [](B& b, const P& p) { put16(b, p.form_a + kFormControls, 0xFFFE); }},
        BrokenCase{"ControlPairKindOdd",
                   [](B& b, const P& p) { put16(b, p.form_a + kFormControls + 6, get16(b, p.form_a + kFormControls + 6) | 1); }},
        // tables
        BrokenCase{"TableEndBeforeStart",
                   [](B& b, const P& p) { put32(b, p.form_a + table_end_field(Table::Integer), start(b, p.form_a, Table::Integer) - 8); }},
        BrokenCase{"TableLengthNotAMultiple",
                   [](B& b, const P& p) { put32(b, p.form_a + table_end_field(Table::Integer), start(b, p.form_a, Table::Integer) + 14); }},
        BrokenCase{"IntegerTableMisaligned",
                   [](B& b, const P& p) {
                       const auto s = start(b, p.form_a, Table::Integer);
                       put32(b, p.form_a + table_start_field(Table::Integer), s + 2);
                       put32(b, p.form_a + table_end_field(Table::Integer), s + 10);
                   }},
        BrokenCase{"TablePastTheEnd",
                   [](B& b, const P& p) {
                       put32(b, p.form_c + table_start_field(Table::String), p.size);
                       put32(b, p.form_c + table_end_field(Table::String), p.size + 4);
                   }},
        BrokenCase{"TableStartNegative",
                   [](B& b, const P& p) {
                       put32(b, p.form_c + table_start_field(Table::Point), -6);
                       put32(b, p.form_c + table_end_field(Table::Point), 0);
                   }},
        BrokenCase{"EmptyTableAnywhereInside",
                   [](B& b, const P& p) {
                       put32(b, p.form_c + table_start_field(Table::Font), 3);
                       put32(b, p.form_c + table_end_field(Table::Font), 3);
                   },
                   true},
        BrokenCase{"TableNotSorted",
                   [](B& b, const P& p) {
                       const auto r = start(b, p.form_a, Table::Integer);
                       const uint16_t first = get16(b, r), second = get16(b, r + kIntegerRecordSize);
                       put16(b, r, second);
                       put16(b, r + kIntegerRecordSize, first);
                   }},
        BrokenCase{"NameTwiceInATable",
                   [](B& b, const P& p) {
                       const auto r = start(b, p.form_a, Table::String);
                       put16(b, r + kStringRecordSize, get16(b, r));
                   }},
        // indexes
        BrokenCase{"PictureIndexPastTheList", [](B& b, const P& p) { b[start(b, p.form_a, Table::Picture) + kPictureIndex] = 1; }},
        BrokenCase{"FontIndexPastTheList", [](B& b, const P& p) { put32(b, start(b, p.form_a, Table::Font) + kFontIndex, 1); }},
        BrokenCase{"FontIndexNegative", [](B& b, const P& p) { put32(b, start(b, p.form_a, Table::Font) + kFontIndex, -1); }},
        BrokenCase{"FontListShorterThanAnIndex", [](B& b, const P&) { put32(b, kFontCountOffset, 0); }},
        BrokenCase{"NameListLongerThanTheFile", [](B& b, const P&) { put32(b, kPictureCountOffset, 100000); }},
        BrokenCase{"NameListOdd", [](B& b, const P&) { put32(b, kNameListOffset, get32(b, kNameListOffset) + 1); }},
        BrokenCase{"ControlCountNegative", [](B& b, const P& p) { put32(b, p.form_a + kFormControlCount, -1); }},
        BrokenCase{"ControlListPastTheEnd", [](B& b, const P& p) { put32(b, p.form_a + kFormControlCount, 0x20000000); }},
        // tree shape
        BrokenCase{"NodeIsItsOwnChild", [](B& b, const P& p) { put32(b, p.form_c + kNodeLeft, p.form_c); }},
        BrokenCase{"FormTreeCycle", [](B& b, const P& p) { put32(b, p.form_a + kNodeRight, p.form_b); }},
        BrokenCase{"ControlTreeCycle", [](B& b, const P& p) { put32(b, p.control_c1 + kNodeLeft, p.control_c2); }},
        BrokenCase{"KindTreeCycle", [](B& b, const P& p) { put32(b, p.kind_k1 + kNodeRight, p.kind_k2); }},
        BrokenCase{"SubtreeSharedByTwoParents",
                   [](B& b, const P& p) {
                       put32(b, p.kind_k1 + kNodeRight, get32(b, p.kind_k2 + kNodeRight));
                   }},
        BrokenCase{"FormTreeOutOfOrder",
                   [](B& b, const P& p) {
                       put32(b, p.form_b + kNodeLeft, p.form_c);
                       put32(b, p.form_b + kNodeRight, p.form_a);
                   }},
        BrokenCase{"DeepNodeOutsideItsInterval",
                   [](B& b, const P& p) {
                       // K1 < K2, so K2's right subtree may not hold K1 even below K3.
                       const uint32_t k3 = get32(b, p.kind_k2 + kNodeRight);
                       put32(b, p.kind_k2 + kNodeLeft, 0);
                       put32(b, k3 + kNodeRight, p.kind_k1);
                   }},
        BrokenCase{"RebalancedTreeStaysValid",
                   [](B& b, const P& p) {
                       // Any shape that keeps the order is a valid tree: A at the root.
                       put32(b, kFormRootOffset, p.form_a);
                       put32(b, p.form_a + kNodeRight, p.form_b);
                       put32(b, p.form_b + kNodeLeft, 0);
                   },
                   true}),
    [](const testing::TestParamInfo<BrokenCase>& row) { return std::string(row.param.name); });

TEST(BrokenSkinFileLookups, RebalancedTreeIsSearchedByOrder) {
    skin_testing::SkincRunner skinc;
    auto result = skinc.compile(
        "form A {\n}\nform B {\n}\nform C {\n}\nkind K1 {\n int X = 1\n}\nkind K2 {\n}\nkind K3 {\n int X = 3\n}\n");
    ASSERT_EQ(result.status, 0) << result.messages;
    std::vector<uint8_t> b = result.bytes;
    const skin::SkinFile original(b);
    const uint32_t k2 = original.kind_root().offset(), k1 = original.kind_root().left().offset(),
                   k3 = original.kind_root().right().offset();
    // A chain K1 -> K2 -> K3 to the right.
    put32(b, kKindRootOffset, k1);
    put32(b, k1 + kNodeRight, k2);
    put32(b, k2 + kNodeLeft, 0);
    put32(b, k2 + kNodeRight, k3);
    const skin::SkinFile file(b);
    ASSERT_TRUE(file.has_skin());
    EXPECT_EQ(file.find_kind(u"K3").find_int(u"X"), 3);
    EXPECT_EQ(file.find_kind(u"K1").find_int(u"X"), 1);
    EXPECT_TRUE(file.find_kind(u"K2"));
    EXPECT_FALSE(file.find_kind(u"K0"));
    EXPECT_FALSE(file.find_kind(u"K4"));
}

}  // namespace
