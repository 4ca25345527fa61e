// Feeds arbitrary bytes to the skin file reader and, when it accepts them,
// runs every lookup over everything the file names.
#include "skin/skin_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

using skin::format::Table;

volatile std::size_t sink;

void use(const std::u16string& s) {
    sink = sink + s.size();
}

void probe(const skin::SkinNode& node, const std::u16string& name) {
    sink = sink + node.find_int(name).has_value() + node.find_point(name).has_value() +
           node.find_color(name).has_value() + node.find_font(name).has_value();
    if (auto s = node.find_string(name)) use(*s);
    if (auto p = node.find_picture(name)) sink = sink + static_cast<std::size_t>(p->picture_index);
}

void node_lookups(const skin::SkinFile& file, const skin::SkinNode& node) {
    use(node.name());
    for (int t = 0; t < skin::format::kTableCount; ++t) {
        const auto table = static_cast<Table>(t);
        for (std::size_t i = 0; i < node.table_size(table); ++i) {
            const std::u16string name = node.record_name(table, i);
            probe(node, name);
            probe(node, name + u"x");
            if (!name.empty()) probe(node, name.substr(0, name.size() - 1));
        }
    }
    for (const char16_t* name : {u"", u"Size", u"Devices", u"Fullscreen", u"Background", u"\uFFFF"}) probe(node, name);
    if (auto f = node.find_font(u"Normal")) {
        if (*f < 0 || static_cast<std::size_t>(*f) >= file.font_count()) std::abort();
    }
}

void walk(const skin::SkinFile& file, skin::SkinNode root, bool forms) {
    std::vector<skin::SkinNode> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
        const skin::SkinNode node = stack.back();
        stack.pop_back();
        node_lookups(file, node);
        if (forms) {
            for (std::size_t i = 0; i < node.control_count(); ++i) {
                const skin::ControlEntry entry = node.control_entry(i);
                use(entry.kind);
                if (const skin::SkinNode control = node.find_control(entry.name)) node_lookups(file, control);
                use(file.find_kind(entry.kind).name());
            }
            walk(file, node.control_root(), false);
        }
        if (node.search(node.name()) != node) std::abort();  // every node is found by its own name
        if (auto l = node.left()) stack.push_back(l);
        if (auto r = node.right()) stack.push_back(r);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // A copy, so that reads past the input are caught by the sanitizer.
    const std::vector<uint8_t> bytes(data, data + size);
    const skin::SkinFile file(bytes);
    if (!file.has_skin()) return 0;
    use(file.version_tag());
    use(file.platform_letters());
    for (std::size_t i = 0; i < skin::format::kLayoutCount; ++i)
        sink = sink + static_cast<std::size_t>(file.layout(i).width);
    for (std::size_t i = 0; i < file.picture_count(); ++i) use(file.picture_name(i));
    for (std::size_t i = 0; i < file.font_count(); ++i) use(file.font_description(i));
    walk(file, file.form_root(), true);
    walk(file, file.kind_root(), false);
    file.visit_forms([&](const skin::SkinNode& form) { use(form.name()); });
    return 0;
}
