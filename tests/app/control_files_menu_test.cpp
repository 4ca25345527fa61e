// The file list's context menu and its drawing: the entries for one and
// for several recordings, the Resume and Location submenus, where taps and
// the action key open it and what the choice does, and the icons and the
// marked search match a row paints.
#include "skin/menu_item.h"
#include "tests/app/control_files_fixture.h"
#include "tests/skin/drawing_support.h"
#include "tests/support/device_log.h"

#include "platform/display/virtual_keys.h"
#include "platform/shell/chrome.h"
#include "platform/window/message_queue.h"

namespace {

using namespace filelist_testing;
using ce::RGB;

// "id" or "id*" (checked), "-" after an entry with a separator, submenus in
// braces; captions after '=' where they differ from the id.
std::string describe(const skin::VBCollection& items) {
    std::string out;
    for (const skin::MenuItem& item : items) {
        if (!out.empty()) out += " ";
        out += narrow(item.id);
        if (item.caption != item.id) out += "=" + narrow(item.caption);
        if (item.checked) out += "*";
        if (!item.children.empty()) out += "{" + describe(item.children) + "}";
        if (item.separator_after) out += " -";
    }
    return out;
}

class ContextMenu : public FileListTest {
protected:
    void SetUp() override {
        make_file(std::string(main_folder) + "/a.mp3", 10);
        make_file(std::string(main_folder) + "/Incoming/b.mp3", 20);
        make_file(std::string(card_folder) + "/c.mp3", 30);
        make_file(std::string(card_folder) + "/d.mp3", 40);
        refresh();
        ASSERT_EQ(row_names(), (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3", "d.mp3"}));
    }
    std::string menu_for(const std::vector<int32_t>& rows) {
        list_->clear();
        for (int32_t r : rows) list_->set_selected(r, true);
        skin::MenuItem root(u"", u"");
        list_->build_context_menu(root, list_->selection());
        return describe(root.children);
    }
    // Posts the keys for the menu that the call opens.
    void post_keys(const std::vector<unsigned>& keys) {
        for (unsigned vk : keys) ce::PostMessage(form_->window(), ce::WM_KEYDOWN, vk, 1);
    }
    std::string log_text() { return testing_support::read_device_log(device_.host("Temp/app_tests.txt")); }
};

const char single[] =
    "Play=Menu_Play Append=Menu_Append - Rename=Menu_Rename Send=Menu_Send "
    "Properties=Menu_Properties ";

TEST_F(ContextMenu, EntriesForOneAndForSeveralRecordings) {
    struct Case {
        std::vector<int32_t> rows;
        std::string expected;
    } cases[] = {
        {{0},
         std::string(single) + "Location=Menu_Location{Location_0=Menu_MainMemory* Location_1=Storage Card} "
                               "Delete=Menu_Delete"},
        // A call recording lies in main memory too.
        {{0, 1}, "Location=Menu_Location{Location_0=Menu_MainMemory* Location_1=Storage Card} Delete=Menu_Delete"},
        {{2, 3}, "Location=Menu_Location{Location_0=Menu_MainMemory Location_1=Storage Card*} Delete=Menu_Delete"},
        // In different places, no location is checked.
        {{1, 2}, "Location=Menu_Location{Location_0=Menu_MainMemory Location_1=Storage Card} Delete=Menu_Delete"},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(menu_for(c.rows), c.expected) << ::testing::PrintToString(c.rows);
}

TEST_F(ContextMenu, ResumeIsOfferedForTheFileStoppedEarly) {
    document_->resume_path = list_->file_at(2).full_path;
    EXPECT_EQ(menu_for({2}), std::string(single) +
                                 "Resume{ResumePlay=Menu_Play ResumeRecord=Record} "
                                 "Location=Menu_Location{Location_0=Menu_MainMemory Location_1=Storage Card*} "
                                 "Delete=Menu_Delete");
    EXPECT_EQ(menu_for({3}).find("Resume"), std::string::npos);
    EXPECT_EQ(menu_for({2, 3}).find("Resume"), std::string::npos) << "only for one recording";
}

TEST_F(ContextMenu, ChosenEntriesGoToTheFormAsCommands) {
    testing_support::DeviceLog log;
    struct Case {
        const char* name;
        std::vector<int32_t> rows;
        std::vector<unsigned> keys;
        skin::Point point;  // (0, 0): the action key
        std::vector<std::string> commands;
        bool opened;
    } cases[] = {
        {"action key, first entry", {1}, {ce::VK_RETURN}, {0, 0}, {"Play"}, true},
        {"action key, last entry", {1}, {ce::VK_UP, ce::VK_RETURN}, {0, 0}, {"Delete"}, true},
        {"tap on the selected row", {1}, {ce::VK_DOWN, ce::VK_RETURN}, {100, 30}, {"Append"}, true},
        {"dismissed", {1}, {ce::VK_ESCAPE}, {0, 0}, {}, true},
        {"tap below the selected rows", {1}, {}, {100, 65}, {}, false},
        {"tap above the selected rows", {1, 2}, {}, {100, 15}, {}, false},
        {"tap in the second selected row", {1, 2}, {ce::VK_RIGHT, ce::VK_RETURN}, {100, 55}, {"Location_0"}, true},
        {"nothing selected", {}, {}, {0, 0}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list_->clear();
        for (int32_t r : c.rows) list_->set_selected(r, true);
        form_->commands.clear();
        const std::size_t before = log_text().size();
        post_keys(c.keys);
        list_->process_item_click(c.point);
        EXPECT_EQ(form_->commands, c.commands);
        const bool opened = log_text().find("ControlFiles::process_item_click3", before) != std::string::npos;
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(ce::shell::describe_open_popup(), "");
    }
}

TEST_F(ContextMenu, AGoneFileRefreshesTheListInstead) {
    list_->select_only(2);
    fs::remove(device_.host(std::string(card_folder) + "/c.mp3"));
    list_->process_item_click({0, 0});
    EXPECT_EQ(form_->commands, (std::vector<std::string>{"RefreshList"}));
}

TEST_F(ContextMenu, OnlyATapOnTheOneSelectedRowOpensIt) {
    list_->select_range(0, 1);
    list_->on_item_click_broadcast(*list_, {2, 0, {}, {100, 10}, false});
    EXPECT_TRUE(form_->commands.empty()) << "a tap in a multiple selection opens nothing";
    post_keys({ce::VK_RIGHT, ce::VK_RETURN});
    list_->on_item_alternative_click_broadcast(*list_, {2, 0, {}, {100, 10}, false});
    EXPECT_EQ(form_->commands, (std::vector<std::string>{"Location_0"})) << "a tap and hold does";
    list_->select_only(3);
    post_keys({ce::VK_RETURN});
    list_->on_item_click_broadcast(*list_, {2, 3, {}, {100, 70}, false});
    EXPECT_EQ(form_->commands, (std::vector<std::string>{"Location_0", "Play"}));
}

// --- Drawing.

class Drawing : public ContextMenu {};

TEST_F(Drawing, IconsShowTheLocationCentredInTheirColumn) {
    make_file(std::string(main_folder) + "/Outgoing/e.mp3", 50);
    refresh();
    struct Case {
        int row;
        ce::COLORREF colour;
    } cases[] = {{0, RGB(255, 0, 0)}, {1, RGB(0, 0, 255)}, {2, RGB(0, 255, 0)}, {4, RGB(255, 0, 255)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        skin_testing::Offscreen screen(16, 20, RGB(1, 2, 3));
        list_->draw_cell(0, c.row, screen.canvas(), {0, 0}, {16, 20}, false, false);
        // An 8 x 8 icon at (4, 6).
        EXPECT_EQ(screen.pixel(4, 6), c.colour);
        EXPECT_EQ(screen.pixel(11, 13), c.colour);
        EXPECT_EQ(screen.pixel(3, 6), RGB(1, 2, 3));
        EXPECT_EQ(screen.pixel(12, 14), RGB(1, 2, 3));
    }
    skin_testing::Offscreen empty(16, 20, RGB(1, 2, 3));
    list_->draw_cell(0, 99, empty.canvas(), {0, 0}, {16, 20}, false, false);
    EXPECT_EQ(empty.pixel(8, 10), RGB(1, 2, 3)) << "a row without a recording shows no icon";
}

TEST_F(Drawing, TheSearchMatchIsMarkedInTheName) {
    make_file(std::string(main_folder) + "/x 14_03_07.mp3", 5);
    refresh();
    list_->on_text(u"mp3");
    const int32_t row = row_of("x 14_03_07.mp3");
    ASSERT_GE(row, 0);
    skin_testing::Offscreen screen(220, 20, RGB(255, 255, 255));
    list_->draw_cell(2, row, screen.canvas(), {0, 0}, {220, 20}, false, false);
    // Monospaced: the last three of fourteen characters are marked.
    const int w = list_->look_for(false, false).font.text_extent(u"x").x;
    ASSERT_GT(w, 0);
    EXPECT_EQ(screen.pixel(11 * w + 1, 1), RGB(255, 255, 0)) << "the band starts at the match";
    EXPECT_EQ(screen.pixel(14 * w - 1, 1), RGB(255, 255, 0));
    EXPECT_EQ(screen.pixel(11 * w - 1, 1), RGB(255, 255, 255)) << "the head has no band";
    EXPECT_EQ(screen.pixel(14 * w + 1, 1), RGB(255, 255, 255)) << "nor the space after the name";
    bool marked_text = false;
    for (int x = 11 * w; x < 14 * w; ++x)
        for (int y = 0; y < 20; ++y) marked_text |= screen.pixel(x, y) == RGB(200, 0, 0);
    EXPECT_TRUE(marked_text) << "the match is written in the highlight colour";
    // Without a search nothing is marked.
    document_->notify(DocumentEvent::FILES_CHANGED);
    skin_testing::Offscreen plain(220, 20, RGB(255, 255, 255));
    list_->draw_cell(2, row_of("x 14_03_07.mp3"), plain.canvas(), {0, 0}, {220, 20}, false, false);
    EXPECT_EQ(plain.pixel(11 * w + 1, 1), RGB(255, 255, 255));
}

}  // namespace
