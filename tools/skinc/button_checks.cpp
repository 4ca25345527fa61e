#include "tools/skinc/button_checks.h"

#include "platform/kernel/host_text.h"
#include "skin/button.h"
#include "skin/key_code.h"

#include <algorithm>
#include <initializer_list>

namespace skinc {

namespace {

using skin::format::Table;

std::string host(const std::u16string& text) {
    return ce::to_host_text(text);
}

class Checker {
public:
    Checker(const Node& node, Diagnostics& diag) : node_(node), diag_(diag) {}

    const Property* find(const char16_t* name, Table table) const {
        for (const Property& p : node_.properties)
            if (p.name == name && p.table == table) return &p;
        return nullptr;
    }

    // Read as one kind of value only: written as another it is not seen.
    void expect(std::initializer_list<const char16_t*> names, Table table, const char* kind) {
        for (const char16_t* name : names) {
            if (find(name, table)) continue;
            for (const Property& p : node_.properties)
                if (p.name == name)
                    diag_.warning(p.line, host(name) + " of " + host(node_.name) + " is read as " + kind +
                                              "; written as another kind it is not seen");
        }
    }

    // A text property that must be one of the names, exactly.
    void expect_name(const char16_t* name, std::initializer_list<const char16_t*> names, const std::string& outcome) {
        const Property* p = find(name, Table::String);
        if (!p || p->text.empty()) return;
        if (std::find_if(names.begin(), names.end(), [&](const char16_t* n) { return p->text == n; }) != names.end())
            return;
        std::string list;
        for (const char16_t* n : names) list += (list.empty() ? "" : ", ") + host(n);
        diag_.warning(p->line,
                      host(name) + " \"" + host(p->text) + "\" is none of " + list + " (case counts): " + outcome);
    }

    const Node& node_;
    Diagnostics& diag_;
};

}  // namespace

void check_automatic_control(const Node& control, const SkinSource& skin, Diagnostics& diag) {
    const bool button = control.kind == u"Auto.Button", picture = control.kind == u"Auto.Picture",
               panel = control.kind == u"Auto.Panel";
    if (!button && !picture && !panel) return;
    Checker c(control, diag);
    if (panel) {
        c.expect({u"FormTemplate"}, Table::String, "a string");
        c.expect({u"Background", u"BackgroundFocus"}, Table::Picture, "a picture");
        const Property* t = c.find(u"FormTemplate", Table::String);
        // The program looks the template up as a form of its own (variants
        // included) and cannot go on without it.
        if (t && !t->text.empty() && std::none_of(skin.forms.begin(), skin.forms.end(), [&](const Node& form) {
                return form.name.starts_with(t->text);
            }))
            diag.warning(t->line, "FormTemplate \"" + host(t->text) +
                                      "\" names no form of this skin: the program stops when it builds the panel");
        return;
    }
    c.expect({u"Text", u"HAlignment", u"VAlignment", u"Action", u"Bind"}, Table::String, "a string");
    c.expect({u"BorderMin", u"BorderMax", u"BindSize"}, Table::Point, "a point");
    c.expect_name(u"HAlignment", {u"LEFT", u"CENTER", u"RIGHT"}, "the text stays centred");
    c.expect_name(u"VAlignment", {u"TOP", u"VCENTER", u"BOTTOM"}, "the text stays centred");
    if (const Property* p = c.find(u"Action", Table::String); p && !p->text.empty()) {
        int32_t value = 0;
        if (!skin::action_from_name(p->text, value))
            diag.warning(p->line, "Action \"" + host(p->text) +
                                      "\" is no action (NOTHING, CAPTION, BUTTON_OK, ...; case counts): the button "
                                      "keeps NOTHING");
    }
    if (const Property* p = c.find(u"Bind", Table::String);
        p && !p->text.empty() && skin::key_from_name(p->text) == skin::KEY_NONE)
        diag.warning(p->line, "Bind \"" + host(p->text) +
                                  "\" is no key name (Esc, Enter, SOFT_LEFT, ...; case counts): no key is bound");
    if (picture) {
        c.expect({u"PictureHAlignment", u"PictureVAlignment"}, Table::String, "a string");
        c.expect({u"Picture"}, Table::Picture, "a picture");
        c.expect_name(u"PictureHAlignment", {u"LEFT", u"CENTER", u"RIGHT"}, "the picture stays centred");
        c.expect_name(u"PictureVAlignment", {u"TOP", u"VCENTER", u"BOTTOM"}, "the picture stays centred");
    }
}

}  // namespace skinc
