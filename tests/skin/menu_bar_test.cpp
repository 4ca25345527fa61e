// The Smartphone menu bar: soft keys captioned from the soft-key clients, a
// key that runs its one command directly or opens its popup at the work
// area's edge, and the Back key's way through an edit field, the form and
// the previous program.
#include "platform/window/edit_control.h"
#include "platform/window/window.h"
#include "tests/skin/menu_fixture.h"
#include "tests/support/device_log.h"
#include "tests/support/host_files.h"

namespace {

using menu_testing::events;
using menu_testing::MenuForm;
using menu_testing::MenuTest;
using skin::ControlSoftKeyItem;

using Strings = std::vector<std::string>;

// Captures the open popup when its timer fires, then chooses with the keys.
class TimedForm : public MenuForm {
public:
    using MenuForm::MenuForm;
    void on_timer(int32_t id) override {
        kill_timer(id);
        seen = ce::shell::describe_open_popup();
        for (unsigned vk : keys) ce::PostMessage(window(), ce::WM_KEYDOWN, vk, 1);
    }
    std::string seen;
    std::vector<unsigned> keys;
};

class SmartphoneBar : public MenuTest {
protected:
    SmartphoneBar() : MenuTest(form_testing::headless_profile("Smartphone", 240, 320)) {
        use_smartphone();
        form_ = std::make_unique<TimedForm>(nullptr, skin(), u"FormFocus");
        main_ = std::make_unique<skin::ControlMenuMain>(*form_, u"MenuMain", skin::MODE_INTERNAL);
    }
    ~SmartphoneBar() override {
        items_.clear();
        main_.reset();
        form_.reset();
    }
    ControlSoftKeyItem& add(const std::u16string& name, int32_t priority, const std::u16string& kind) {
        items_.push_back(std::make_unique<ControlSoftKeyItem>(*form_, name, name, priority, kind));
        return *items_.back();
    }
    skin::MenuBar& bar() { return dynamic_cast<skin::MenuBar&>(menus(*form_)); }
    void update() { menus(*form_).update(*form_); }
    std::string key_text(ce::UINT command) {
        char16_t text[64] = {};
        ce::TBBUTTONINFO info{};
        info.cbSize = sizeof(info);
        info.dwMask = ce::TBIF_TEXT;
        info.pszText = text;
        info.cchText = 64;
        ce::SendMessage(bar().bar(), ce::TB_GETBUTTONINFO, command, ce::LPARAM(&info));
        return form_testing::narrow(text);
    }
    void back(bool release) {
        menus(*form_).on_hotkey(*form_, ce::VK_TBACK,
                                ce::MAKELPARAM(release ? int(ce::MOD_KEYUP) : 0, int(ce::VK_TBACK)));
    }

    std::unique_ptr<TimedForm> form_;
    std::unique_ptr<skin::ControlMenuMain> main_;
    std::vector<std::unique_ptr<ControlSoftKeyItem>> items_;
};

TEST_F(SmartphoneBar, KeysTakeTheCaptionsAndADirectCommandRuns) {
    add(u"Record", 1, skin::kind_smartphone_ok);
    add(u"A", 2, skin::kind_smartphone_menu);
    add(u"B", 3, skin::kind_smartphone_menu);
    update();
    ASSERT_TRUE(ce::IsWindow(bar().bar()));
    EXPECT_EQ(key_text(ce::IDM_TAPRES_LEFT), "Record");
    EXPECT_EQ(key_text(ce::IDM_TAPRES_RIGHT), "Menu");
    events.clear();
    menus(*form_).on_command(*form_, ce::IDM_TAPRES_LEFT, 0);
    menus(*form_).on_command(*form_, 40000, 0);  // not a key of this bar
    EXPECT_EQ(events, (Strings{"click Record"}));

    items_[0]->set_enabled(false);
    events.clear();
    menus(*form_).on_command(*form_, ce::IDM_TAPRES_LEFT, 0);
    EXPECT_EQ(events, Strings{}) << "a disabled command ran";
}

struct KeyPopupCase {
    const char* name;
    ce::UINT command;
    std::vector<unsigned> keys;
    const char* chosen;  // "" none
    bool right_edge;
};
void PrintTo(const KeyPopupCase& c, std::ostream* out) {
    *out << c.name;
}

class SmartphonePopup : public SmartphoneBar, public ::testing::WithParamInterface<KeyPopupCase> {};

TEST_P(SmartphonePopup, OpensAtTheWorkAreasEdge) {
    const KeyPopupCase& c = GetParam();
    add(u"L1", 1, skin::kind_smartphone_ok);
    add(u"L2", 2, skin::kind_smartphone_ok);
    add(u"R1", 3, skin::kind_smartphone_menu);
    add(u"R2", 4, skin::kind_smartphone_menu);
    update();
    EXPECT_EQ(key_text(ce::IDM_TAPRES_LEFT), "Action");
    form_->keys = c.keys;
    form_->set_timer(0.01);
    events.clear();
    menus(*form_).on_command(*form_, c.command, 0);
    EXPECT_EQ(events, c.chosen[0] ? Strings{std::string("click ") + c.chosen} : Strings{});
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(std::sscanf(form_->seen.c_str(), "popup\t1\t%d,%d,%d,%d", &l, &t, &r, &b), 4) << form_->seen;
    const skin::WorkArea area = skin::get_work_area();
    ce::POINT origin{0, 0};
    ce::ClientToScreen(form_->window(), &origin);
    EXPECT_EQ(b, origin.y + area.size.y + 1);
    EXPECT_EQ(c.right_edge ? r : l, origin.x + (c.right_edge ? area.size.x : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SmartphonePopup,
    ::testing::Values(KeyPopupCase{"LeftKeyChooses", ce::IDM_TAPRES_LEFT, {ce::VK_DOWN, ce::VK_RETURN}, "L2", false},
                      KeyPopupCase{"RightKeyChooses", ce::IDM_TAPRES_RIGHT, {ce::VK_RETURN}, "R1", true},
                      KeyPopupCase{"DismissedRunsNothing", ce::IDM_TAPRES_RIGHT, {ce::VK_ESCAPE}, "", true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SmartphoneBar, BackInAFormWithoutParentGoesBackOnRelease) {
    const testing_support::DeviceLog log;
    update();
    events.clear();
    back(false);
    EXPECT_TRUE(bar().wants_to_go_back());
    back(true);
    EXPECT_FALSE(bar().wants_to_go_back());
    EXPECT_EQ(events, (Strings{"keydown 8", "keydown 11", "keyup 8", "keyup 11"}));
    const std::string text = testing_support::read_device_log(device_.host("Temp/skin_tests.txt"));
    EXPECT_NE(text.find("want_to_go_back = true\nSHSendBackToFocusWindow\n"), std::string::npos) << text;
    EXPECT_NE(testing_support::read_file(device_.host(".device/shell.log")).find("SHNavigateBack"), std::string::npos);
}

TEST_F(SmartphoneBar, BackStaysWhenTheFormTakesItOrHasAParent) {
    update();
    form_->takes_keys = true;
    back(false);
    EXPECT_FALSE(bar().wants_to_go_back()) << "the form handled Esc";
    form_->takes_keys = false;
    MenuForm child(form_.get(), skin(), u"FormFocus");
    menus(child).on_hotkey(child, ce::VK_TBACK, ce::MAKELPARAM(0, int(ce::VK_TBACK)));
    EXPECT_FALSE(dynamic_cast<skin::MenuBar&>(menus(child)).wants_to_go_back()) << "a form with a parent";
    // Other keys are not the bar's.
    back(false);
    ASSERT_TRUE(bar().wants_to_go_back());
    events.clear();
    menus(*form_).on_hotkey(*form_, 0x70, ce::MAKELPARAM(int(ce::MOD_KEYUP), 0x70));
    EXPECT_EQ(events, Strings{});
    EXPECT_TRUE(bar().wants_to_go_back());
}

TEST_F(SmartphoneBar, BackInAnEditFieldDeletesACharacter) {
    ASSERT_TRUE(ce::detail::register_edit_class());
    const ce::HWND edit = ce::CreateWindowEx(0, ce::edit_class_name, u"abc", ce::WS_CHILD | ce::WS_VISIBLE, 0, 0, 100,
                                             20, form_->window(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(edit);
    ce::SendMessage(edit, ce::EM_SETSEL, 3, 3);
    ce::SetFocus(edit);
    update();
    events.clear();
    back(false);
    pump();
    back(true);
    pump();
    char16_t text[16] = {};
    ce::GetWindowText(edit, text, 16);
    EXPECT_EQ(form_testing::narrow(text), "ab");
    EXPECT_EQ(events, Strings{}) << "the form saw the key";
    EXPECT_FALSE(bar().wants_to_go_back());
    ce::DestroyWindow(edit);
}

}  // namespace
