// The hardware-button form on both platforms: which button shows checked
// when it opens, what "Ok" and "Cancel" leave in the buttons' places, and
// the keys and taps that tick rows.
#include "app/form_buttons.h"
#include "foundation/path.h"
#include "foundation/registry.h"
#include "platform/device/special_folders.h"
#include "platform/display/virtual_keys.h"
#include "tests/app/form_dialogs_fixture.h"
#include "tests/skin/drawing_support.h"
#include "tests/support/run_tool.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace dialogs_testing;

std::u16string app() {
    return get_expanded_path(u"%app_path%");
}
// What an older install of the program left on a button: the program's
// own folder, but not the quick-record command.
std::u16string older_program_command() {
    return u"\"" + app() + u"\\Voxtrel.exe\"";
}
const std::u16string foreign_command = u"\\Program Files\\Calendar\\calendar.exe";
const std::u16string first_command = u"\\Program Files\\Camera\\camera.exe";

// What the user does before the form closes with a command.
struct Action {
    const char* name;
    std::vector<int32_t> ticks;
    const char16_t* command;
    // The buttons' commands afterwards: 'r' the quick-record command, 'f'
    // the first button's own, 'o' the older command, 'x' the other program's.
    const char* expected;
};

void PrintTo(const Action& action, std::ostream* out) {
    *out << action.name;
}

class ButtonsForm : public DialogsTest {
protected:
    // doubled: a 480 x 640 screen at 192 dpi, where the skin counts twice.
    explicit ButtonsForm(const char* platform, bool doubled = false)
        : DialogsTest(doubled ? form_testing::headless_profile(platform, 480, 640, 192)
                              : form_testing::headless_profile(platform)),
          platform_(platform) {
        ce::create_device_folders();
        namespace fs = std::filesystem;
        const auto dir = device_.host("Temp");
        fs::copy_file(dialogs_data("buttons.skinsrc"), dir / "buttons.skinsrc", fs::copy_options::overwrite_existing);
        const std::vector<form_testing::SolidPicture> pictures = {
            {"parts", "gray50"}, {"checked", "red"}, {"unchecked", "blue"}};
        form_testing::make_solid_pictures(dir, pictures, 10);
        form_testing::compile_into(device_, (dir / "buttons.skinsrc").string(), "buttons");
        skin_ = std::make_unique<skin::Properties>(u"\\Temp\\buttons.skin", skin::get_screen_size(), skin::Point{0, 0});
        // Three buttons: the first carries the quick-record command over a
        // command of its own, the second an older command of the program,
        // the third another program's.
        set_command(0, first_command);
        set_command(1, older_program_command());
        set_command(2, foreign_command);
        auto keys = list_hardware_keys();
        keys[0].load();
        EXPECT_TRUE(keys[0].assign(quick_record_command()));
    }
    ~ButtonsForm() override {
        pump();
        skin_.reset();
    }

    bool smartphone() const { return platform_ == "Smartphone"; }

    // The three buttons of the device, in the order the form lists them.
    static constexpr const char16_t* pocket_keys[] = {u"40C1", u"40C2", u"40C3"};
    static constexpr const char* shortcut_files[] = {"Long_HOME", "Long_CAMERA", "Long_VolUp"};

    void set_command(int index, const std::u16string& command) {
        if (smartphone()) {
            std::ofstream(device_.host(std::string("Windows/") + shortcut_files[index] + ".lnk"), std::ios::binary)
                << std::to_string(command.size()) << "#" << narrow(command);
            return;
        }
        const std::u16string key = hardware_keys_root + u"\\" + pocket_keys[index];
        ASSERT_TRUE(write_registry_string(key, u"Name", u"Button " + std::u16string(1, char16_t(u'1' + index))));
        ASSERT_TRUE(write_registry_string(key, u"", command));
    }
    std::vector<std::string> commands() {
        std::vector<std::string> out;
        for (HardwareKey& key : list_hardware_keys()) {
            key.load();
            out.push_back(narrow(key.command()));
        }
        return out;
    }

    std::string platform_;
    std::unique_ptr<skin::Properties> skin_;
};

class FormButtonsTest : public ButtonsForm, public ::testing::WithParamInterface<const char*> {
protected:
    FormButtonsTest() : ButtonsForm(GetParam()) {}
};

class FormButtonsActions : public ButtonsForm, public ::testing::WithParamInterface<std::tuple<const char*, Action>> {
protected:
    FormButtonsActions() : ButtonsForm(std::get<0>(GetParam())) {}
};

std::vector<bool> marks(FormButtons& form) {
    std::vector<bool> out;
    for (int32_t row = 0; row < form.list().row_count(); ++row) out.push_back(form.list().is_checked(row));
    return out;
}

TEST_P(FormButtonsTest, OnlyTheButtonWithThisInstallationsQuickRecordCommandShowsChecked) {
    // The form gets the list as the device gives it: on a Smartphone the
    // buttons are not read yet.
    FormButtons form(nullptr, *skin_, list_hardware_keys(), quick_record_command());
    ASSERT_EQ(form.list().row_count(), 3);
    EXPECT_EQ(marks(form), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(narrow(form.keys()[0].command()), narrow(quick_record_command()));
    // Closing without a change writes nothing, and keeps the older command.
    form.on_menu_item_click_broadcast(u"Ok");
    EXPECT_EQ(commands(), (std::vector<std::string>{narrow(quick_record_command()), narrow(older_program_command()),
                                                    narrow(foreign_command)}));
}

TEST_P(FormButtonsActions, OkAssignsTheCheckedButtonAndGivesBackTheOthers) {
    const Action& action = std::get<1>(GetParam());
    FormButtons form(nullptr, *skin_, list_hardware_keys(), quick_record_command());
    for (int32_t row : action.ticks) form.list().toggle_item(row);
    form.on_menu_item_click_broadcast(action.command);
    std::vector<std::string> expected;
    for (const char* c = action.expected; *c; ++c)
        expected.push_back(narrow(*c == 'r'   ? quick_record_command()
                                  : *c == 'f' ? first_command
                                  : *c == 'o' ? older_program_command()
                                              : foreign_command));
    EXPECT_EQ(commands(), expected);
}

const Action actions[] = {
    {"nothing_ticked", {}, u"Ok", "rox"},
    {"the_checked_button_unticked", {0}, u"Ok", "fox"},
    {"another_button_ticked", {2}, u"Ok", "for"},
    {"the_button_with_the_older_command_ticked", {1}, u"Ok", "frx"},
    {"two_ticked_in_turn_the_last_one_wins", {2, 1}, u"Ok", "frx"},
    {"ticked_twice_none_checked", {2, 2}, u"Ok", "fox"},
    {"rows_outside_the_list", {3, -1}, u"Ok", "rox"},
    {"cancelled", {2}, u"Cancel", "rox"},
    {"an_unknown_command", {2}, u"Refresh", "rox"},
};

INSTANTIATE_TEST_SUITE_P(Platforms, FormButtonsActions,
                         ::testing::Combine(::testing::Values("PocketPC", "Smartphone"), ::testing::ValuesIn(actions)),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param)) + "_" + std::get<1>(row.param).name;
                         });

TEST_P(FormButtonsTest, TheSkinsOkButtonAppliesTheMarksAndCloses) {
    FormButtons form(nullptr, *skin_, list_hardware_keys(), quick_record_command());
    form.list().toggle_item(2);
    send_inputs(form.window(), {tap(180, 240)});
    EXPECT_FALSE(ce::IsWindowVisible(form.window()));
    EXPECT_EQ(commands(), (std::vector<std::string>{narrow(first_command), narrow(older_program_command()),
                                                    narrow(quick_record_command())}));
}

TEST_P(FormButtonsTest, TheIconColumnIsOnlyOnAPocketPc) {
    FormButtons form(nullptr, *skin_, list_hardware_keys(), quick_record_command());
    ControlCheckList& list = form.list();
    // IconWidth 10, IconIndent 4.
    EXPECT_EQ(list.column_width(0), 18);
    EXPECT_EQ(list.column_width(1), smartphone() ? 0 : 14);
    EXPECT_EQ(list.column_width(2), -1);
}

class FormButtonsDoubled : public ButtonsForm {
protected:
    FormButtonsDoubled() : ButtonsForm("PocketPC", true) {}
};

// The skin's widths count at the skin's scale, as the pictures do: at 1x
// they would cut the doubled check mark in half.
TEST_F(FormButtonsDoubled, TheIconColumnsGrowWithTheScreen) {
    FormButtons form(nullptr, *skin_, list_hardware_keys(), quick_record_command());
    ControlCheckList& list = form.list();
    EXPECT_EQ(list.column_width(0), 36);
    EXPECT_EQ(list.column_width(1), 28);
}

TEST_P(FormButtonsTest, TheMarkIsSetInByTheIndentInThePicturesOwnSize) {
    FormButtons form(nullptr, *skin_, list_hardware_keys(), quick_record_command());
    ControlCheckList& list = form.list();
    const ce::COLORREF red = ce::RGB(255, 0, 0), blue = ce::RGB(0, 0, 255), white = ce::RGB(255, 255, 255);
    for (int32_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        skin_testing::Offscreen screen(60, 40, white);
        const skin::Point at{5, 3};
        list.draw_cell(0, row, screen.canvas(), at, {18, 30}, false, false);
        const ce::COLORREF mark = list.is_checked(row) ? red : blue;
        // IconIndent 4, the 10 x 10 picture.
        EXPECT_EQ(screen.pixel(at.x + 4, at.y + 4), mark);
        EXPECT_EQ(screen.pixel(at.x + 13, at.y + 13), mark);
        EXPECT_EQ(screen.pixel(at.x + 3, at.y + 4), white);
        EXPECT_EQ(screen.pixel(at.x + 4, at.y + 3), white);
        EXPECT_EQ(screen.pixel(at.x + 14, at.y + 13), white);
        EXPECT_EQ(screen.pixel(at.x + 13, at.y + 14), white);
    }
}

TEST_P(FormButtonsTest, KeysAndTapsTickRows) {
    FormButtons form(nullptr, *skin_, list_hardware_keys(), quick_record_command());
    form.set_active(true);
    form_testing::Probe other(form, u"Other");
    other.take_focus();
    ASSERT_TRUE(other.has_focus());
    // Down first brings the focus to the list, which then moves its row.
    send_inputs(form.window(), {key(ce::VK_DOWN)});
    EXPECT_TRUE(form.list().has_focus());
    const int32_t row = form.list().current();
    ASSERT_GE(row, 0);
    std::vector<bool> expected(3, false);
    expected[size_t(row)] = !form.list().is_checked(row);
    // Enter ticks the current row.
    send_inputs(form.window(), {key(ce::VK_RETURN)});
    EXPECT_EQ(marks(form), expected);
    // Up from another control as well (from a row that has one above it:
    // on the top row Up leaves the list again).
    form.list().set_current(2);
    other.take_focus();
    send_inputs(form.window(), {key(ce::VK_UP)});
    EXPECT_TRUE(form.list().has_focus());
    EXPECT_EQ(form.list().current(), 1);
    // A tap on the third row (rows of 30 pixels) ticks it alone.
    send_inputs(form.window(), {tap(120, 75)});
    EXPECT_EQ(marks(form), (std::vector<bool>{false, false, true}));
}

INSTANTIATE_TEST_SUITE_P(Platforms, FormButtonsTest, ::testing::Values("PocketPC", "Smartphone"),
                         [](const auto& row) { return std::string(row.param); });

}  // namespace
