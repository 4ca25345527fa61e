// The soft-key manager: the order of its clients and what each soft key is
// built from, over real forms of the test skin; and the menu collection's
// position checks.
#include "skin/soft_key_manager.h"
#include "foundation/log.h"
#include "skin/menu_item.h"
#include "tests/skin/form_fixture.h"
#include "tests/support/device_log.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using form_testing::FormTest;
using form_testing::narrow;
using skin::MenuItem;

// A control that fills the submenus it owns with the children it was given.
class Filler : public skin::Control {
public:
    Filler(skin::Container& container, const std::u16string& name) : Control(container, name, skin::MODE_INTERNAL) {}
    void on_menu_build_broadcast(MenuItem& item) override {
        ++builds;
        for (const std::u16string& id : fills) item.children.push_back(MenuItem(id, id + u" text"));
    }
    std::vector<std::u16string> fills;
    int builds = 0;
};

class FakeClient : public skin::SoftKeyClient {
public:
    FakeClient(std::u16string id, std::u16string kind, int32_t priority, skin::Control* owner, bool submenu = false)
        : item_(id, id + u" text"), kind_(std::move(kind)), priority_(priority), submenu_(submenu) {
        item_.owner = owner;
    }
    MenuItem menu_item() override { return item_; }
    bool is_submenu() override { return submenu_; }
    std::u16string kind() override { return kind_; }
    int32_t priority() override { return priority_; }
    MenuItem item_;

private:
    std::u16string kind_;
    int32_t priority_;
    bool submenu_;
};

// "id/caption/owner[children]" with "|" after an item followed by a
// separator; the owner is the control's name or "-".
std::string describe(const MenuItem& item) {
    std::string text =
        narrow(item.id) + "/" + narrow(item.caption) + "/" + (item.owner ? narrow(item.owner->name()) : "-");
    if (!item.children.empty()) {
        text += "[";
        for (int32_t i = 0; i < item.children.size(); ++i) {
            if (i) text += " ";
            text += describe(item.children[i]);
            if (item.children[i].separator_after) text += "|";
        }
        text += "]";
    }
    return text;
}

class SoftKeys : public FormTest {
protected:
    SoftKeys() : form_(std::make_unique<skin::Form>(nullptr, skin(), u"FormFocus")) {}
    ~SoftKeys() override { form_.reset(); }

    skin::SoftKeyManager& keys() { return form_->soft_keys(); }
    std::vector<std::u16string> order() {
        std::vector<std::u16string> ids;
        for (skin::SoftKeyClient* c : keys().clients()) ids.push_back(c->menu_item().id);
        return ids;
    }

    std::unique_ptr<skin::Form> form_;
};

TEST_F(SoftKeys, ClientsSortByPriorityAndEqualOnesKeepTheirOrder) {
    FakeClient a(u"a", u"", 5, nullptr), b(u"b", u"", 1, nullptr), c(u"c", u"", 5, nullptr), d(u"d", u"", 5, nullptr),
        e(u"e", u"", 0, nullptr);
    for (FakeClient* client : {&a, &b, &c, &d, &e}) keys().register_client(*client);
    EXPECT_EQ(order(), (std::vector<std::u16string>{u"e", u"b", u"a", u"c", u"d"}));

    // A second registration changes nothing; leaving keeps the others' order.
    keys().register_client(a);
    EXPECT_EQ(order(), (std::vector<std::u16string>{u"e", u"b", u"a", u"c", u"d"}));
    keys().unregister_client(c);
    keys().unregister_client(c);
    EXPECT_EQ(order(), (std::vector<std::u16string>{u"e", u"b", u"a", u"d"}));
    for (FakeClient* client : {&a, &b, &d, &e}) keys().unregister_client(*client);
    EXPECT_TRUE(keys().clients().empty());
}

TEST_F(SoftKeys, EqualPrioritiesKeepRegistrationOrderWhateverTheirCount) {
    // A sort that is not stable reorders long runs of equal keys.
    std::vector<std::unique_ptr<FakeClient>> clients;
    std::vector<std::u16string> expected;
    for (int i = 0; i < 40; ++i) {
        const std::u16string id = u"c" + std::u16string(1, char16_t(u'A' + i));
        clients.push_back(std::make_unique<FakeClient>(id, u"", i % 2 ? 7 : 3, nullptr));
    }
    for (int i = 0; i < 40; i += 2) expected.push_back(clients[i]->item_.id);
    for (int i = 1; i < 40; i += 2) expected.push_back(clients[i]->item_.id);
    for (auto& c : clients) keys().register_client(*c);
    EXPECT_EQ(order(), expected);
    for (auto& c : clients) keys().unregister_client(*c);
}

struct KeyCase;
void PrintTo(const KeyCase& c, std::ostream* out);

struct KeyCase {
    const char* name;
    struct Client {
        const char16_t* id;
        const char16_t* kind;
        int32_t priority;
        bool submenu;
        std::vector<std::u16string> fills;
    };
    std::vector<Client> clients;
    const char* left;
    const char* right;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

const char16_t* const ok = skin::kind_smartphone_ok;
const char16_t* const menu = skin::kind_smartphone_menu;
const char16_t* const tab = skin::kind_smartphone_tab;

class SoftKeyContent : public SoftKeys, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SoftKeyContent, BuildsBothKeys) {
    const KeyCase& c = GetParam();
    std::vector<std::unique_ptr<Filler>> owners;
    std::vector<std::unique_ptr<FakeClient>> clients;
    for (const auto& spec : c.clients) {
        owners.push_back(std::make_unique<Filler>(*form_, u"O" + std::u16string(spec.id)));
        owners.back()->fills = spec.fills;
        clients.push_back(
            std::make_unique<FakeClient>(spec.id, spec.kind, spec.priority, owners.back().get(), spec.submenu));
        keys().register_client(*clients.back());
    }
    MenuItem left(u"#FakeId#", u""), right(u"#FakeId#", u"");
    keys().left_key(left);
    keys().right_key(right);
    EXPECT_EQ(describe(left), c.left);
    EXPECT_EQ(describe(right), c.right);
    for (auto& client : clients) keys().unregister_client(*client);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoftKeyContent,
    ::testing::Values(
        KeyCase{"NoClients", {}, "#FakeId#//-", "#FakeId#//-"},
        KeyCase{"OneOkItemRunsDirectly", {{u"Stop", ok, 1, false, {}}}, "Stop/Stop text/OStop", "#FakeId#//-"},
        KeyCase{"TwoOkItemsOpenAnActionMenu",
                {{u"b", ok, 2, false, {}}, {u"a", ok, 1, false, {}}},
                "#FakeId#/Action/-[a/a text/Oa b/b text/Ob]",
                "#FakeId#//-"},
        KeyCase{"AnOkSubmenuSpreadsAndLendsItsCaption",
                {{u"s", ok, 1, true, {u"x", u"y"}}},
                "#FakeId#/s text/-[x/x text/Os y/y text/Os]",
                "#FakeId#//-"},
        KeyCase{"UntokenedClientsAreWholeItems",
                {{u"plain", u"plain", 1, false, {}}, {u"sub", u"sub", 2, true, {u"x"}}},
                "#FakeId#//-",
                "#FakeId#/Menu/-[plain/plain text/Oplain sub/sub text/Osub[x/x text/Osub]]"},
        KeyCase{"AMenuSubmenuSpreadsItsFreshChildren",
                {{u"m", menu, 1, true, {u"x", u"y"}}, {u"n", menu, 2, false, {}}},
                "#FakeId#//-",
                "#FakeId#/m text/-[x/x text/Om y/y text/Om n/n text/On]"},
        KeyCase{"WholeItemsComeBeforeMenuThenTabItems",
                {{u"t", tab, 0, false, {}}, {u"m", menu, 1, false, {}}, {u"w", u"w", 2, false, {}}},
                "#FakeId#//-",
                "#FakeId#/Menu/-[w/w text/Ow m/m text/Om| t/t text/Ot|]"},
        KeyCase{"TabItemsSitBetweenSeparators",
                {{u"m", menu, 0, false, {}}, {u"t", tab, 1, true, {u"x", u"y"}}, {u"u", tab, 2, false, {}}},
                "#FakeId#//-",
                "#FakeId#/t text/-[m/m text/Om| x/x text/Ot y/y text/Ot| u/u text/Ou|]"},
        KeyCase{"OneRightItemRunsDirectly",
                {{u"only", menu, 3, false, {}}, {u"k", ok, 1, false, {}}},
                "k/k text/Ok",
                "only/only text/Oonly"},
        KeyCase{"AnEmptySubmenuAddsNothing",
                {{u"e", menu, 1, true, {}}, {u"f", ok, 2, true, {}}},
                "#FakeId#/f text/-",
                "#FakeId#/e text/-"}),
    [](const ::testing::TestParamInfo<KeyCase>& row) { return std::string(row.param.name); });

TEST_F(SoftKeys, KeyCaptionsComeFromTheLanguage) {
    {
        std::ofstream out(device_.host("Temp/keys.lng"), std::ios::binary);
        out.put(char(0xFF)).put(char(0xFE));
        for (char ch : std::string("menuSoftButtonOk=Do\nmenuSoftButtonMenu=More\n")) out.put(ch).put('\0');
    }
    ASSERT_TRUE(skin().load_language(u"\\Temp\\keys.lng"));
    Filler owner(*form_, u"O");
    FakeClient a(u"a", ok, 1, &owner), b(u"b", ok, 2, &owner), c(u"c", u"c", 1, &owner), d(u"d", u"d", 2, &owner);
    for (FakeClient* client : {&a, &b, &c, &d}) keys().register_client(*client);
    MenuItem left(u"#FakeId#", u""), right(u"#FakeId#", u"");
    keys().left_key(left);
    keys().right_key(right);
    EXPECT_EQ(narrow(left.caption), "Do");
    EXPECT_EQ(narrow(right.caption), "More");
    for (FakeClient* client : {&a, &b, &c, &d}) keys().unregister_client(*client);
}

TEST_F(SoftKeys, BuildSubmenuAsksEveryClientOfTheRootsId) {
    Filler first(*form_, u"First"), second(*form_, u"Second"), other(*form_, u"Other");
    first.fills = {u"x"};
    second.fills = {u"y"};
    other.fills = {u"z"};
    FakeClient a(u"tools", u"tools", 1, &first, true), b(u"tools", u"tools", 2, &second, true),
        c(u"other", u"other", 3, &other, true);
    for (FakeClient* client : {&a, &b, &c}) keys().register_client(*client);
    MenuItem root(u"tools", u"Tools");
    keys().build_submenu(root);
    EXPECT_EQ(describe(root), "tools/Tools/-[x/x text/First y/y text/Second]");
    EXPECT_EQ(other.builds, 0);
    for (FakeClient* client : {&a, &b, &c}) keys().unregister_client(*client);
}

TEST(MenuCollection, AddSeparatorMarksTheLastItemOnly) {
    skin::VBCollection items;
    items.add_separator();  // nothing to mark
    EXPECT_TRUE(items.empty());
    items.push_back(MenuItem(u"a", u"A"));
    items.push_back(MenuItem(u"b", u"B"));
    items.add_separator();
    EXPECT_FALSE(items[0].separator_after);
    EXPECT_TRUE(items[1].separator_after);
    // Items are values: a copy keeps its children apart from the original.
    MenuItem parent(u"p", u"P");
    parent.children = items;
    MenuItem copy = parent;
    copy.children[0].caption = u"changed";
    EXPECT_EQ(narrow(parent.children[0].caption), "A");
}

TEST(MenuCollectionDeathTest, APositionOutsideIsFatal) {
    // Forked, so that the child logs into this test's device.
    testing_support::TempDevice device;
    std::filesystem::create_directories(device.host("Temp"));
    testing_support::DeviceLog log;
    skin::VBCollection items;
    items.push_back(MenuItem(u"a", u"A"));
    const skin::VBCollection& view = items;
    for (int32_t pos : {-1, 1, 2}) {
        SCOPED_TRACE(pos);
        EXPECT_EXIT(items[pos], ::testing::ExitedWithCode(fatal_exit_status), "");
        EXPECT_EXIT(view[pos], ::testing::ExitedWithCode(fatal_exit_status), "");
    }
    const std::string text = testing_support::read_device_log(device.host("Temp/skin_tests.txt"));
    EXPECT_NE(text.find("Gluck: pos is invalid @ VBCollection::operator[]\n"), std::string::npos) << text;
}

}  // namespace
