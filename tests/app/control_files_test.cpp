// The file list's rows and selection over the document's recordings: the
// order, the records the rows give, the selection kept by path across every
// rebuild, the view kept near a recording that went, and the events that
// select a row.
#include "tests/app/control_files_fixture.h"

#include "foundation/text.h"

namespace {

using namespace filelist_testing;

class FileList : public FileListTest {};

TEST_F(FileList, RowsFollowTheDocumentNewestFirst) {
    make_files({"c.mp3", "b.wav", "a.ogg"});
    make_file(std::string(card_folder) + "/d.mpc", 50);
    make_file(std::string(main_folder) + "/notes.txt", 10);
    refresh();
    EXPECT_EQ(row_names(), (std::vector<std::string>{"d.mpc", "c.mp3", "b.wav", "a.ogg"}));
    EXPECT_EQ(list_->file_at(0).kind, kind_storage_card);
    EXPECT_EQ(list_->file_at(1).kind, kind_main_memory);
    // Rows outside the list give the shared empty record.
    EXPECT_EQ(&list_->file_at(-1), &empty_file_record());
    EXPECT_EQ(&list_->file_at(4), &empty_file_record());
    EXPECT_EQ(list_->selected_path(), u"");
    list_->select_only(2);
    EXPECT_EQ(list_->selected_path(), device_path(std::string(main_folder) + "/b.wav"));
}

}  // namespace

namespace {

// One step of typing into the list: text, or a key when text is empty.
struct SearchStep {
    const char* text;
    skin::KeyCode key;
    bool handled;
    const char* search;
    std::vector<std::string> rows;
};

struct SearchCase {
    const char* name;
    const char* platform;
    std::vector<SearchStep> steps;
};
void PrintTo(const SearchCase& c, std::ostream* out) {
    *out << c.name;
}

const std::vector<std::string> search_files = {"anna 14_03_07.mp3", "bob 2009.mp3", "record one.wav", "recall.mp3"};

class Search : public FileListTest, public ::testing::WithParamInterface<SearchCase> {
protected:
    Search() : FileListTest(GetParam().platform) {}
};

TEST_P(Search, NarrowsWordByWordAndWidensOnBackspace) {
    make_files(search_files);
    refresh();
    int step = 0;
    for (const SearchStep& s : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(step++));
        const bool handled = *s.text ? list_->on_text(widen(s.text)) : list_->on_keydown(s.key);
        EXPECT_EQ(handled, s.handled);
        EXPECT_EQ(narrow(list_->search_text()), s.search);
        EXPECT_EQ(row_names(), s.rows);
    }
}

const std::vector<std::string> everything = search_files;
const std::vector<std::string> recs = {"record one.wav", "recall.mp3"};

INSTANTIATE_TEST_SUITE_P(
    Typing, Search,
    ::testing::Values(SearchCase{"LettersNarrow",
                                 "PocketPC",
                                 {{"R", {}, true, "r", recs},
                                  {"e", {}, true, "re", recs},
                                  {"co", {}, true, "reco", {"record one.wav"}},
                                  // A letter no word starts with is dropped, the rows stay.
                                  {"x", {}, true, "reco", {"record one.wav"}},
                                  {"", skin::KEY_BACKSPACE, true, "rec", recs},
                                  {"", skin::KEY_BACKSPACE, true, "re", recs},
                                  {"", skin::KEY_BACKSPACE, true, "r", recs},
                                  {"", skin::KEY_BACKSPACE, true, "", everything},
                                  // Without a search the key goes on to the form.
                                  {"", skin::KEY_BACKSPACE, false, "", everything}}},
                      SearchCase{
                          "WordsAfterBlanksDigitsAndDots",
                          "PocketPC",
                          {{"o", {}, true, "o", {"record one.wav"}},
                           {"", skin::KEY_BACKSPACE, true, "", everything},
                           {"mp3", {}, true, "mp3", {"anna 14_03_07.mp3", "bob 2009.mp3", "recall.mp3"}},
                           {"", skin::KEY_BACKSPACE, true, "mp", {"anna 14_03_07.mp3", "bob 2009.mp3", "recall.mp3"}}}},
                      SearchCase{"ADigitIsADigitOnAPocketPC", "PocketPC", {{"2", {}, true, "2", {"bob 2009.mp3"}}}},
                      SearchCase{"ADigitIsItsKeyOnASmartphone",
                                 "Smartphone",
                                 {{"2", {}, true, "2", {"anna 14_03_07.mp3", "bob 2009.mp3"}},
                                  {"6", {}, true, "26", {"anna 14_03_07.mp3", "bob 2009.mp3"}},
                                  {"6", {}, true, "266", {"anna 14_03_07.mp3"}},
                                  {"", skin::KEY_BACKSPACE, true, "26", {"anna 14_03_07.mp3", "bob 2009.mp3"}},
                                  {"", skin::KEY_BACKSPACE, true, "2", {"anna 14_03_07.mp3", "bob 2009.mp3"}},
                                  {"", skin::KEY_BACKSPACE, true, "", everything},
                                  {"732", {}, true, "732", recs}}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(FileList, EveryDocumentEventClearsTheSearch) {
    make_files(search_files);
    refresh();
    list_->on_text(u"rec");
    ASSERT_EQ(row_names(), recs);
    for (int32_t code : {DocumentEvent::FILES_CHANGED, DocumentEvent::SCAN_FINISHED, DocumentEvent::STOPPED}) {
        list_->on_text(u"rec");
        document_->notify(code);
        EXPECT_EQ(list_->search_text(), u"") << code;
        EXPECT_EQ(row_names(), everything) << code;
    }
}

// --- The selection across rebuilds.

class Keeper : public FileListTest {
protected:
    // f00.mp3 (newest) to f39.mp3.
    void make_forty() {
        std::vector<std::string> names;
        for (int i = 0; i < 40; ++i) names.push_back((i < 10 ? "f0" : "f") + std::to_string(i) + ".mp3");
        make_files(names);
        refresh();
    }
    bool shows(int32_t row) { return row >= top_row() && row < top_row() + page(); }
};

TEST_F(Keeper, KeepsTheSelectedRecordingsWhenRowsMoveAbove) {
    make_forty();
    list_->select_only(30);
    list_->set_selected(32, true);
    make_file(std::string(main_folder) + "/new.mp3", 1);
    make_file(std::string(main_folder) + "/newer.mp3", 0);
    refresh();
    EXPECT_EQ(selected_names(), (std::vector<std::string>{"f30.mp3", "f32.mp3"}));
    EXPECT_EQ(selected(), (std::vector<int32_t>{32, 34}));
    EXPECT_TRUE(shows(34)) << "the last selected row is in view, top " << top_row();
}

TEST_F(Keeper, StaysNearARecordingThatWent) {
    make_forty();
    list_->select_only(20);
    list_->scroll_to_row(20);
    fs::remove(device_.host(std::string(main_folder) + "/f20.mp3"));
    refresh();
    EXPECT_TRUE(selected().empty());
    // f19 is the last one newer than f20: it and the row after it show.
    EXPECT_TRUE(shows(19) && shows(20)) << "top " << top_row();
}

TEST_F(Keeper, ReselectTakesTheNewerNeighbour) {
    make_forty();
    struct Case {
        int selected;
        int expected;  // -1 for none
    } cases[] = {{20, 19}, {39, 38}, {0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        const std::string name = narrow(list_->file_at(c.selected).file_name);
        list_->select_only(c.selected);
        {
            SelectionKeeper keeper(*list_, true);
            fs::remove(device_.host(std::string(main_folder) + "/" + name));
            document_->refresh_files();
        }
        EXPECT_EQ(selected(), c.expected < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.expected});
        make_file(std::string(main_folder) + "/" + name, 100 + std::stoi(name.substr(1, 2)));
        refresh();
    }
}

TEST_F(Keeper, ScrollingToTheRowBeforeTheFirstLeavesTheView) {
    make_forty();
    list_->scroll_to_row(30);
    const int32_t top = top_row();
    ASSERT_GT(top, 0);
    list_->scroll_to_row(-1);
    EXPECT_EQ(top_row(), top);
    // The newest recording gone from a scrolled list: nothing is newer, and
    // the view goes to the top row, not before it.
    list_->select_only(0);
    list_->scroll_to_row(30);
    fs::remove(device_.host(std::string(main_folder) + "/f00.mp3"));
    refresh();
    EXPECT_EQ(top_row(), 0);
    EXPECT_TRUE(selected().empty());
}

TEST_F(FileList, SelectFileAndSelectPathsTakeExactPaths) {
    make_files({"a.mp3", "b.mp3", "c.mp3"});
    refresh();
    const std::u16string b = device_path(std::string(main_folder) + "/b.mp3");
    list_->select_range(0, 2);
    list_->select_file(to_upper(b));
    EXPECT_EQ(selected(), (std::vector<int32_t>{0, 1, 2})) << "another case is another path";
    list_->select_file(u"");
    EXPECT_EQ(selected(), (std::vector<int32_t>{0, 1, 2}));
    list_->select_file(b);
    EXPECT_EQ(selected(), (std::vector<int32_t>{1}));
    list_->select_paths({device_path(std::string(main_folder) + "/c.mp3"), b, u"\\nowhere.mp3"});
    EXPECT_EQ(selected(), (std::vector<int32_t>{1, 2}));
    list_->select_paths({});
    EXPECT_TRUE(selected().empty());
}

TEST_F(FileList, EventsSelectTheFirstRowAndThePlayingFile) {
    make_files({"a.mp3", "b.mp3", "c.mp3", "d.mp3"});
    refresh();
    document_->notify(DocumentEvent::SCAN_FINISHED);
    EXPECT_EQ(selected(), (std::vector<int32_t>{0}));
    list_->select_only(2);
    document_->notify(DocumentEvent::SCAN_FINISHED);
    EXPECT_EQ(selected(), (std::vector<int32_t>{2})) << "a selection stays";
    for (int32_t code : {DocumentEvent::PLAYING, DocumentEvent::RECORDING}) {
        list_->select_range(0, 1);
        document_->current_path = device_path(std::string(main_folder) + "/d.mp3");
        document_->notify(code);
        EXPECT_EQ(selected(), (std::vector<int32_t>{3})) << code;
    }
}

// --- Keys.

struct KeyCase {
    const char* name;
    int rows;
    std::vector<int32_t> before;
    skin::KeyCode key;
    bool handled;
    std::vector<int32_t> after;
    int32_t shown;  // a row that must be in view afterwards, -1 for none
};
void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class Keys : public FileListTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, MoveTheSelectionByTensAndSingleRows) {
    const KeyCase& c = GetParam();
    std::vector<std::string> names;
    for (int i = 0; i < c.rows; ++i) names.push_back("r" + std::to_string(100 + i) + ".mp3");
    make_files(names);
    refresh();
    for (int32_t row : c.before) list_->set_selected(row, true);
    list_->scroll_to_row(c.rows / 2);
    EXPECT_EQ(list_->on_keydown(c.key), c.handled);
    EXPECT_EQ(selected(), c.after);
    if (c.shown >= 0) {
        EXPECT_GE(c.shown, top_row());
        EXPECT_LT(c.shown, top_row() + page());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Keys,
    ::testing::Values(KeyCase{"RightClampsToTheLastRow", 25, {20}, skin::KEY_RIGHT, true, {24}, 24},
                      KeyCase{"RightSkipsTen", 25, {2}, skin::KEY_RIGHT, true, {13}, 13},
                      KeyCase{"LeftClampsToTheFirstRow", 25, {5}, skin::KEY_LEFT, true, {0}, 0},
                      KeyCase{"LeftSkipsTen", 25, {15}, skin::KEY_LEFT, true, {5}, 5},
                      KeyCase{"LeftWithNothingSelected", 25, {}, skin::KEY_LEFT, true, {24}, 24},
                      KeyCase{"RightWithNothingSelected", 25, {}, skin::KEY_RIGHT, true, {0}, 0},
                      KeyCase{"LeftKeepsSeveral", 25, {3, 4}, skin::KEY_LEFT, true, {3, 4}, 0},
                      KeyCase{"RightKeepsSeveral", 25, {3, 4}, skin::KEY_RIGHT, true, {3, 4}, 15},
                      KeyCase{"UpWithNothingSelected", 25, {}, skin::KEY_UP, true, {24}, 24},
                      KeyCase{"DownWithNothingSelected", 25, {}, skin::KEY_DOWN, true, {0}, 0},
                      KeyCase{"UpMovesAsTheGridDoes", 25, {7}, skin::KEY_UP, true, {6}, 6},
                      KeyCase{"DownMovesAsTheGridDoes", 25, {7, 8}, skin::KEY_DOWN, true, {9}, 9},
                      KeyCase{"EnterWithNothingSelected", 25, {}, skin::KEY_ENTER, true, {}, -1},
                      KeyCase{"LeftOnAnEmptyList", 0, {}, skin::KEY_LEFT, true, {}, -1},
                      KeyCase{"RightOnAnEmptyList", 0, {}, skin::KEY_RIGHT, true, {}, -1},
                      KeyCase{"UpOnAnEmptyList", 0, {}, skin::KEY_UP, true, {}, -1}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
