#include "tools/skinc/skin_dump.h"

#include "platform/kernel/host_text.h"
#include "tools/skinc/skin_source.h"

#include <cstdio>

namespace skinc {

using skin::format::Table;

namespace {

std::string quoted(const std::u16string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool high = c >= 0xD800 && c < 0xDC00;
        const bool paired = high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
        if (c == u'"' || c == u'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == u'\n') {
            out += "\\n";
        } else if (c == u'\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c < 0xE000 && !paired)) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
            out += buffer;
        } else if (paired) {
            out += ce::to_host_text(text.substr(i, 2));
            ++i;
        } else {
            out += ce::to_host_text(std::u16string(1, c));
        }
    }
    return out + "\"";
}

std::string point(const skin::SkinPoint& p) {
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

void properties(const skin::SkinNode& node, const std::string& indent, std::string& out) {
    for (int t = 0; t < skin::format::kTableCount; ++t) {
        const auto table = static_cast<Table>(t);
        for (std::size_t i = 0; i < node.table_size(table); ++i) {
            const std::u16string name = node.record_name(table, i);
            out += indent;
            switch (table) {
            case Table::Integer:
                out += "int " + quoted(name) + " = " + std::to_string(*node.find_int(name));
                break;
            case Table::Point:
                out += "point " + quoted(name) + " = " + point(*node.find_point(name));
                break;
            case Table::String:
                out += "string " + quoted(name) + " = " + quoted(*node.find_string(name));
                break;
            case Table::Picture: {
                const skin::SkinPicture p = *node.find_picture(name);
                out += "picture " + quoted(name) + " = p" + std::to_string(p.picture_index) + " " + point(p.outer_min) +
                       " " + point(p.outer_max) + " " + point(p.inner_min) + " " + point(p.inner_max) +
                       (p.stretch ? " stretch" : " tile");
                break;
            }
            case Table::Color: {
                const skin::SkinColor c = *node.find_color(name);
                out += "color " + quoted(name) + " = " + std::to_string(c.red) + " " + std::to_string(c.green) + " " +
                       std::to_string(c.blue) + " " + std::to_string(c.alpha);
                break;
            }
            case Table::Font:
                out += "font " + quoted(name) + " = f" + std::to_string(*node.find_font(name));
                break;
            }
            out += "\n";
        }
    }
}

}  // namespace

std::string dump_skin(const skin::SkinFile& file) {
    std::string out;
    out += "version " + quoted(file.version_tag()) + "\n";
    out += "platforms " + quoted(file.platform_letters()) + "\n";
    std::size_t layouts = skin::format::kLayoutCount;
    while (layouts > 0 && file.layout(layouts - 1) == skin::LayoutSize{}) --layouts;
    for (std::size_t i = 0; i < layouts; ++i)
        out += "layout " + std::to_string(file.layout(i).width) + " " + std::to_string(file.layout(i).height) + "\n";
    for (std::size_t i = 0; i < file.picture_count(); ++i)
        out += "picture p" + std::to_string(i) + " = " + quoted(file.picture_name(i)) + "\n";
    for (std::size_t i = 0; i < file.font_count(); ++i)
        out += "font f" + std::to_string(i) + " = " + quoted(file.font_description(i)) + "\n";
    file.visit_forms([&](const skin::SkinNode& form) {
        out += "\nform " + quoted(form.name()) + " {\n";
        properties(form, "    ", out);
        for (std::size_t i = 0; i < form.control_count(); ++i) {
            const skin::ControlEntry entry = form.control_entry(i);
            out += "    control " + quoted(entry.name);
            if (!entry.kind.empty()) out += " : " + quoted(entry.kind);
            out += " {\n";
            if (const skin::SkinNode control = form.find_control(entry.name)) properties(control, "        ", out);
            out += "    }\n";
        }
        out += "}\n";
    });
    std::vector<skin::SkinNode> stack;
    if (const skin::SkinNode root = file.kind_root()) stack.push_back(root);
    while (!stack.empty()) {
        const skin::SkinNode kind = stack.back();
        stack.pop_back();
        out += "\nkind " + quoted(kind.name()) + " {\n";
        properties(kind, "    ", out);
        out += "}\n";
        if (const skin::SkinNode right = kind.right()) stack.push_back(right);
        if (const skin::SkinNode left = kind.left()) stack.push_back(left);
    }
    return out;
}

}  // namespace skinc
