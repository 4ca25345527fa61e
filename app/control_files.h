// The list of recordings on the main form: one row per recording of the
// document, newest first, narrowed by a text typed on the keyboard or the
// phone keypad; a location icon and the name per row, the typed match
// marked; the selection kept across every rebuild; a context menu for the
// selected recordings; and renaming, moving and deleting them.
#pragma once

#include "app/document.h"
#include "skin/edit.h"
#include "skin/grid.h"
#include "skin/selection.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skin {
class MenuItem;
}

class ControlFiles : public skin::ControlGrid, public DocumentListener, public skin::MultiSelection {
public:
    // Shows the message form form_name ("MessageOk" or "MessageYesNo") of
    // the dialogs skin over the list's form and answers the name of the
    // control that closed it ("btnYes" for yes).
    using MessageRunner =
        std::function<std::u16string(skin::Form& parent, skin::Properties& dialogs, const std::u16string& form_name,
                                     const std::u16string& caption, const std::u16string& text)>;

    ControlFiles(skin::Container& container, const std::u16string& name);
    ~ControlFiles() override;

    // --- The event interface.
    void on_item_click_broadcast(skin::Control& sender, const skin::GridItemRecord& item) override;
    void on_item_alternative_click_broadcast(skin::Control& sender, const skin::GridItemRecord& item) override;
    void on_inplace_edit_end_broadcast(skin::Control& sender, const skin::InplaceEditRecord& edit) override;
    bool on_text(const std::u16string& text) override;
    bool on_keydown(skin::KeyCode key) override;
    void reload() override;

    // --- The grid and the selection.
    void draw_cell(int32_t column, int32_t row, skin::Canvas& canvas, skin::Point position, skin::Point size,
                   bool selected, bool highlighted) override;
    int32_t column_width(int32_t column) override;
    int32_t row_count() override { return static_cast<int32_t>(rows_.size()); }
    int32_t column_count() override { return 3; }
    // A row before the first (a list without rows, or nothing newer than a
    // recording that has gone) leaves the view where it is.
    void scroll_to_row(int32_t row) override;
    void on_selection_changed() override;

    // --- The document.
    void on_document_event(const DocumentEvent& event) override;

    // --- The rows.
    void load_skin_properties();
    void rebuild_rows();
    // The record of the row; the empty record for a row outside the rows or
    // one whose recording has left the document's list.
    const FileRecord& file_at(int32_t row) const;
    // The full path of the first selected row's recording; empty when none.
    std::u16string selected_path() const;
    // Selects the first row with exactly that path alone and shows it;
    // nothing when no row has it.
    void select_file(const std::u16string& path);
    // Selects every row whose path is one of paths (exactly) and shows the
    // last of them.
    void select_paths(const std::vector<std::u16string>& paths);
    // The typed search, lower case; a character that leaves no row is
    // dropped.
    void add_search_text(const std::u16string& text);
    void remove_search_char();
    const std::u16string& search_text() const { return search_text_; }
    const std::vector<int32_t>& rows() const { return rows_; }
    // The selection as it was last made: the paths of the selected
    // recordings and the first one's record. The document changes its list
    // before it tells the list, so these are what a rebuild keeps.
    const std::vector<std::u16string>& selected_paths() const { return selected_paths_; }
    const FileRecord& first_selected() const { return first_selected_; }

    // --- The context menu.
    // With no point ((0, 0)), the menu opens beside the selected rows' names.
    void process_item_click(skin::Point point);
    void build_context_menu(skin::MenuItem& root, const std::set<int32_t>& selection);

    // --- The file operations.
    // Edits the name of the one selected recording in place.
    void start_rename();
    void move_selected(int32_t location);
    void delete_selected();

    skin::ControlEdit& rename_editor() { return *rename_editor_; }
    int32_t icon_width() const { return icon_width_; }
    int32_t indent_width() const { return indent_width_; }

    // How questions and reports are shown; replaceable for tests.
    MessageRunner run_message;

private:
    // The message form with a caption and a text translated through the
    // list's properties; the answer is the closing control's name.
    std::u16string show_message(const std::u16string& form_name, const std::u16string& caption,
                                const std::u16string& text);
    void report(const std::u16string& caption, const std::u16string& text);
    bool ask(const std::u16string& caption, const std::u16string& text);
    void scroll_to_show(int32_t row);
    void rename(int32_t row, const std::u16string& new_name);
    void remember_selection();

    std::vector<int32_t> rows_;
    std::u16string search_text_;
    int32_t icon_width_ = 1;
    int32_t indent_width_ = 0;
    skin::PictureRef icon_main_memory_;
    skin::PictureRef icon_storage_card_;
    skin::PictureRef icon_incoming_;
    skin::PictureRef icon_outgoing_;
    skin::PictureRef highlight_back_;
    skin::Color highlight_color_{0, 0, 0, 255};
    std::vector<std::u16string> selected_paths_;
    FileRecord first_selected_;
    bool selecting_paths_ = false;  // select_paths remembers once, at its end
    std::unique_ptr<skin::ControlEdit> rename_editor_;
};

// Keeps the user's selection across a change of the rows: made before the
// change, it selects the same recordings (by path) afterwards and keeps the
// view near the place where they were when they have gone; with reselect,
// the row there is selected when nothing else could be.
class SelectionKeeper {
public:
    SelectionKeeper(ControlFiles& list, bool reselect);
    ~SelectionKeeper();
    SelectionKeeper(const SelectionKeeper&) = delete;
    SelectionKeeper& operator=(const SelectionKeeper&) = delete;

private:
    ControlFiles& list_;
    bool reselect_;
    FileRecord first_;
    std::vector<std::u16string> paths_;
};
