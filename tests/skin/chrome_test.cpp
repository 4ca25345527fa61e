// The form chrome: what each Action makes of a button on a Pocket PC with
// the old shell, with the new shell and on a Smartphone, and what those
// implementations do: the window title, the title bar's OK button, the
// close request and the soft keys.
#include "skin/check.h"
#include "skin/form_chrome.h"
#include "tests/skin/buttons_fixture.h"
#include "tests/skin/drawing_support.h"

#include <typeinfo>

namespace {

using button_testing::ButtonTest;
using button_testing::events;
using button_testing::RecordingForm;
using Events = std::vector<std::string>;

struct Platform {
    const char* name;
    const char* type;  // the device profile's platform
    int os_major;
};
void PrintTo(const Platform& p, std::ostream* out) {
    *out << p.name;
}
const Platform old_pocket{"OldPocketPC", "PocketPC", 4};
const Platform new_pocket{"NewPocketPC", "PocketPC", 5};
const Platform smartphone{"Smartphone", "Smartphone", 5};

ce::DeviceProfile profile_of(const Platform& p) {
    ce::DeviceProfile profile = form_testing::headless_profile(p.type);
    profile.set("os_major", std::to_string(p.os_major));
    return profile;
}

// "what drawn focusable [token]" of an implementation.
std::string describe(const skin::ControlButtonImpl* impl) {
    if (!impl) return "none";
    std::string what = "plain";
    std::string token;
    if (dynamic_cast<const skin::ControlButtonImplCaptionSmartphone*>(impl))
        what = "caption-smartphone";
    else if (dynamic_cast<const skin::ControlButtonImplCaption*>(impl))
        what = "caption";
    else if (dynamic_cast<const skin::ControlButtonImplOKPocket*>(impl))
        what = "ok-pocket";
    else if (dynamic_cast<const skin::ControlButtonImplClosePocket*>(impl))
        what = "close-pocket";
    else if (dynamic_cast<const skin::ControlButtonImplOKSoftKey*>(impl))
        what = "ok-softkey";
    else if (dynamic_cast<const skin::ControlButtonCloseSmartphone*>(impl))
        what = "close-smartphone";
    else if (dynamic_cast<const skin::ControlButtonImplSoftKeyCheck*>(impl))
        what = "softkey-check";
    else if (dynamic_cast<const skin::ControlButtonImplSoftKey*>(impl))
        what = "softkey";
    if (auto* soft = dynamic_cast<const skin::ControlButtonImplSoftKey*>(impl))
        token = " " + (soft->token().empty() ? std::string("(name)") : form_testing::narrow(soft->token()));
    return what + " " + (impl->drawn() ? "1" : "0") + (impl->focusable() ? "1" : "0") + token;
}

struct ActionRow {
    const char16_t* control;  // named after its Action in the test skin
    const char* old_pocket;
    const char* new_pocket;
    const char* smartphone;
};
const ActionRow action_rows[] = {
    {u"NOTHING", "plain 11", "plain 11", "softkey 00 (name)"},
    {u"CAPTION", "caption 00", "caption 00", "caption-smartphone 00"},
    {u"BORDER_LEFT", "plain 00", "plain 00", "plain 00"},
    {u"BORDER_RIGHT", "plain 00", "plain 00", "plain 00"},
    {u"BORDER_BOTTOM", "plain 00", "plain 00", "plain 00"},
    {u"BORDER_TOP", "plain 00", "plain 00", "plain 00"},
    {u"CORNER_BOTTOM_LEFT", "plain 00", "plain 00", "plain 00"},
    {u"CORNER_BOTTOM_RIGHT", "plain 00", "plain 00", "plain 00"},
    {u"CORNER_TOP_LEFT", "plain 00", "plain 00", "plain 00"},
    {u"CORNER_TOP_RIGHT", "plain 00", "plain 00", "plain 00"},
    {u"BUTTON_CLOSE", "close-pocket 11", "close-pocket 11", "close-smartphone 00 (name)"},
    {u"BUTTON_MINIMIZE", "plain 11", "plain 11", "plain 00"},
    {u"BUTTON_MAXIMIZE", "plain 11", "plain 11", "plain 00"},
    // Not drawn, never focused, on every platform.
    {u"BUTTON_SYSMENU", "plain 00", "plain 00", "plain 00"},
    {u"BUTTON_OK", "ok-pocket 00", "ok-softkey 00 #smartphone_ok#", "softkey 00 #smartphone_ok#"},
    {u"BUTTON_CANCEL", "plain 11", "softkey 11 #smartphone_menu#", "softkey 00 #smartphone_menu#"},
    {u"BUTTON_YES", "ok-pocket 11", "ok-softkey 11 #smartphone_ok#", "softkey 00 #smartphone_ok#"},
    {u"BUTTON_NO_MENU", "plain 11", "plain 11", "plain 11"},
    {u"BUTTON_SIMPLE_OK", "ok-pocket 00", "ok-pocket 00", "plain 00"},
};

class ButtonChrome : public ButtonTest, public testing::WithParamInterface<Platform> {
protected:
    ButtonChrome() : ButtonTest(profile_of(GetParam())), form_(buttons(), u"FormChrome") { form_.set_active(true); }

    const char* expected(const ActionRow& row) const {
        if (GetParam().name == smartphone.name) return row.smartphone;
        return GetParam().os_major > 4 ? row.new_pocket : row.old_pocket;
    }
    bool on_smartphone() const { return std::string(GetParam().type) == "Smartphone"; }

    RecordingForm form_;
};

TEST_P(ButtonChrome, EachActionGetsItsImplementation) {
    for (const ActionRow& row : action_rows) {
        SCOPED_TRACE(form_testing::narrow(row.control));
        skin::ControlButton button(form_, row.control, skin::MODE_NORMAL);
        EXPECT_EQ(describe(button.impl()), expected(row));
        ASSERT_NE(button.impl(), nullptr);
        EXPECT_EQ(button.wants_focus(), button.impl()->focusable());
    }
}

TEST_P(ButtonChrome, ButtonsThatDoNotWantTheFocusOrAreInternalStayPlain) {
    // What the factory does to every button it makes.
    skin::ControlButton made(form_, u"NOTHING", skin::MODE_NORMAL);
    made.set_want_focus(false);
    EXPECT_EQ(describe(made.impl()), on_smartphone() ? "plain 10" : "plain 11");
    EXPECT_FALSE(made.wants_focus());
    made.set_want_focus(true);
    EXPECT_EQ(describe(made.impl()), on_smartphone() ? "softkey 00 (name)" : "plain 11");
    skin::ControlButton internal(form_, u"NOTHING", skin::MODE_INTERNAL);
    EXPECT_EQ(describe(internal.impl()), on_smartphone() ? "plain 10" : "plain 11");
}

TEST_P(ButtonChrome, SkinMadeButtonsAreDrawnAndNeverSoftKeys) {
    RecordingForm made(buttons(), u"FormAuto");
    for (const auto& control : made.created_controls()) {
        auto* button = dynamic_cast<skin::ControlButton*>(control.get());
        if (!button) continue;
        SCOPED_TRACE(form_testing::narrow(button->name()));
        EXPECT_EQ(describe(button->impl()), on_smartphone() ? "plain 10" : "plain 11");
    }
    EXPECT_TRUE(made.soft_keys().clients().empty());
}

TEST_P(ButtonChrome, CheckBoxesBecomeCheckableSoftKeyItemsOnASmartphone) {
    skin::ControlCheck check(form_, u"Check", skin::MODE_NORMAL);
    skin::ControlCheck no_menu(form_, u"CheckNoMenu", skin::MODE_NORMAL);
    skin::ControlCheck internal(form_, u"Check", skin::MODE_INTERNAL);
    EXPECT_EQ(describe(check.impl()), on_smartphone() ? "softkey-check 00 (name)" : "plain 11");
    EXPECT_EQ(describe(no_menu.impl()), "plain 11");
    EXPECT_EQ(describe(internal.impl()), on_smartphone() ? "plain 10" : "plain 11");
    if (!on_smartphone()) return;
    auto* soft = dynamic_cast<skin::ControlButtonImplSoftKeyCheck*>(check.impl());
    ASSERT_NE(soft, nullptr);
    EXPECT_FALSE(soft->menu_item().checked);
    events.clear();
    check.on_menu_item_click_broadcast(u"Check");
    EXPECT_TRUE(soft->menu_item().checked);
    EXPECT_EQ(events, (Events{"change Check", "click Check 130,15"}));
}

TEST_P(ButtonChrome, ASystemMenuButtonIsInertButSafe) {
    skin::ControlButton sysmenu(form_, u"BUTTON_SYSMENU", skin::MODE_NORMAL);  // at 10,166, 60 x 10
    // A plain implementation, so that nothing the button passes on is lost.
    ASSERT_NE(sysmenu.impl(), nullptr);
    EXPECT_EQ(describe(sysmenu.impl()), "plain 00");
    skin_testing::Offscreen screen(240, 268, 0xFFFFFF);
    sysmenu.paint(screen.canvas(), {0, 0}, {240, 268});
    EXPECT_FALSE(sysmenu.hit_test({20, 170}));
    EXPECT_FALSE(sysmenu.wants_focus());
    sysmenu.set_text(u"Menu");
    sysmenu.set_visible(false);
    sysmenu.set_visible(true);
    sysmenu.on_pointer_down({20, 170}, false);
    sysmenu.on_pointer_up({20, 170}, false);
    EXPECT_TRUE(form_.soft_keys().clients().empty());
}

TEST_P(ButtonChrome, CaptionButtonsTitleTheWindow) {
    skin::ControlButton caption(form_, u"CAPTION", skin::MODE_NORMAL);
    char16_t title[64] = {};
    int n = ce::GetWindowText(form_.window(), title, 64);
    EXPECT_EQ(std::u16string(title, n), u"Caption");
    caption.set_text(u"New title");
    n = ce::GetWindowText(form_.window(), title, 64);
    EXPECT_EQ(std::u16string(title, n), u"New title");
}

// Stands in for the Smartphone shell's title bar, which redraws the title
// when it is sent WM_USER with wParam 4.
std::vector<ce::WPARAM> tray_messages;
ce::LRESULT tray_proc(ce::HWND hwnd, ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam) {
    if (message == ce::WM_USER) tray_messages.push_back(wparam);
    return ce::DefWindowProc(hwnd, message, wparam, lparam);
}

TEST_P(ButtonChrome, ASmartphoneCaptionTellsTheShellsTitleBar) {
    ce::WNDCLASS wc{};
    wc.lpfnWndProc = tray_proc;
    wc.lpszClassName = u"tray";
    ce::RegisterClass(&wc);
    const ce::HWND tray = ce::CreateWindowEx(0, u"tray", u"tray", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    tray_messages.clear();
    {
        skin::ControlButton caption(form_, u"CAPTION", skin::MODE_NORMAL);
        pump();
        caption.set_text(u"Again");
        pump();
    }
    ce::DestroyWindow(tray);
    ce::UnregisterClass(u"tray", nullptr);
    EXPECT_EQ(tray_messages, on_smartphone() ? (std::vector<ce::WPARAM>{4, 4}) : std::vector<ce::WPARAM>{});
}

TEST_P(ButtonChrome, TheTitleBarOkButtonClicksTheOkButton) {
    for (const char16_t* name : {u"BUTTON_OK", u"BUTTON_YES", u"BUTTON_SIMPLE_OK"}) {
        SCOPED_TRACE(form_testing::narrow(name));
        events.clear();
        {
            skin::ControlButton ok(form_, name, skin::MODE_NORMAL);
            ce::SendMessage(form_.window(), ce::WM_COMMAND, ce::IDOK, 0);
            // Every OK kind registers on a Pocket PC; a Smartphone has
            // soft keys instead.
            if (on_smartphone())
                EXPECT_EQ(events, Events{});
            else
                EXPECT_EQ(events,
                          Events{"click " + form_testing::narrow(name) + " 40," + std::to_string(ok.centre().y)});
        }
        // Gone with its button: the title bar's OK clicks nothing.
        events.clear();
        ce::SendMessage(form_.window(), ce::WM_COMMAND, ce::IDOK, 0);
        EXPECT_EQ(events, Events{});
    }
}

TEST_P(ButtonChrome, CloseButtonsAskTheWindowToClose) {
    skin::ControlButton close(form_, u"BUTTON_CLOSE", skin::MODE_NORMAL);
    pump();
    close.click();
    ce::MSG m;
    EXPECT_TRUE(ce::PeekMessage(&m, form_.window(), ce::WM_CLOSE, ce::WM_CLOSE, ce::PM_NOREMOVE));
    ce::PeekMessage(&m, form_.window(), ce::WM_CLOSE, ce::WM_CLOSE, ce::PM_REMOVE);
}

TEST_P(ButtonChrome, SoftKeyButtonsAreClientsWhileVisible) {
    skin::ControlButton plain(form_, u"NOTHING", skin::MODE_NORMAL);
    skin::ControlButton ok(form_, u"BUTTON_OK", skin::MODE_NORMAL);
    auto registered = [&](skin::ControlButton& b) {
        const auto& clients = form_.soft_keys().clients();
        auto* soft = dynamic_cast<skin::SoftKeyClient*>(b.impl());
        return soft && std::find(clients.begin(), clients.end(), soft) != clients.end();
    };
    if (!on_smartphone()) {
        EXPECT_FALSE(registered(plain));
        EXPECT_EQ(registered(ok), GetParam().os_major > 4);
        return;
    }
    ASSERT_TRUE(registered(plain));
    ASSERT_TRUE(registered(ok));
    auto* soft = dynamic_cast<skin::ControlButtonImplSoftKey*>(plain.impl());
    EXPECT_EQ(soft->kind(), u"NOTHING");
    EXPECT_EQ(soft->priority(), plain.z_order() + 1000000);
    skin::MenuItem item = soft->menu_item();
    EXPECT_EQ(item.id, u"NOTHING");
    EXPECT_EQ(item.caption, u"Nothing");
    EXPECT_TRUE(item.enabled);
    EXPECT_EQ(item.owner, &plain);
    plain.set_enabled(false);
    EXPECT_FALSE(soft->menu_item().enabled);
    plain.set_enabled(true);
    plain.set_text(u"Renamed");
    EXPECT_EQ(soft->menu_item().caption, u"Renamed");
    // Not painted, not hit; the item clicks it.
    EXPECT_FALSE(plain.hit_test(plain.centre()));
    events.clear();
    plain.on_menu_item_click_broadcast(u"NOTHING");
    EXPECT_EQ(events, Events{"click NOTHING 40,15"});
    plain.set_visible(false);
    EXPECT_FALSE(registered(plain));
    plain.set_visible(true);
    EXPECT_TRUE(registered(plain));
    // A reload makes a new client that takes the old one's place.
    const size_t clients = form_.soft_keys().clients().size();
    plain.reload();
    EXPECT_TRUE(registered(plain));
    EXPECT_EQ(form_.soft_keys().clients().size(), clients);
}

INSTANTIATE_TEST_SUITE_P(Platforms, ButtonChrome, testing::Values(old_pocket, new_pocket, smartphone),
                         [](const testing::TestParamInfo<Platform>& row) { return std::string(row.param.name); });

}  // namespace
