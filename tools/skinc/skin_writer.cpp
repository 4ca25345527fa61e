#include "tools/skinc/skin_writer.h"

#include <algorithm>
#include <map>

namespace skinc {

using namespace skin::format;

namespace {

class Writer {
public:
    explicit Writer(const SkinSource& skin) : skin_(skin) {}

    std::vector<uint8_t> run(WriteError& error) {
        out_.assign(kHeaderSize, 0);
        for (std::size_t i = 0; i < 4; ++i) put16(kMagicOffset + 2 * i, static_cast<uint16_t>(kMagic[i]));
        put_header_text(kVersionTagOffset, skin_.version);
        put_header_text(kPlatformLettersOffset, skin_.platforms);
        for (std::size_t i = 0; i < skin_.layouts.size(); ++i) {
            put32(kLayoutsOffset + kLayoutSize * i, static_cast<uint32_t>(skin_.layouts[i].width));
            put32(kLayoutsOffset + kLayoutSize * i + 4, static_cast<uint32_t>(skin_.layouts[i].height));
        }

        // Texts named by 16-bit offsets come first, so that they all begin
        // inside the first 64 KiB; identical texts are stored once.
        const auto forms = sorted(skin_.forms);
        const auto kinds = sorted(skin_.kinds);
        for (const Node* f : forms) {
            short_texts(*f);
            for (const Node& c : f->controls) {
                add_text(c.name, c.line);
                add_text(c.kind, c.line);
            }
            for (const Node* c : sorted(f->controls)) short_texts(*c);
        }
        for (const Node* k : kinds) short_texts(*k);
        if (out_.size() > kShortAddressLimit) {
            int line = 0;
            std::size_t first = out_.size();
            for (const auto& [text, offset] : texts_) {
                if (offset >= kShortAddressLimit && offset < first) {
                    first = offset;
                    line = lines_.at(text);
                }
            }
            if (line != 0) {
                error.line = line;
                error.message = "the property names, string values and control names need " +
                                std::to_string(out_.size() - kHeaderSize) + " bytes of texts; only " +
                                std::to_string(kShortAddressLimit - kHeaderSize) +
                                " fit in the first 64 KiB (this line's text is the first that does not)";
                return {};
            }
        }

        put32(kPictureCountOffset, static_cast<uint32_t>(skin_.pictures.size()));
        put32(kFontCountOffset, static_cast<uint32_t>(skin_.fonts.size()));
        put32(kNameListOffset, static_cast<uint32_t>(out_.size()));
        for (const auto& p : skin_.pictures) append_text(p.text);
        for (const auto& f : skin_.fonts) append_text(f.text);

        for (const Node* f : forms) add_text(f->name);
        for (const Node* k : kinds) add_text(k->name);

        put32(kFormRootOffset, tree(forms, 0, forms.size(), true));
        put32(kKindRootOffset, tree(kinds, 0, kinds.size(), false));
        return std::move(out_);
    }

private:
    static std::vector<const Node*> sorted(const std::vector<Node>& nodes) {
        std::vector<const Node*> list;
        for (const Node& n : nodes) list.push_back(&n);
        std::sort(list.begin(), list.end(), [](const Node* a, const Node* b) { return a->name < b->name; });
        return list;
    }

    void put16(std::size_t at, uint16_t v) {
        out_[at] = static_cast<uint8_t>(v);
        out_[at + 1] = static_cast<uint8_t>(v >> 8);
    }

    void put32(std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }

    void align(std::size_t n) {
        while (out_.size() % n != 0) out_.push_back(0);
    }

    std::size_t reserve(std::size_t n) {
        const std::size_t at = out_.size();
        out_.resize(at + n, 0);
        return at;
    }

    void put_header_text(std::size_t field, const std::u16string& text) {
        for (std::size_t i = 0; i < text.size(); ++i) put16(field + 2 * i, static_cast<uint16_t>(text[i]));
    }

    std::size_t append_text(const std::u16string& text) {
        align(2);
        const std::size_t at = reserve(2 * (text.size() + 1));
        put_header_text(at, text);
        return at;
    }

    uint32_t add_text(const std::u16string& text, int line = 0) {
        auto [it, added] = texts_.try_emplace(text, 0);
        if (added) {
            it->second = append_text(text);
            lines_[text] = line;
        }
        return static_cast<uint32_t>(it->second);
    }

    void short_texts(const Node& node) {
        for (const Property* p : sorted_properties(node)) {
            add_text(p->name, p->line);
            if (p->table == Table::String) add_text(p->text, p->line);
        }
    }

    // Properties in table order, each table sorted by name.
    static std::vector<const Property*> sorted_properties(const Node& node) {
        std::vector<const Property*> list;
        for (const Property& p : node.properties) list.push_back(&p);
        std::sort(list.begin(), list.end(), [](const Property* a, const Property* b) {
            if (a->table != b->table) return a->table < b->table;
            return a->name < b->name;
        });
        return list;
    }

    // A balanced tree of nodes[lo, hi): the middle one is the root.
    uint32_t tree(const std::vector<const Node*>& nodes, std::size_t lo, std::size_t hi, bool forms) {
        if (lo == hi) return 0;
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::size_t at = node(*nodes[mid], forms);
        put32(at + kNodeLeft, tree(nodes, lo, mid, forms));
        put32(at + kNodeRight, tree(nodes, mid + 1, hi, forms));
        return static_cast<uint32_t>(at);
    }

    std::size_t node(const Node& n, bool form) {
        align(4);
        const std::size_t size = form ? kFormControls + kControlPairSize * n.controls.size() : kNodeSize;
        const std::size_t at = reserve(size);
        put32(at + kNodeName, add_text(n.name));
        align(4);
        const auto properties = sorted_properties(n);
        // Tables holding i32 fields first, while the position is 4-aligned.
        static constexpr Table kOrder[] = {Table::Integer, Table::Font,  Table::Picture,
                                           Table::Point,   Table::Color, Table::String};
        for (Table t : kOrder) {
            align(record_alignment(t));
            put32(at + table_start_field(t), static_cast<uint32_t>(out_.size()));
            for (const Property* p : properties) {
                if (p->table == t) record(*p);
            }
            put32(at + table_end_field(t), static_cast<uint32_t>(out_.size()));
        }
        if (form) {
            put32(at + kFormControlCount, static_cast<uint32_t>(n.controls.size()));
            for (std::size_t i = 0; i < n.controls.size(); ++i) {
                const std::size_t pair = at + kFormControls + kControlPairSize * i;
                put16(pair, static_cast<uint16_t>(texts_.at(n.controls[i].name)));
                put16(pair + 2, static_cast<uint16_t>(texts_.at(n.controls[i].kind)));
            }
            const auto controls = sorted(n.controls);
            put32(at + kFormControlRoot, tree(controls, 0, controls.size(), false));
        }
        return at;
    }

    void record(const Property& p) {
        const std::size_t r = reserve(record_size(p.table));
        put16(r, static_cast<uint16_t>(texts_.at(p.name)));
        switch (p.table) {
        case Table::Integer:
            put32(r + kIntegerValue, static_cast<uint32_t>(p.integer));
            break;
        case Table::Font:
            put32(r + kFontIndex, static_cast<uint32_t>(p.integer));
            break;
        case Table::Point:
            put16(r + kPointX, static_cast<uint16_t>(p.point.x));
            put16(r + kPointY, static_cast<uint16_t>(p.point.y));
            break;
        case Table::String:
            put16(r + kStringValue, static_cast<uint16_t>(texts_.at(p.text)));
            break;
        case Table::Color:
            out_[r + kColorRed] = p.color.red;
            out_[r + kColorRed + 1] = p.color.green;
            out_[r + kColorRed + 2] = p.color.blue;
            out_[r + kColorRed + 3] = p.color.alpha;
            break;
        case Table::Picture: {
            const skin::SkinPoint points[4] = {p.picture.outer_min, p.picture.inner_min, p.picture.inner_max,
                                               p.picture.outer_max};
            const std::size_t fields[4] = {kPictureOuterMin, kPictureInnerMin, kPictureInnerMax, kPictureOuterMax};
            for (int i = 0; i < 4; ++i) {
                put16(r + fields[i], static_cast<uint16_t>(points[i].x));
                put16(r + fields[i] + 2, static_cast<uint16_t>(points[i].y));
            }
            out_[r + kPictureIndex] = static_cast<uint8_t>(p.picture.picture_index);
            out_[r + kPictureStretch] = p.picture.stretch ? 1 : 0;
            break;
        }
        }
    }

    const SkinSource& skin_;
    std::vector<uint8_t> out_;
    std::map<std::u16string, std::size_t> texts_;
    std::map<std::u16string, int> lines_;  // where each text was first used
};

}  // namespace

std::vector<uint8_t> write_skin(const SkinSource& skin, WriteError& error) {
    Writer writer(skin);
    return writer.run(error);
}

}  // namespace skinc
