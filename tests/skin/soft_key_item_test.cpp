// Soft-key items: the menu item they describe, their text from the
// language, and when they are clients of their form.
#include "tests/skin/menu_fixture.h"

#include <fstream>

namespace {

using menu_testing::MenuTest;
using skin::ControlSoftKeyItem;
using skin::ControlSoftKeyMenu;

class SoftKeyItems : public MenuTest {
protected:
    SoftKeyItems() {
        use_pocket(true);
        form_ = std::make_unique<skin::Form>(nullptr, skin(), u"FormFocus");
        main_ = std::make_unique<skin::ControlMenuMain>(*form_, u"MenuMain", skin::MODE_INTERNAL);
    }
    ~SoftKeyItems() override {
        main_.reset();
        form_.reset();
    }
    size_t registrations(const skin::SoftKeyClient& client) {
        const auto& clients = form_->soft_keys().clients();
        return size_t(std::count(clients.begin(), clients.end(), &client));
    }
    void write_language(const std::string& name, const std::string& lines) {
        std::ofstream out(device_.host("Temp/" + name), std::ios::binary);
        out.put(char(0xFF)).put(char(0xFE));
        for (char ch : lines) out.put(ch).put('\0');
    }
    bool dirty() { return pocket(*form_).dirty(); }
    void update() { menus(*form_).update(*form_); }

    std::unique_ptr<skin::Form> form_;
    std::unique_ptr<skin::ControlMenuMain> main_;
};

TEST_F(SoftKeyItems, TheItemDescribesTheControl) {
    ControlSoftKeyItem item(*form_, u"Record", u"&Record", 7, skin::kind_smartphone_ok);
    item.set_checked(true);
    item.set_separator_after(true);
    item.set_image_index(3);
    skin::MenuItem m = item.menu_item();
    EXPECT_EQ(form_testing::narrow(m.id), "Record");
    EXPECT_EQ(form_testing::narrow(m.caption), "&Record");
    EXPECT_TRUE(m.enabled && m.checked && m.separator_after);
    EXPECT_EQ(m.wince_bug_resource_id, 3);
    EXPECT_EQ(m.owner, &item);
    EXPECT_EQ(item.priority(), 7);
    EXPECT_EQ(item.z_order(), 7);
    EXPECT_FALSE(item.wants_focus());
    EXPECT_FALSE(item.is_submenu());
    item.set_enabled(false);
    EXPECT_FALSE(item.menu_item().enabled);
    ControlSoftKeyMenu menu(*form_, u"More", u"", 8, u"");
    EXPECT_TRUE(menu.is_submenu());
    EXPECT_EQ(form_testing::narrow(menu.menu_item().caption), "") << "an empty default text stays empty";
}

TEST_F(SoftKeyItems, TextsComeFromTheLanguageAndFollowASwitch) {
    write_language("one.lng", "Record=Aufnahme\nMore=Mehr\n");
    write_language("two.lng", "Record=Enregistrer\n");
    ASSERT_TRUE(skin().load_language(u"\\Temp\\one.lng"));
    ControlSoftKeyItem item(*form_, u"Record", u"Record", 1, skin::kind_smartphone_ok);
    ControlSoftKeyItem blank(*form_, u"More", u"", 2, skin::kind_smartphone_ok);
    EXPECT_EQ(form_testing::narrow(item.text()), "Aufnahme");
    EXPECT_EQ(form_testing::narrow(blank.text()), "");
    update();
    ASSERT_FALSE(dirty());
    ASSERT_TRUE(skin().load_language(u"\\Temp\\two.lng"));
    EXPECT_EQ(form_testing::narrow(item.text()), "Enregistrer");
    EXPECT_TRUE(dirty()) << "the bar must show the new text";
    ASSERT_TRUE(skin().load_language(u"\\Temp\\one.lng"));
    EXPECT_EQ(form_testing::narrow(blank.text()), "");
}

TEST_F(SoftKeyItems, ChangesMarkTheBarForARebuild) {
    ControlSoftKeyItem item(*form_, u"Record", u"Record", 1, skin::kind_smartphone_ok);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"disabled", [&] { item.set_enabled(false); }}, {"enabled", [&] { item.set_enabled(true); }},
        {"checked", [&] { item.set_checked(true); }},   {"text", [&] { item.set_text(u"Rec"); }},
        {"hidden", [&] { item.set_visible(false); }},   {"shown", [&] { item.set_visible(true); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        update();
        ASSERT_FALSE(dirty());
        change();
        EXPECT_TRUE(dirty());
    }
}

TEST_F(SoftKeyItems, AnItemIsAClientOnlyWhileItIsEffectivelyVisibleAndOnlyOnce) {
    auto item = std::make_unique<ControlSoftKeyItem>(*form_, u"Record", u"Record", 1, skin::kind_smartphone_ok);
    EXPECT_EQ(registrations(*item), 1u);
    item->set_visible(false);
    EXPECT_EQ(registrations(*item), 0u);
    item->set_visible(true);
    item->set_visible(true);
    EXPECT_EQ(registrations(*item), 1u);

    // Made while its container is hidden: it joins when the container shows.
    form_->set_visible(false);
    ControlSoftKeyItem late(*form_, u"Late", u"Late", 2, skin::kind_smartphone_ok);
    EXPECT_EQ(registrations(late), 0u);
    EXPECT_EQ(registrations(*item), 0u) << "the container's hiding takes the others off";
    late.set_visible(false);
    late.set_visible(true);
    EXPECT_EQ(registrations(late), 0u);
    form_->set_visible(true);
    EXPECT_EQ(registrations(late), 1u);
    EXPECT_EQ(registrations(*item), 1u);

    item.reset();
    EXPECT_EQ(form_->soft_keys().clients().size(), 1u) << "a deleted item stays behind";
}

}  // namespace
