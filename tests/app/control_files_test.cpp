// The file list's rows and selection over the document's recordings: the
// order, the records the rows give, the selection kept by path across every
// rebuild, the view kept near a recording that went, and the events that
// select a row.
#include "tests/app/control_files_fixture.h"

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
