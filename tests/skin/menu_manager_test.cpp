// The Pocket PC menu bar over the shell's bars: its two soft keys or its
// toolbar rebuilt from the soft-key clients, the command tables behind
// them, the popups of its drop-down buttons and the pools of resource ids.
#include "tests/skin/menu_fixture.h"
#include "tests/support/device_log.h"

namespace {

using menu_testing::buttons;
using menu_testing::entries;
using menu_testing::events;
using menu_testing::MenuForm;
using menu_testing::MenuTest;
using skin::ControlSoftKeyItem;
using skin::ControlSoftKeyMenu;

using Strings = std::vector<std::string>;

class PocketBar : public MenuTest {
protected:
    // A form with its menu main; soft-key items are added by each test.
    void make_form(bool soft_keys) {
        use_pocket(soft_keys);
        form_ = std::make_unique<MenuForm>(nullptr, skin(), u"FormFocus");
        main_ = std::make_unique<skin::ControlMenuMain>(*form_, u"MenuMain", skin::MODE_INTERNAL);
    }
    ~PocketBar() override {
        items_.clear();
        main_.reset();
        form_.reset();
    }
    template <class Item>
    Item& add(const std::u16string& name, const std::u16string& text, int32_t priority, const std::u16string& kind) {
        auto item = std::make_unique<Item>(*form_, name, text, priority, kind);
        Item& ref = *item;
        items_.push_back(std::move(item));
        return ref;
    }
    void update() { menus(*form_).update(*form_); }
    ce::HWND bar() { return pocket(*form_).bar(); }
    ce::HMENU popup_of(int position) {
        ce::TBBUTTON b{};
        ce::SendMessage(bar(), ce::TB_GETBUTTON, ce::WPARAM(position), ce::LPARAM(&b));
        return reinterpret_cast<ce::HMENU>(b.dwData);
    }
    // What the shell does when a drop-down button opens: the popup is
    // filled for the button's command.
    ce::HMENU open(int position, int command) {
        const ce::HMENU popup = popup_of(position);
        menus(*form_).on_init_popup(*form_, ce::WPARAM(popup), ce::MAKELPARAM(command, 0));
        return popup;
    }
    void command(int id) { menus(*form_).on_command(*form_, ce::WPARAM(id), 0); }

    std::unique_ptr<MenuForm> form_;
    std::unique_ptr<skin::ControlMenuMain> main_;
    std::vector<std::unique_ptr<ControlSoftKeyItem>> items_;
};

TEST_F(PocketBar, SoftKeysComeFromTheClientsAndTheirCommandsReachTheOwners) {
    make_form(true);
    add<ControlSoftKeyItem>(u"Record", u"Rec&ord", 1, skin::kind_smartphone_ok);
    add<ControlSoftKeyItem>(u"One", u"One", 2, skin::kind_smartphone_menu);
    add<ControlSoftKeyMenu>(u"More", u"More", 3, skin::kind_smartphone_tab);
    form_->fills = {u"x", u"y"};
    update();
    ASSERT_TRUE(bar());
    // The left key runs Record directly ("&" dropped on the button); the
    // right one is a drop-down whose caption the spread submenu lent.
    EXPECT_EQ(buttons(bar()), (Strings{"Record/100/4/16", "More/101/4/152+menu"}));
    EXPECT_EQ(pocket(*form_).command_ids().size(), 102u);

    events.clear();
    const ce::HMENU popup = open(1, 101);
    EXPECT_EQ(entries(popup), "One/102 - x text/103 y text/104");
    for (int id : {103, 100, 102, 99, 105, 101}) command(id);
    EXPECT_EQ(events, (Strings{"build More", "click x", "click Record", "click One"}));

    // A second opening drops the first one's entries.
    open(1, 101);
    EXPECT_EQ(pocket(*form_).command_ids().size(), 105u);
    EXPECT_EQ(entries(popup), "One/102 - x text/103 y text/104");
}

TEST_F(PocketBar, AnEmptyLeftKeyShowsNothingAndDoesNothing) {
    make_form(true);
    add<ControlSoftKeyItem>(u"Only", u"Only", 1, skin::kind_smartphone_menu);
    update();
    EXPECT_EQ(buttons(bar()), (Strings{"/100/4/0", "Only/101/4/16"}));
    events.clear();
    command(100);
    command(101);
    EXPECT_EQ(events, (Strings{"click Only"}));
}

TEST_F(PocketBar, ToolbarModeHasAButtonPerClient) {
    make_form(false);
    auto& record = add<ControlSoftKeyItem>(u"Record", u"&Record", 1, skin::kind_smartphone_ok);
    record.set_separator_after(true);
    auto& stop = add<ControlSoftKeyItem>(u"Stop", u"Stop", 2, skin::kind_smartphone_ok);
    stop.set_enabled(false);
    auto& more = add<ControlSoftKeyMenu>(u"More", u"More", 3, u"");
    more.set_separator_after(true);  // the last button: no separator
    form_->fills = {u"x", u"y"};
    update();
    EXPECT_EQ(buttons(bar()), (Strings{"Record/100/4/16", "sep", "Stop/101/0/16", "More/102/4/152+menu"}));
    const ce::HMENU popup = open(3, 102);
    EXPECT_EQ(entries(popup), "x text/103 y text/104");
    events.clear();
    command(104);
    EXPECT_EQ(events, (Strings{"click y"}));
}

TEST_F(PocketBar, ARebuildDestroysThePopupsOfTheOldButtons) {
    make_form(true);
    add<ControlSoftKeyItem>(u"A", u"A", 1, skin::kind_smartphone_menu);
    add<ControlSoftKeyItem>(u"B", u"B", 2, skin::kind_smartphone_menu);
    update();
    const ce::HMENU first = popup_of(1);
    ASSERT_TRUE(ce::IsMenu(first));
    menus(*form_).invalidate();
    update();
    EXPECT_FALSE(ce::IsMenu(first)) << "leaked with its deleted button";
    const ce::HMENU second = popup_of(1);
    EXPECT_TRUE(ce::IsMenu(second));
    items_.clear();
    main_.reset();
    form_.reset();
    EXPECT_FALSE(ce::IsMenu(second)) << "leaked with the bar";
}

TEST_F(PocketBar, CommandsOfAClientThatLeftSinceTheRebuildDoNothing) {
    make_form(true);
    auto& record = add<ControlSoftKeyItem>(u"Record", u"Record", 1, skin::kind_smartphone_ok);
    add<ControlSoftKeyItem>(u"Gone", u"Gone", 2, skin::kind_smartphone_menu);
    update();
    events.clear();
    record.set_visible(false);
    command(100);
    EXPECT_EQ(events, Strings{}) << "a hidden item's command ran";
    // A deleted one: its command must not call through the stale owner.
    items_.pop_back();
    command(101);
    EXPECT_EQ(events, Strings{});
    update();
    EXPECT_EQ(buttons(bar()), (Strings{"/100/4/0", "/101/4/0"}));
}

TEST_F(PocketBar, BarsTakeResourceIdsFromTheEndOfTheirPoolAndGiveThemBack) {
    const testing_support::DeviceLog log;
    const std::vector<ce::UINT> soft = skin::free_soft_key_ids();
    ASSERT_EQ(soft, (std::vector<ce::UINT>{1117, 1118, 1119, 1120, 1121}));
    make_form(true);
    add<ControlSoftKeyItem>(u"A", u"A", 1, skin::kind_smartphone_ok);
    update();
    EXPECT_EQ(skin::free_soft_key_ids(), (std::vector<ce::UINT>{1117, 1118, 1119, 1120}));
    EXPECT_EQ(skin::free_toolbar_ids(), (std::vector<ce::UINT>{117, 118, 119, 120, 121}));
    items_.clear();
    main_.reset();
    form_.reset();
    EXPECT_EQ(skin::free_soft_key_ids(), soft);
    const std::string text = testing_support::read_device_log(device_.host("Temp/skin_tests.txt"));
    for (const char* line :
         {"MenuManagerImplPocket::build() creating 1121\n", "MenuManagerImplPocket::build() creating softbuttons\n",
          "wince_bug_resource_id=-1 text=A id=A\n", "~MenuManagerImplPocket() returning id1121\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

void open_bars(skin::Properties& properties, bool soft_keys, int count) {
    skin::set_menu_manager_maker([soft_keys]() -> std::unique_ptr<skin::MenuManager> {
        return std::make_unique<skin::MenuManagerImplPocket>(soft_keys);
    });
    std::vector<std::unique_ptr<skin::Form>> forms;
    std::vector<std::unique_ptr<skin::ControlMenuMain>> mains;
    for (int i = 0; i < count; ++i) {
        forms.push_back(std::make_unique<skin::Form>(nullptr, properties, u"FormFocus"));
        mains.push_back(std::make_unique<skin::ControlMenuMain>(*forms.back(), u"MenuMain", skin::MODE_INTERNAL));
        forms.back()->impl().menu_manager()->update(*forms.back());
        if (!ce::IsWindow(dynamic_cast<skin::MenuManagerImplPocket&>(*forms.back()->impl().menu_manager()).bar()))
            ::_exit(7);  // no bar: not what the test is about
    }
    mains.clear();
    forms.clear();
    ::_exit(0);
}

using PocketBarDeathTest = PocketBar;

TEST_F(PocketBarDeathTest, ASixthBarOfOneKindIsFatal) {
    const testing_support::DeviceLog log;
    for (bool soft_keys : {true, false}) {
        SCOPED_TRACE(soft_keys);
        EXPECT_EXIT(open_bars(skin(), soft_keys, 5), ::testing::ExitedWithCode(0), "");
        EXPECT_EXIT(open_bars(skin(), soft_keys, 6), ::testing::ExitedWithCode(fatal_exit_status), "");
    }
    const std::string text = testing_support::read_device_log(device_.host("Temp/skin_tests.txt"));
    EXPECT_NE(text.find("Gluck: Add more tolbar ids to the resource file! :) @ ControlMenuMainImpl\n"),
              std::string::npos)
        << text;
}

}  // namespace

namespace {

struct KindCase {
    const char* name;
    const char* platform;
    const char* os_major;
    const char* expected;  // "smartphone", "soft keys", "toolbar"
};
void PrintTo(const KindCase& c, std::ostream* out) {
    *out << c.name;
}

ce::DeviceProfile kind_profile(const KindCase& c) {
    ce::DeviceProfile p = form_testing::headless_profile(c.platform);
    p.set("os_major", c.os_major);
    return p;
}

class DeviceMenuKind : public MenuTest, public ::testing::WithParamInterface<KindCase> {
protected:
    DeviceMenuKind() : MenuTest(kind_profile(GetParam())) {}
};

TEST_P(DeviceMenuKind, TheDeviceDecidesWhichBarAFormGets) {
    const testing_support::DeviceLog log;
    skin::use_device_menu_managers();
    {
        skin::Form form(nullptr, skin(), u"FormFocus");
        skin::MenuManager* made = form.impl().menu_manager();
        ASSERT_TRUE(made);
        std::string kind = "smartphone";
        if (auto* bar = dynamic_cast<skin::MenuManagerImplPocket*>(made)) {
            skin::ControlMenuMain main(form, u"MenuMain", skin::MODE_INTERNAL);
            made->update(form);
            ASSERT_TRUE(ce::IsWindow(bar->bar()));
            kind = skin::free_soft_key_ids().size() == 4 ? "soft keys" : "toolbar";
        } else {
            ASSERT_TRUE(dynamic_cast<skin::MenuBar*>(made));
        }
        EXPECT_EQ(kind, GetParam().expected);
    }
    const std::string text = testing_support::read_device_log(device_.host("Temp/skin_tests.txt"));
    if (std::string(GetParam().expected) == "toolbar") {
        // The program has no toolbar bitmaps: its buttons show text only.
        EXPECT_NE(text.find("MenuManagerImplPocket::build() creating 121\n"
                            "MenuManagerImplPocket::build() loading bitmaps\n"
                            "ERROR: LoadBitmap failed\n"),
                  std::string::npos)
            << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeviceMenuKind,
                         ::testing::Values(KindCase{"Smartphone", "Smartphone", "5", "smartphone"},
                                           KindCase{"NewPocketShell", "PocketPC", "5", "soft keys"},
                                           KindCase{"OldPocketShell", "PocketPC", "4", "toolbar"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
