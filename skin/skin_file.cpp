#include "skin/skin_file.h"

#include <set>
#include <tuple>
#include <utility>

namespace skin {

using namespace format;

int compare_names(std::u16string_view a, std::u16string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return static_cast<uint16_t>(a[i]) < static_cast<uint16_t>(b[i]) ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

namespace {

uint16_t read_u16(std::span<const uint8_t> b, std::size_t o) {
    return static_cast<uint16_t>(b[o] | (b[o + 1] << 8));
}

int32_t read_i32(std::span<const uint8_t> b, std::size_t o) {
    const uint32_t v = static_cast<uint32_t>(b[o]) | (static_cast<uint32_t>(b[o + 1]) << 8) |
                       (static_cast<uint32_t>(b[o + 2]) << 16) | (static_cast<uint32_t>(b[o + 3]) << 24);
    return static_cast<int32_t>(v);
}

// A 32-unit header text field: a NUL inside the field and only zeros after it.
bool header_text_ok(std::span<const uint8_t> b, std::size_t field) {
    std::size_t i = 0;
    while (i < kHeaderTextUnits && read_u16(b, field + 2 * i) != 0) ++i;
    if (i == kHeaderTextUnits) return false;
    for (; i < kHeaderTextUnits; ++i) {
        if (read_u16(b, field + 2 * i) != 0) return false;
    }
    return true;
}

std::u16string read_text(std::span<const uint8_t> b, std::size_t offset) {
    std::u16string text;
    for (uint16_t unit; (unit = read_u16(b, offset)) != 0; offset += 2) text.push_back(static_cast<char16_t>(unit));
    return text;
}

// Name order of the text at offset against name.
int compare_text(std::span<const uint8_t> b, std::size_t offset, std::u16string_view name) {
    for (std::size_t i = 0;; ++i, offset += 2) {
        const uint16_t unit = read_u16(b, offset);
        if (i == name.size()) return unit == 0 ? 0 : 1;
        if (unit == 0) return -1;
        const auto wanted = static_cast<uint16_t>(name[i]);
        if (unit != wanted) return unit < wanted ? -1 : 1;
    }
}

}  // namespace

// Checks everything a lookup will follow, so that the lookups themselves can
// trust the offsets. Trees are checked against the name interval their
// position allows: that proves the order, and it also rules out cycles and
// shared subtrees, since a node met a second time can never lie strictly
// inside an interval bounded by its own name.
class SkinFile::Checker {
public:
    explicit Checker(std::span<const uint8_t> b) : b_(b), next_nul_(b.size() / 2) {
        // next_nul_[k]: the index of the first NUL unit at or after unit k.
        uint32_t next = kNone;
        for (std::size_t k = b.size() / 2; k-- > 0;) {
            if (read_u16(b, 2 * k) == 0) next = static_cast<uint32_t>(k);
            next_nul_[k] = next;
        }
    }

    bool text_ok(int64_t offset) const {
        if (offset < 0 || offset % 2 != 0 || static_cast<uint64_t>(offset) + 2 > b_.size()) return false;
        return next_nul_[static_cast<std::size_t>(offset / 2)] != kNone;
    }

    // The end offset (behind the NUL) of a text that text_ok accepted.
    std::size_t text_end(std::size_t offset) const { return 2 * next_nul_[offset / 2] + 2; }

    bool name_list(int64_t offset, int64_t count, std::vector<uint32_t>& names) const {
        if (count == 0) return true;
        for (int64_t i = 0; i < count; ++i) {
            if (!text_ok(offset)) return false;
            names.push_back(static_cast<uint32_t>(offset));
            offset = static_cast<int64_t>(text_end(static_cast<std::size_t>(offset)));
        }
        return true;
    }

    // One tree (form, kind or control tree) from its root offset.
    bool tree(int32_t root, bool forms, std::size_t picture_count, std::size_t font_count) {
        if (root == 0) return true;
        if (!forms && !checked_control_trees_.insert(root).second) return true;
        struct Pending {
            int32_t offset;
            int64_t lower;  // text offset of the exclusive lower bound, or -1
            int64_t upper;
        };
        std::vector<Pending> stack{{root, -1, -1}};
        while (!stack.empty()) {
            const Pending p = stack.back();
            stack.pop_back();
            if (!node(p.offset, forms, picture_count, font_count)) return false;
            const int32_t name = read_i32(b_, static_cast<std::size_t>(p.offset) + kNodeName);
            if (p.lower >= 0 && compare(static_cast<std::size_t>(p.lower), static_cast<std::size_t>(name)) >= 0)
                return false;
            if (p.upper >= 0 && compare(static_cast<std::size_t>(name), static_cast<std::size_t>(p.upper)) >= 0)
                return false;
            const int32_t left = read_i32(b_, static_cast<std::size_t>(p.offset) + kNodeLeft);
            const int32_t right = read_i32(b_, static_cast<std::size_t>(p.offset) + kNodeRight);
            if (left != 0) stack.push_back({left, p.lower, name});
            if (right != 0) stack.push_back({right, name, p.upper});
        }
        return true;
    }

private:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    bool inside(int64_t offset, std::size_t length) const {
        return offset >= 0 && static_cast<uint64_t>(offset) + length <= b_.size();
    }

    // Name order of two texts that text_ok accepted.
    int compare(std::size_t a, std::size_t b) const {
        for (;; a += 2, b += 2) {
            const uint16_t x = read_u16(b_, a), y = read_u16(b_, b);
            if (x != y) {
                if (x == 0) return -1;
                if (y == 0) return 1;
                return x < y ? -1 : 1;
            }
            if (x == 0) return 0;
        }
    }

    bool node(int32_t offset, bool form, std::size_t picture_count, std::size_t font_count) {
        if (offset % 4 != 0 || !inside(offset, kNodeSize)) return false;
        const auto o = static_cast<std::size_t>(offset);
        if (!text_ok(read_i32(b_, o + kNodeName))) return false;
        for (int t = 0; t < kTableCount; ++t) {
            if (!table(o, static_cast<Table>(t), picture_count, font_count)) return false;
        }
        if (!form) return true;
        if (!inside(offset, kFormControls)) return false;
        const int32_t count = read_i32(b_, o + kFormControlCount);
        if (count < 0 || !inside(offset, kFormControls + kControlPairSize * static_cast<std::size_t>(count)))
            return false;
        for (int32_t i = 0; i < count; ++i) {
            const std::size_t pair = o + kFormControls + kControlPairSize * static_cast<std::size_t>(i);
            if (!text_ok(read_u16(b_, pair)) || !text_ok(read_u16(b_, pair + 2))) return false;
        }
        return tree(read_i32(b_, o + kFormControlRoot), false, picture_count, font_count);
    }

    bool table(std::size_t node, Table t, std::size_t picture_count, std::size_t font_count) {
        const int32_t start = read_i32(b_, node + table_start_field(t));
        const int32_t end = read_i32(b_, node + table_end_field(t));
        if (start < 0 || end < start || !inside(start, static_cast<std::size_t>(end - start))) return false;
        if (start == end) return true;
        const std::size_t size = record_size(t);
        if (static_cast<std::size_t>(end - start) % size != 0) return false;
        if (static_cast<std::size_t>(start) % record_alignment(t) != 0) return false;
        if (!checked_tables_.insert({static_cast<int>(t), start, end}).second) return true;
        for (auto r = static_cast<std::size_t>(start); r < static_cast<std::size_t>(end); r += size) {
            if (!text_ok(read_u16(b_, r))) return false;
            if (r > static_cast<std::size_t>(start) && compare(read_u16(b_, r - size), read_u16(b_, r)) >= 0)
                return false;
            switch (t) {
            case Table::String:
                if (!text_ok(read_u16(b_, r + kStringValue))) return false;
                break;
            case Table::Picture:
                if (b_[r + kPictureIndex] >= picture_count) return false;
                break;
            case Table::Font: {
                const int32_t index = read_i32(b_, r + kFontIndex);
                if (index < 0 || static_cast<std::size_t>(index) >= font_count) return false;
                break;
            }
            default:
                break;
            }
        }
        return true;
    }

    std::span<const uint8_t> b_;
    std::vector<uint32_t> next_nul_;
    std::set<int32_t> checked_control_trees_;
    std::set<std::tuple<int, int32_t, int32_t>> checked_tables_;
};

SkinFile::SkinFile(std::span<const uint8_t> bytes) {
    if (bytes.size() < kHeaderSize) return;
    if (!header_text_ok(bytes, kVersionTagOffset) || !header_text_ok(bytes, kPlatformLettersOffset)) return;
    for (std::size_t i = 0; i < 4; ++i) {
        if (read_u16(bytes, kMagicOffset + 2 * i) != static_cast<uint16_t>(kMagic[i])) return;
    }
    const int32_t pictures = read_i32(bytes, kPictureCountOffset);
    const int32_t fonts = read_i32(bytes, kFontCountOffset);
    if (pictures < 0 || fonts < 0) return;
    Checker check(bytes);
    std::vector<uint32_t> names;
    if (!check.name_list(read_i32(bytes, kNameListOffset), int64_t{pictures} + fonts, names)) return;
    const auto picture_count = static_cast<std::size_t>(pictures);
    const auto font_count = static_cast<std::size_t>(fonts);
    if (!check.tree(read_i32(bytes, kFormRootOffset), true, picture_count, font_count)) return;
    if (!check.tree(read_i32(bytes, kKindRootOffset), false, picture_count, font_count)) return;
    bytes_ = bytes;
    names_ = std::move(names);
    picture_names_ = picture_count;
}

uint16_t SkinFile::u16_at(std::size_t offset) const {
    return read_u16(bytes_, offset);
}
int32_t SkinFile::i32_at(std::size_t offset) const {
    return read_i32(bytes_, offset);
}
std::u16string SkinFile::text_at(std::size_t offset) const {
    return read_text(bytes_, offset);
}
int SkinFile::compare_text(std::size_t offset, std::u16string_view name) const {
    return skin::compare_text(bytes_, offset, name);
}

std::u16string SkinFile::version_tag() const {
    return has_skin() ? text_at(kVersionTagOffset) : std::u16string();
}

std::u16string SkinFile::platform_letters() const {
    return has_skin() ? text_at(kPlatformLettersOffset) : std::u16string();
}

LayoutSize SkinFile::layout(std::size_t i) const {
    if (!has_skin() || i >= kLayoutCount) return {};
    const std::size_t o = kLayoutsOffset + kLayoutSize * i;
    return {i32_at(o), i32_at(o + 4)};
}

std::u16string SkinFile::picture_name(std::size_t i) const {
    return i < picture_names_ ? text_at(names_[i]) : std::u16string();
}

std::u16string SkinFile::font_description(std::size_t i) const {
    return i < font_count() ? text_at(names_[picture_names_ + i]) : std::u16string();
}

SkinNode SkinFile::form_root() const {
    if (!has_skin() || i32_at(kFormRootOffset) == 0) return {};
    return SkinNode(bytes_, static_cast<uint32_t>(i32_at(kFormRootOffset)), true);
}

SkinNode SkinFile::kind_root() const {
    if (!has_skin() || i32_at(kKindRootOffset) == 0) return {};
    return SkinNode(bytes_, static_cast<uint32_t>(i32_at(kKindRootOffset)), false);
}

SkinNode SkinFile::find_kind(std::u16string_view name) const {
    return kind_root().search(name);
}

void SkinFile::visit_forms(const std::function<void(const SkinNode&)>& visit) const {
    std::vector<SkinNode> stack;
    if (SkinNode root = form_root()) stack.push_back(root);
    while (!stack.empty()) {
        const SkinNode node = stack.back();
        stack.pop_back();
        visit(node);
        if (SkinNode right = node.right()) stack.push_back(right);
        if (SkinNode left = node.left()) stack.push_back(left);
    }
}

std::u16string SkinNode::name() const {
    if (!is_node()) return {};
    return read_text(bytes_, static_cast<std::size_t>(read_i32(bytes_, offset_ + kNodeName)));
}

SkinNode SkinNode::child(std::size_t field) const {
    if (!is_node()) return {};
    const int32_t offset = read_i32(bytes_, offset_ + field);
    return offset == 0 ? SkinNode() : SkinNode(bytes_, static_cast<uint32_t>(offset), form_);
}

SkinNode SkinNode::left() const {
    return child(kNodeLeft);
}
SkinNode SkinNode::right() const {
    return child(kNodeRight);
}

SkinNode SkinNode::search(std::u16string_view name) const {
    SkinNode node = *this;
    while (node) {
        const int c = compare_text(bytes_, static_cast<std::size_t>(read_i32(bytes_, node.offset_ + kNodeName)), name);
        if (c == 0) return node;
        node = c > 0 ? node.left() : node.right();
    }
    return {};
}

std::size_t SkinNode::table_size(Table table) const {
    if (!is_node()) return 0;
    const int32_t start = read_i32(bytes_, offset_ + table_start_field(table));
    const int32_t end = read_i32(bytes_, offset_ + table_end_field(table));
    return static_cast<std::size_t>(end - start) / record_size(table);
}

std::u16string SkinNode::record_name(Table table, std::size_t i) const {
    if (i >= table_size(table)) return {};
    const auto start = static_cast<std::size_t>(read_i32(bytes_, offset_ + table_start_field(table)));
    return read_text(bytes_, read_u16(bytes_, start + i * record_size(table)));
}

std::optional<std::size_t> SkinNode::find_record(Table table, std::u16string_view name) const {
    if (!is_node()) return std::nullopt;
    const auto start = static_cast<std::size_t>(read_i32(bytes_, offset_ + table_start_field(table)));
    const std::size_t size = record_size(table);
    std::size_t lo = 0, hi = table_size(table);
    while (lo != hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::size_t record = start + mid * size;
        // Wanted name against the record's: the record's against wanted, negated.
        const int c = -compare_text(bytes_, read_u16(bytes_, record), name);
        if (c == 0) return record;
        if (c > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return std::nullopt;
}

std::optional<int32_t> SkinNode::find_int(std::u16string_view name) const {
    const auto r = find_record(Table::Integer, name);
    if (!r) return std::nullopt;
    return read_i32(bytes_, *r + kIntegerValue);
}

std::optional<SkinPoint> SkinNode::find_point(std::u16string_view name) const {
    const auto r = find_record(Table::Point, name);
    if (!r) return std::nullopt;
    return SkinPoint{static_cast<int16_t>(read_u16(bytes_, *r + kPointX)),
                     static_cast<int16_t>(read_u16(bytes_, *r + kPointY))};
}

std::optional<std::u16string> SkinNode::find_string(std::u16string_view name) const {
    const auto r = find_record(Table::String, name);
    if (!r) return std::nullopt;
    return read_text(bytes_, read_u16(bytes_, *r + kStringValue));
}

std::optional<SkinPicture> SkinNode::find_picture(std::u16string_view name) const {
    const auto r = find_record(Table::Picture, name);
    if (!r) return std::nullopt;
    auto point = [&](std::size_t field) {
        return SkinPoint{read_u16(bytes_, *r + field), read_u16(bytes_, *r + field + 2)};
    };
    SkinPicture picture;
    picture.outer_min = point(kPictureOuterMin);
    picture.inner_min = point(kPictureInnerMin);
    picture.inner_max = point(kPictureInnerMax);
    picture.outer_max = point(kPictureOuterMax);
    picture.picture_index = bytes_[*r + kPictureIndex];
    picture.stretch = bytes_[*r + kPictureStretch] != 0;
    return picture;
}

std::optional<SkinColor> SkinNode::find_color(std::u16string_view name) const {
    const auto r = find_record(Table::Color, name);
    if (!r) return std::nullopt;
    const std::size_t c = *r + kColorRed;
    return SkinColor{bytes_[c], bytes_[c + 1], bytes_[c + 2], bytes_[c + 3]};
}

std::optional<int> SkinNode::find_font(std::u16string_view name) const {
    const auto r = find_record(Table::Font, name);
    if (!r) return std::nullopt;
    return read_i32(bytes_, *r + kFontIndex);
}

SkinNode SkinNode::control_root() const {
    if (!is_node() || !form_) return {};
    const int32_t offset = read_i32(bytes_, offset_ + kFormControlRoot);
    return offset == 0 ? SkinNode() : SkinNode(bytes_, static_cast<uint32_t>(offset), false);
}

SkinNode SkinNode::find_control(std::u16string_view name) const {
    return control_root().search(name);
}

std::size_t SkinNode::control_count() const {
    if (!is_node() || !form_) return 0;
    return static_cast<std::size_t>(read_i32(bytes_, offset_ + kFormControlCount));
}

ControlEntry SkinNode::control_entry(std::size_t i) const {
    if (i >= control_count()) return {};
    const std::size_t pair = offset_ + kFormControls + kControlPairSize * i;
    return {read_text(bytes_, read_u16(bytes_, pair)), read_text(bytes_, read_u16(bytes_, pair + 2))};
}

}  // namespace skin
