// Forms with menu bars on a headless device: a form that records the menu
// commands and builds that reach it, the bar's buttons as text, and the
// menu-manager maker set for the test's life.
#pragma once

#include "skin/menu_bar.h"
#include "skin/menu_main.h"
#include "skin/menu_manager_pocket.h"
#include "skin/popup_menu.h"
#include "skin/soft_key_item.h"
#include "tests/skin/form_fixture.h"

#include "platform/display/virtual_keys.h"
#include "platform/shell/chrome.h"
#include "platform/shell/popup_menu.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace menu_testing {

using form_testing::events;
using form_testing::narrow;

// Records "click ID" for every command that reaches it and fills the
// submenus of soft-key menus with `fills` (ids; captions are "ID text").
class MenuForm : public skin::Form {
public:
    MenuForm(skin::Form* parent, skin::Properties& properties, const std::u16string& name)
        : Form(parent, properties, name) {}
    void on_menu_item_click_broadcast(const std::u16string& id) override { events.push_back("click " + narrow(id)); }
    void on_menu_build_broadcast(skin::MenuItem& item) override {
        events.push_back("build " + narrow(item.id));
        for (const std::u16string& id : fills) item.children.push_back(skin::MenuItem(id, id + u" text"));
    }
    bool on_keydown(skin::KeyCode key) override {
        events.push_back("keydown " + std::to_string(int(key)));
        return takes_keys || Form::on_keydown(key);
    }
    bool on_keyup(skin::KeyCode key) override {
        events.push_back("keyup " + std::to_string(int(key)));
        return takes_keys || Form::on_keyup(key);
    }
    std::vector<std::u16string> fills;
    bool takes_keys = false;
};

// One toolbar button: "text/command/state/style", "+menu" for a drop-down
// with a live popup, "sep" for a separator.
inline std::vector<std::string> buttons(ce::HWND bar) {
    std::vector<std::string> out;
    const int count = int(ce::SendMessage(bar, ce::TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        ce::TBBUTTON b{};
        ce::SendMessage(bar, ce::TB_GETBUTTON, ce::WPARAM(i), ce::LPARAM(&b));
        if (b.fsStyle & ce::TBSTYLE_SEP) {
            out.push_back("sep");
            continue;
        }
        char16_t text[64] = {};
        ce::TBBUTTONINFO info{};
        info.cbSize = sizeof(info);
        info.dwMask = ce::TBIF_TEXT | ce::TBIF_BYINDEX;
        info.pszText = text;
        info.cchText = 64;
        ce::SendMessage(bar, ce::TB_GETBUTTONINFO, ce::WPARAM(i), ce::LPARAM(&info));
        std::string line = narrow(text) + "/" + std::to_string(b.idCommand) + "/" + std::to_string(int(b.fsState)) +
                           "/" + std::to_string(int(b.fsStyle));
        if (b.dwData && ce::IsMenu(reinterpret_cast<ce::HMENU>(b.dwData))) line += "+menu";
        out.push_back(line);
    }
    return out;
}

// "text/id[/grayed][/checked]" per entry, "-" per separator, submenus in
// braces.
inline std::string entries(ce::HMENU menu) {
    std::string out;
    for (const auto& e : ce::shell::menu_entries(menu)) {
        if (!out.empty()) out += " ";
        if (e.flags & ce::MF_SEPARATOR) {
            out += "-";
            continue;
        }
        out += narrow(e.text);
        if (e.submenu)
            out += "{" + entries(e.submenu) + "}";
        else
            out += "/" + std::to_string(e.id);
        if (e.flags & ce::MF_GRAYED) out += "/grayed";
        if (e.flags & ce::MF_CHECKED) out += "/checked";
    }
    return out;
}

class MenuTest : public form_testing::FormTest {
protected:
    explicit MenuTest(const ce::DeviceProfile& profile = form_testing::headless_profile()) : FormTest(profile) {}
    ~MenuTest() override { skin::set_menu_manager_maker(nullptr); }

    static void use_pocket(bool soft_keys) {
        skin::set_menu_manager_maker([soft_keys]() -> std::unique_ptr<skin::MenuManager> {
            return std::make_unique<skin::MenuManagerImplPocket>(soft_keys);
        });
    }
    static void use_smartphone() {
        skin::set_menu_manager_maker(
            []() -> std::unique_ptr<skin::MenuManager> { return std::make_unique<skin::MenuBar>(); });
    }
    static skin::MenuManager& menus(skin::Form& form) { return *form.impl().menu_manager(); }
    static skin::MenuManagerImplPocket& pocket(skin::Form& form) {
        return dynamic_cast<skin::MenuManagerImplPocket&>(menus(form));
    }
};

}  // namespace menu_testing
