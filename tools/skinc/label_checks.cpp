#include "tools/skinc/label_checks.h"

#include "platform/kernel/host_text.h"

#include <algorithm>
#include <iterator>

namespace skinc {

namespace {

using skin::format::Table;

const Property* find(const Node& node, const char16_t* name, Table table) {
    for (const Property& p : node.properties)
        if (p.name == name && p.table == table) return &p;
    return nullptr;
}

const Property* find_any(const Node& node, const char16_t* name) {
    for (const Property& p : node.properties)
        if (p.name == name) return &p;
    return nullptr;
}

// Written under the name, but in none of the tables read.
void expect(const Node& node, Diagnostics& diag, const char16_t* name, Table table, const char* kind) {
    const Property* any = find_any(node, name);
    if (any && !find(node, name, table))
        diag.warning(any->line, ce::to_host_text(name) + " of " + ce::to_host_text(node.name) + " is read as " + kind +
                                    "; written as another kind it is not seen");
}

void expect_name(const Node& node, Diagnostics& diag, const char16_t* name, const char16_t* const (&names)[3],
                 const char* list) {
    const Property* p = find(node, name, Table::String);
    if (!p || std::find(std::begin(names), std::end(names), p->text) != std::end(names)) return;
    diag.warning(p->line, ce::to_host_text(name) + " \"" + ce::to_host_text(p->text) + "\" is none of " + list +
                              " (case counts): the text stays centred");
}

}  // namespace

void check_label(const Node& node, Diagnostics& diag) {
    static const char16_t* const horizontal[3] = {u"LEFT", u"CENTER", u"RIGHT"};
    static const char16_t* const vertical[3] = {u"TOP", u"VCENTER", u"BOTTOM"};
    expect(node, diag, u"HAlignment", Table::String, "a string");
    expect(node, diag, u"VAlignment", Table::String, "a string");
    expect_name(node, diag, u"HAlignment", horizontal, "LEFT, CENTER, RIGHT");
    expect_name(node, diag, u"VAlignment", vertical, "TOP, VCENTER, BOTTOM");
    for (const char16_t* name : {u"BorderMin", u"BorderMax"}) expect(node, diag, name, Table::Point, "a point");
    for (const char16_t* name : {u"Wrap", u"AutoSize", u"Ellipsis"})
        expect(node, diag, name, Table::Integer, "an integer");
    expect(node, diag, u"Text", Table::String, "a string");
    expect(node, diag, u"Disabled", Table::Color, "a colour");
}

}  // namespace skinc
