#include "tools/skinc/scroll_checks.h"

#include "platform/kernel/host_text.h"

#include <algorithm>

namespace skinc {

namespace {

using skin::format::Table;

const Property* find(const Node& node, const char16_t* name) {
    for (const Property& p : node.properties)
        if (p.name == name) return &p;
    return nullptr;
}

void expect_table(const Node& node, const char16_t* name, Table table, const char* kind, Diagnostics& diag) {
    const Property* p = find(node, name);
    if (p && p->table != table)
        diag.warning(p->line, ce::to_host_text(name) + " of " + ce::to_host_text(node.name) + " is read as " + kind +
                                  "; written as another kind it is not seen");
}

}  // namespace

void check_scrolling(const Node& node, const SkinSource& skin, Diagnostics& diag) {
    for (const char16_t* name :
         {u"ItemHeight", u"Vertical", u"MinButtonSize", u"MaxButtonSize", u"ScrollWidth", u"ScrollHeight"})
        expect_table(node, name, Table::Integer, "an integer", diag);
    for (const char16_t* name : {u"ScrollBorderMin", u"ScrollBorderMax"})
        expect_table(node, name, Table::Point, "a point", diag);
    for (const char16_t* name : {u"KindMin", u"KindMax", u"KindSpace", u"KindTrack", u"KindScroll", u"KindHScroll"}) {
        expect_table(node, name, Table::String, "a string", diag);
        const Property* p = find(node, name);
        if (!p || p->table != Table::String) continue;
        const bool declared =
            std::any_of(skin.kinds.begin(), skin.kinds.end(), [&](const Node& kind) { return kind.name == p->text; });
        if (!declared)
            diag.warning(p->line, ce::to_host_text(name) + " \"" + ce::to_host_text(p->text) +
                                      "\" names no kind: the program stops when it makes that part");
    }
    // A node with a thumb is a scroll bar, whose values the program sets.
    if (!find(node, u"KindTrack")) return;
    for (const char16_t* name : {u"Min", u"Max", u"Page"}) {
        if (const Property* p = find(node, name))
            diag.warning(p->line, ce::to_host_text(name) +
                                      " of a scroll bar is the program's to set: it shows an \"Unsupported\" box for "
                                      "it and ignores it");
    }
}

}  // namespace skinc
