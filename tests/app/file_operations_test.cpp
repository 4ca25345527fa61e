// Renaming, moving and deleting recordings from the file list: what each
// asks and reports, what it does to the files (never replacing one, also
// when names differ only in case), and what is selected afterwards.
#include "app/file_operations.h"
#include "app/form_message.h"
#include "tests/app/control_files_fixture.h"
#include "tests/app/form_dialogs_fixture.h"

#include <sys/stat.h>

namespace {

using namespace filelist_testing;

std::string read_host(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder's file names, sorted.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    if (!fs::exists(folder)) return out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// --- The name rules.

TEST(NewNames, OneSetOfForbiddenCharacters) {
    for (char16_t c : std::u16string(u"\\/:*?\"<>|\x01\x1f\x7f\x9f") + char16_t(0))
        EXPECT_TRUE(is_forbidden_name_char(c)) << int(c);
    for (char16_t c : std::u16string(u"+ -_.,;'()[]{}!#$%&=~^@aZ09äß€"))
        EXPECT_FALSE(is_forbidden_name_char(c)) << int(c);
}

TEST(NewNames, TheExtensionFollowsTheWholeName) {
    EXPECT_EQ(renamed_path(u"\\My Documents\\My Voxtrel\\a.mp3", u"v1.2"), u"\\My Documents\\My Voxtrel\\v1.2.mp3");
    EXPECT_EQ(renamed_path(u"\\Storage Card\\x.WAV", u"y"), u"\\Storage Card\\y.WAV");
    EXPECT_EQ(text_with_name(u"Sorry", u"b.mp3", false), u"Sorry\n\"b.mp3\"");
    EXPECT_EQ(text_with_name(u"Delete", u"b.mp3", true), u"Delete\n\"b.mp3\"?");
}

// --- Rename.

struct RenameCase {
    const char* name;
    std::vector<std::string> files;  // in main memory, the first the newest; the first is renamed
    std::string typed;
    std::vector<std::string> messages;
    std::vector<std::string> after;  // main memory's files afterwards
    std::string selected;            // "" for none
};
void PrintTo(const RenameCase& c, std::ostream* out) {
    *out << c.name;
}

class Rename : public FileListTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(Rename, ChecksTheNameThenRenamesInPlace) {
    const RenameCase& c = GetParam();
    make_files(c.files);
    // Each file holds its own name, so that a replaced one would show.
    for (const std::string& f : c.files) app_testing::write_bytes(device_.host(std::string(main_folder) + "/" + f), f);
    refresh();
    list_->select_only(row_of(c.files.front()));
    list_->start_rename();
    ASSERT_TRUE(list_->is_editing());
    EXPECT_TRUE(list_->rename_editor().own_visible());
    EXPECT_EQ(list_->edit_column(), 2);
    EXPECT_EQ(narrow(list_->rename_editor().get_text()), c.files.front().substr(0, c.files.front().rfind('.')));
    // The whole title is selected, so that typing replaces it.
    EXPECT_EQ(list_->rename_editor().anchor(), 0);
    EXPECT_EQ(list_->rename_editor().caret(), int32_t(list_->rename_editor().get_text().size()));
    list_->rename_editor().set_text(from_utf8(c.typed));
    EXPECT_TRUE(list_->on_keydown(skin::KEY_ENTER));
    EXPECT_FALSE(list_->rename_editor().own_visible());
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(names_in(device_.host(main_folder)), c.after);
    for (const std::string& f : c.files) {
        if (host_exists(std::string(main_folder) + "/" + f) && f != c.files.front()) {
            EXPECT_EQ(read_host(device_.host(std::string(main_folder) + "/" + f)), f) << "untouched";
        }
    }
    EXPECT_EQ(selected_names(), c.selected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.selected});
}

const std::string long_name(225, 'n');
const std::string longest_name(224, 'n');

INSTANTIATE_TEST_SUITE_P(
    Names, Rename,
    ::testing::Values(
        RenameCase{"Renamed", {"a.mp3", "z.mp3"}, "memo", {}, {"memo.mp3", "z.mp3"}, "memo.mp3"},
        RenameCase{"KeepsDotsAndTheExtension", {"a.wav"}, "v1.2", {}, {"v1.2.wav"}, "v1.2.wav"},
        RenameCase{"APhoneNumbersPlus", {"a.mp3"}, "+49 30 1234", {}, {"+49 30 1234.mp3"}, "+49 30 1234.mp3"},
        RenameCase{"OnlyTheCase", {"a.mp3"}, "A", {}, {"A.mp3"}, "A.mp3"},
        RenameCase{"Empty", {"a.mp3"}, "", {"MessageOk|Rename|Empty_name"}, {"a.mp3"}, "a.mp3"},
        RenameCase{"Colon", {"a.mp3"}, "a:b", {"MessageOk|Rename|Bad_name"}, {"a.mp3"}, "a.mp3"},
        RenameCase{"Quote", {"a.mp3"}, "say \"hi\"", {"MessageOk|Rename|Bad_name"}, {"a.mp3"}, "a.mp3"},
        RenameCase{"Bar", {"a.mp3"}, "a|b", {"MessageOk|Rename|Bad_name"}, {"a.mp3"}, "a.mp3"},
        RenameCase{"Slash", {"a.mp3"}, "a/b", {"MessageOk|Rename|Bad_name"}, {"a.mp3"}, "a.mp3"},
        RenameCase{"Backslash", {"a.mp3"}, "..\\b", {"MessageOk|Rename|Bad_name"}, {"a.mp3"}, "a.mp3"},
        RenameCase{"ControlCharacter", {"a.mp3"}, "a\tb", {"MessageOk|Rename|Bad_name"}, {"a.mp3"}, "a.mp3"},
        RenameCase{"TooLong", {"a.mp3"}, long_name, {"MessageOk|Rename|Too_long_name"}, {"a.mp3"}, "a.mp3"},
        RenameCase{"JustShortEnough", {"a.mp3"}, longest_name, {}, {longest_name + ".mp3"}, longest_name + ".mp3"},
        RenameCase{"AnotherFileHasTheName",
                   {"a.mp3", "b.mp3"},
                   "b",
                   {"MessageOk|Rename|Sorry_file_exists\n\"b.mp3\""},
                   {"a.mp3", "b.mp3"},
                   "a.mp3"},
        RenameCase{"AnotherFileHasTheNameInAnotherCase",
                   {"a.mp3", "b.mp3"},
                   "B",
                   {"MessageOk|Rename|Sorry_file_exists\n\"B.mp3\""},
                   {"a.mp3", "b.mp3"},
                   "a.mp3"},
        // The host keeps both a.mp3 and A.mp3: the other one is not replaced.
        RenameCase{"AnotherFileHasTheOwnNameInAnotherCase",
                   {"a.mp3", "A.mp3"},
                   "A",
                   {"MessageOk|Rename|Sorry_file_exists\n\"A.mp3\""},
                   {"A.mp3", "a.mp3"},
                   "a.mp3"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(FileListTest, RenameCancelledOrOfAFileThatWent) {
    make_files({"a.mp3", "b.mp3"});
    refresh();
    list_->select_only(0);
    list_->start_rename();
    // Typing goes to the editor, replacing the selected title, not to the search.
    EXPECT_TRUE(list_->on_text(u"o"));
    EXPECT_EQ(list_->rename_editor().get_text(), u"o");
    EXPECT_EQ(list_->search_text(), u"");
    EXPECT_EQ(list_->row_count(), 2);
    list_->rename_editor().set_text(u"other");
    EXPECT_TRUE(list_->on_keydown(skin::KEY_ESC));
    EXPECT_EQ(names_in(device_.host(main_folder)), (std::vector<std::string>{"a.mp3", "b.mp3"}));
    EXPECT_TRUE(messages.empty());
    // The file goes while its name is edited.
    list_->start_rename();
    list_->rename_editor().set_text(u"other");
    fs::remove(device_.host(std::string(main_folder) + "/a.mp3"));
    list_->on_keydown(skin::KEY_ENTER);
    EXPECT_EQ(messages, (std::vector<std::string>{"MessageOk|Rename|Sorry_cannot_rename\n\"a.mp3\""}));
    EXPECT_EQ(names_in(device_.host(main_folder)), (std::vector<std::string>{"b.mp3"}));
    // Several rows: no rename starts.
    messages.clear();
    make_files({"c.mp3", "d.mp3"});
    refresh();
    list_->select_range(0, 1);
    list_->start_rename();
    EXPECT_FALSE(list_->is_editing());
}

// --- Move.

class Move : public FileListTest {
protected:
    Move() : FileListTest("PocketPC", "Storage Card:64|Tiny:1.5") {}
    void select(const std::vector<std::string>& names) {
        list_->clear();
        for (const std::string& n : names) list_->set_selected(row_of(n), true);
    }
    std::vector<std::string> main_files() { return names_in(device_.host(main_folder)); }
    std::vector<std::string> card_files(const std::string& sub = "") {
        return names_in(device_.host(std::string(card_folder) + sub));
    }
};

TEST_F(Move, FilesAlreadyThereAskNothing) {
    make_files({"a.mp3", "b.mp3", "c.mp3"});
    refresh();
    select({"a.mp3", "b.mp3", "c.mp3"});
    list_->move_selected(0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(main_files(), (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3"}));
    // Locations that do not exist and an empty selection do nothing either.
    list_->move_selected(3);
    list_->move_selected(-1);
    list_->clear();
    list_->move_selected(1);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(card_files().empty());
}

TEST_F(Move, ACallRecordingKeepsItsSubfolder) {
    make_file(std::string(main_folder) + "/Incoming/anna.mp3", 10, "voice");
    refresh();
    select({"anna.mp3"});
    answers = {u"btnYes"};
    list_->move_selected(1);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"MessageYesNo|Change_location|Confirm_change_location\n\"anna.mp3\"?"}));
    EXPECT_EQ(card_files("/Incoming"), (std::vector<std::string>{"anna.mp3"}));
    EXPECT_EQ(read_host(device_.host(std::string(card_folder) + "/Incoming/anna.mp3")), "voice");
    EXPECT_TRUE(names_in(device_.host(std::string(main_folder) + "/Incoming")).empty());
    EXPECT_EQ(list_->selected_path(), device_path(std::string(card_folder) + "/Incoming/anna.mp3"));
    EXPECT_EQ(list_->file_at(*list_->selection().begin()).kind, kind_incoming_call);
}

TEST_F(Move, NoAnswerMovesNothing) {
    make_files({"a.mp3", "b.mp3"});
    refresh();
    select({"a.mp3", "b.mp3"});
    answers = {u"btnNo"};
    list_->move_selected(1);
    EXPECT_EQ(messages, (std::vector<std::string>{"MessageYesNo|Change_locations|Confirm_change_locations?"}));
    EXPECT_EQ(main_files(), (std::vector<std::string>{"a.mp3", "b.mp3"}));
    // A form closed without an answer is no either.
    messages.clear();
    answers = {u""};
    list_->move_selected(1);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(card_files().empty());
}

TEST_F(Move, AFileAtTheDestinationStaysAndIsNamed) {
    struct Case {
        const char* name;
        std::string on_card;  // already at the destination
        std::vector<std::string> report;
    } cases[] = {
        {"same name", "b.mp3", {"MessageOk|Change_locations|Sorry_cannot_move\n\"b.mp3\""}},
        {"name in another case", "B.MP3", {"MessageOk|Change_locations|Sorry_cannot_move\n\"b.mp3\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(device_.host(main_folder));
        fs::remove_all(device_.host(card_folder));
        make_file(std::string(main_folder) + "/a.mp3", 10, "a");
        make_file(std::string(main_folder) + "/b.mp3", 20, "b");
        make_file(std::string(card_folder) + "/" + c.on_card, 30, "card");
        refresh();
        select({"a.mp3", "b.mp3"});
        messages.clear();
        answers = {u"btnYes"};
        list_->move_selected(1);
        std::vector<std::string> expected{"MessageYesNo|Change_locations|Confirm_change_locations?"};
        expected.insert(expected.end(), c.report.begin(), c.report.end());
        EXPECT_EQ(messages, expected);
        EXPECT_EQ(main_files(), (std::vector<std::string>{"b.mp3"}));
        EXPECT_EQ(read_host(device_.host(std::string(main_folder) + "/b.mp3")), "b");
        EXPECT_EQ(read_host(device_.host(std::string(card_folder) + "/" + c.on_card)), "card") << "not replaced";
        EXPECT_EQ(read_host(device_.host(std::string(card_folder) + "/a.mp3")), "a");
        EXPECT_EQ(list_->selected_path(), device_path(std::string(main_folder) + "/b.mp3")) << "only the failed one";
        EXPECT_EQ(list_->selection().size(), 1u);
    }
}

TEST_F(Move, SeveralFailuresAndAFullCard) {
    make_file(std::string(main_folder) + "/a.mp3", 10);
    make_file(std::string(main_folder) + "/b.mp3", 20);
    make_file(std::string(main_folder) + "/big.wav", 30, std::string(1600000, 'x'));
    make_file(std::string(card_folder) + "/a.mp3", 40);
    make_file(std::string(card_folder) + "/b.mp3", 50);
    fs::create_directories(device_.host("Tiny"));
    refresh();
    // The main memory ones; the card holds both names already.
    select({"a.mp3", "b.mp3"});
    ASSERT_EQ(selected(), (std::vector<int32_t>{0, 1}));
    answers = {u"btnYes"};
    list_->move_selected(1);
    EXPECT_EQ(messages, (std::vector<std::string>{"MessageYesNo|Change_locations|Confirm_change_locations?",
                                                  "MessageOk|Change_locations|Sorry_cannot_move_files"}));
    EXPECT_EQ(selected(), (std::vector<int32_t>{0, 1}));
    // A file larger than the card's free room.
    messages.clear();
    select({"big.wav"});
    answers = {u"btnYes"};
    list_->move_selected(2);
    EXPECT_EQ(messages, (std::vector<std::string>{"MessageYesNo|Change_location|Confirm_change_location\n\"big.wav\"?",
                                                  "MessageOk|Change_location|Sorry_no_memory"}));
    EXPECT_TRUE(host_exists(std::string(main_folder) + "/big.wav"));
    EXPECT_EQ(selected_names(), (std::vector<std::string>{"big.wav"}));
}

// --- Delete.

struct DeleteCase {
    const char* name;
    int files;
    std::vector<int32_t> rows;
    std::u16string answer;
    std::vector<std::string> messages;
    int left;
    std::vector<int32_t> selected;
};
void PrintTo(const DeleteCase& c, std::ostream* out) {
    *out << c.name;
}

class Delete : public FileListTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(Delete, AsksThenDeletesAndSelectsTheRowThere) {
    const DeleteCase& c = GetParam();
    std::vector<std::string> names;
    for (int i = 0; i < c.files; ++i) names.push_back("f" + std::to_string(i) + ".mp3");
    make_files(names);
    refresh();
    for (int32_t r : c.rows) list_->set_selected(r, true);
    answers = {c.answer};
    list_->delete_selected();
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(list_->row_count(), c.left);
    EXPECT_EQ(int(names_in(device_.host(main_folder)).size()), c.left);
    EXPECT_EQ(selected(), c.selected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Delete,
    ::testing::Values(
        DeleteCase{"One", 3, {1}, u"btnYes", {"MessageYesNo|Delete_file|Confirm_deleting\n\"f1.mp3\"?"}, 2, {1}},
        DeleteCase{
            "TheLastTwo", 4, {2, 3}, u"btnYes", {"MessageYesNo|Delete_files|Confirm_deleting_selected?"}, 2, {1}},
        DeleteCase{"All", 2, {0, 1}, u"btnYes", {"MessageYesNo|Delete_files|Confirm_deleting_selected?"}, 0, {}},
        DeleteCase{
            "NotConfirmed", 2, {0}, u"btnNo", {"MessageYesNo|Delete_file|Confirm_deleting\n\"f0.mp3\"?"}, 2, {0}},
        DeleteCase{"NothingSelected", 2, {}, u"btnYes", {}, 2, {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(FileListTest, AFileThatCannotBeDeletedStaysListed) {
    make_files({"a.mp3", "b.mp3"});
    const fs::path locked = device_.host(std::string(main_folder) + "/a.mp3");
    ::chmod(locked.c_str(), 0444);
    refresh();
    list_->select_range(0, 1);
    answers = {u"btnYes"};
    list_->delete_selected();
    EXPECT_EQ(messages, (std::vector<std::string>{"MessageYesNo|Delete_files|Confirm_deleting_selected?",
                                                  "MessageOk|Delete_files|Delete_failed"}));
    EXPECT_EQ(row_names(), (std::vector<std::string>{"a.mp3"}));
    EXPECT_EQ(selected(), (std::vector<int32_t>{0}));
    ::chmod(locked.c_str(), 0644);
}

// The dialogs skin's own message forms, answered by a tap on their buttons.
TEST_F(FileListTest, TheMessageFormsAskAndTell) {
    ce::set_clock(nullptr);  // the forms' buttons answer on the real clock
    make_files({"a.mp3", "b.mp3"});
    ::chmod(device_.host(std::string(main_folder) + "/b.mp3").c_str(), 0444);
    refresh();
    std::vector<std::string> shown;
    list_->run_message = [&](skin::Form& parent, skin::Properties& dialogs, const std::u16string& form_name,
                             const std::u16string& caption, const std::u16string& text) {
        FormMessage form(&parent, dialogs, caption, text, form_name);
        auto* label = dialogs_testing::child_named<skin::ControlLabel>(form, u"frmText");
        shown.push_back(narrow(form_name) + "|" + (label ? narrow(label->text()) : "?"));
        // btnYes, or the only button of MessageOk.
        dialogs_testing::post_inputs(form.window(), {dialogs_testing::tap(form_name == u"MessageOk" ? 100 : 50, 100),
                                                     dialogs_testing::close_window()});
        return show_message(form);
    };
    list_->select_range(0, 1);
    list_->delete_selected();
    EXPECT_EQ(shown, (std::vector<std::string>{"MessageYesNo|Confirm_deleting_selected?", "MessageOk|Delete_failed"}));
    EXPECT_EQ(row_names(), (std::vector<std::string>{"b.mp3"}));
    ::chmod(device_.host(std::string(main_folder) + "/b.mp3").c_str(), 0644);
}

}  // namespace
