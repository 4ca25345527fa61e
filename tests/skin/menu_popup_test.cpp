// Popup menus built from item trees: the entries, flags and command tables
// that a tree gives, and what a choice or a dismissal returns.
#include "tests/skin/menu_fixture.h"

namespace {

using menu_testing::entries;
using menu_testing::events;
using menu_testing::MenuTest;
using skin::MenuItem;

class PopupMenus : public MenuTest {
protected:
    PopupMenus() : form_(nullptr, skin(), u"FormFocus"), a_(form_, u"A"), b_(form_, u"B") {}

    // Play (checked, shortcut P), Stop (greyed, separator after),
    // Quality {High, Low (separator after, but last)}, Exit (separator
    // after, but last).
    MenuItem sample() {
        MenuItem root(u"#FakeId#", u"");
        MenuItem play(u"play", u"Play");
        play.checked = true;
        play.shortcut = std::u16string(1, u'P');
        play.owner = &a_;
        MenuItem stop(u"stop", u"Stop");
        stop.enabled = false;
        stop.separator_after = true;
        stop.owner = &b_;
        MenuItem quality(u"quality", u"Quality");
        MenuItem high(u"high", u"High");
        high.owner = &a_;
        MenuItem low(u"low", u"Low");
        low.owner = &b_;
        low.separator_after = true;
        quality.children.push_back(high);
        quality.children.push_back(low);
        MenuItem exit(u"exit", u"Exit");
        exit.separator_after = true;
        root.children.push_back(play);
        root.children.push_back(stop);
        root.children.push_back(quality);
        root.children.push_back(exit);
        return root;
    }

    skin::Form form_;
    form_testing::Probe a_, b_, sentinel_{form_, u"Sentinel", skin::MODE_INTERNAL};
};

TEST_F(PopupMenus, ATreeGivesEntriesFlagsAndTables) {
    const ce::HMENU menu = ce::CreatePopupMenu();
    std::vector<std::u16string> ids{u"earlier"};
    std::vector<skin::Control*> owners{nullptr};
    skin::build_popup_menu(sample().children, menu, ids, owners);
    // Command numbers continue the tables; no separator after a last item.
    EXPECT_EQ(entries(menu), "Play\tP/1/checked Stop/2/grayed - Quality{High/3 Low/4} Exit/5");
    EXPECT_EQ(ids, (std::vector<std::u16string>{u"earlier", u"play", u"stop", u"high", u"low", u"exit"}));
    EXPECT_EQ(owners, (std::vector<skin::Control*>{nullptr, &a_, &b_, &a_, &b_, nullptr}));
    ce::DestroyMenu(menu);
}

struct ChoiceCase {
    const char* name;
    std::vector<unsigned> keys;
    const char* id;
    const char* owner;  // "" for none
};
void PrintTo(const ChoiceCase& c, std::ostream* out) {
    *out << c.name;
}

class PopupChoice : public PopupMenus, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(PopupChoice, ReturnsTheChosenIdAndOwner) {
    const ChoiceCase& c = GetParam();
    for (unsigned vk : c.keys) ce::PostMessage(form_.window(), ce::WM_KEYDOWN, vk, 1);
    skin::Control* owner = &sentinel_;  // must be overwritten
    const std::u16string id = skin::show_context_menu(form_, sample(), {10, 20}, &owner);
    EXPECT_EQ(form_testing::narrow(id), c.id);
    EXPECT_EQ(owner ? form_testing::narrow(owner->name()) : "", c.owner);
    EXPECT_EQ(ce::shell::describe_open_popup(), "") << "closed";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PopupChoice,
    ::testing::Values(
        ChoiceCase{"EnterTakesTheFirst", {ce::VK_RETURN}, "play", "A"},
        ChoiceCase{"SubmenuEntry", {ce::VK_DOWN, ce::VK_DOWN, ce::VK_RIGHT, ce::VK_DOWN, ce::VK_RETURN}, "low", "B"},
        ChoiceCase{"AnEntryWithoutOwner", {ce::VK_UP, ce::VK_RETURN}, "exit", ""},
        ChoiceCase{"DismissedGivesNothing", {ce::VK_ESCAPE}, "", ""},
        ChoiceCase{"AGreyedEntryIsNotChosen", {ce::VK_DOWN, ce::VK_RETURN, ce::VK_ESCAPE}, "", ""}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
