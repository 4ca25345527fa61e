// An in-place view over one compiled skin file held whole in memory.
//
// SkinFile does not own the bytes: whoever loaded the file keeps the buffer
// alive (and unmoved) as long as the view and its nodes are used. Opening
// checks the header and every structure the lookups will follow; a file that
// fails any check gives a view without skin, which is how a broken skin file
// and a missing one look alike to the layers above.
#pragma once

#include "skin/skin_format.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace skin {

struct SkinPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const SkinPoint&) const = default;
};

struct SkinColor {
    uint8_t red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const SkinColor&) const = default;
};

// A picture property: which picture of the list, its source rectangle and
// nine-part division in the picture's pixels at scale 1, and tile or stretch.
struct SkinPicture {
    SkinPoint outer_min, inner_min, inner_max, outer_max;
    int picture_index = 0;
    bool stretch = false;
    bool operator==(const SkinPicture&) const = default;
};

struct LayoutSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const LayoutSize&) const = default;
};

struct ControlEntry {
    std::u16string name;
    std::u16string kind;
    bool operator==(const ControlEntry&) const = default;
};

// Compares two names in skin name order: code unit by code unit as unsigned
// numbers, a prefix before the longer name, case-sensitive.
int compare_names(std::u16string_view a, std::u16string_view b);

class SkinFile;

// One ObjectNode: a form variant, a control of a form, or a control kind.
// A default node is no node; every lookup on it finds nothing. A node reads
// the file's bytes directly: it stays usable as long as the bytes do, even
// when the SkinFile that gave it is moved or gone.
class SkinNode {
public:
    SkinNode() = default;

    bool is_node() const { return !bytes_.empty(); }
    explicit operator bool() const { return is_node(); }
    uint32_t offset() const { return offset_; }

    std::u16string name() const;
    SkinNode left() const;
    SkinNode right() const;
    // Tree search from this node down: the node named name, or no node.
    SkinNode search(std::u16string_view name) const;

    // Property lookups, one per table; a name the table lacks gives nullopt.
    std::optional<int32_t> find_int(std::u16string_view name) const;
    std::optional<SkinPoint> find_point(std::u16string_view name) const;
    std::optional<std::u16string> find_string(std::u16string_view name) const;
    std::optional<SkinPicture> find_picture(std::u16string_view name) const;
    std::optional<SkinColor> find_color(std::u16string_view name) const;
    // The index into the file's font list.
    std::optional<int> find_font(std::u16string_view name) const;

    // Number of records in one table and the name of record i (0 <= i < count).
    std::size_t table_size(format::Table table) const;
    std::u16string record_name(format::Table table, std::size_t i) const;

    // Form nodes only: the control tree and the creation-order control list.
    SkinNode control_root() const;
    SkinNode find_control(std::u16string_view name) const;
    std::size_t control_count() const;
    ControlEntry control_entry(std::size_t i) const;  // 0 <= i < control_count()

    bool operator==(const SkinNode& other) const {
        return bytes_.data() == other.bytes_.data() && offset_ == other.offset_;
    }

private:
    friend class SkinFile;
    SkinNode(std::span<const uint8_t> bytes, uint32_t offset, bool form)
        : bytes_(bytes), offset_(offset), form_(form) {}
    SkinNode child(std::size_t field) const;
    std::optional<std::size_t> find_record(format::Table table, std::u16string_view name) const;

    std::span<const uint8_t> bytes_;
    uint32_t offset_ = 0;
    bool form_ = false;
};

class SkinFile {
public:
    // A view without skin.
    SkinFile() = default;
    // Checks the bytes; the view holds a skin only when every check passes.
    explicit SkinFile(std::span<const uint8_t> bytes);
    // A view of a temporary buffer would dangle at once.
    explicit SkinFile(std::vector<uint8_t>&&) = delete;

    bool has_skin() const { return !bytes_.empty(); }

    std::u16string version_tag() const;
    std::u16string platform_letters() const;
    LayoutSize layout(std::size_t i) const;  // 0 <= i < format::kLayoutCount

    std::size_t picture_count() const { return picture_names_; }
    std::size_t font_count() const { return names_.size() - picture_names_; }
    std::u16string picture_name(std::size_t i) const;      // i < picture_count()
    std::u16string font_description(std::size_t i) const;  // i < font_count()

    SkinNode form_root() const;
    SkinNode kind_root() const;
    SkinNode find_kind(std::u16string_view name) const;
    // Every form variant, the node before its left then its right subtree.
    void visit_forms(const std::function<void(const SkinNode&)>& visit) const;

    // Raw reads of a file that holds a skin (offsets not checked here).
    uint16_t u16_at(std::size_t offset) const;
    int32_t i32_at(std::size_t offset) const;
    std::u16string text_at(std::size_t offset) const;
    int compare_text(std::size_t offset, std::u16string_view name) const;

private:
    class Checker;

    std::span<const uint8_t> bytes_;
    std::vector<uint32_t> names_;  // offsets of the name list's texts
    std::size_t picture_names_ = 0;
};

}  // namespace skin
