// The file list's rename, move and delete, and the rules they follow.
#include "app/file_operations.h"

#include "app/control_files.h"
#include "app/form_message.h"
#include "foundation/file_stream.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "foundation/shell_actions.h"
#include "skin/form.h"

#include <algorithm>

namespace {

constexpr char16_t yes_button[] = u"btnYes";
constexpr std::size_t path_limit = 255;

}  // namespace

bool is_forbidden_name_char(char16_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    return std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos;
}

bool has_forbidden_name_char(const std::u16string& name) {
    return std::any_of(name.begin(), name.end(), is_forbidden_name_char);
}

bool is_rename_too_long(const std::u16string& old_path, const std::u16string& new_name) {
    const std::u16string text =
        get_expanded_path(directory_part(old_path) + u"/" + new_name + u"." + extension_part(old_path));
    return text.size() >= path_limit;
}

std::u16string renamed_path(const std::u16string& old_path, const std::u16string& new_name) {
    const std::u16string extension = extension_part(old_path);
    const std::u16string name = extension.empty() ? new_name : new_name + u"." + extension;
    return join_path(parent_directory(old_path), name);
}

std::u16string text_with_name(const std::u16string& text, const std::u16string& name, bool question) {
    return text + u"\n\"" + name + (question ? u"\"?" : u"\"");
}

std::u16string run_message_form(skin::Form& parent, skin::Properties& dialogs, const std::u16string& form_name,
                                const std::u16string& caption, const std::u16string& text) {
    FormMessage form(&parent, dialogs, caption, text, form_name);
    return show_message(form);
}

// --- The list's side.

std::u16string ControlFiles::show_message(const std::u16string& form_name, const std::u16string& caption,
                                          const std::u16string& text) {
    Document& document = *Document::instance();
    return run_message(get_form(), *document.dialogs_properties, form_name, caption, text);
}

void ControlFiles::report(const std::u16string& caption, const std::u16string& text) {
    show_message(u"MessageOk", caption, text);
}

bool ControlFiles::ask(const std::u16string& caption, const std::u16string& text) {
    return show_message(u"MessageYesNo", caption, text) == yes_button;
}

void ControlFiles::start_rename() {
    if (selection().size() != 1) return;
    const int32_t row = *selection().begin();
    start_inplace_edit(rename_editor_.get(), 2, row);
    const std::u16string title = file_title(file_at(row).full_path);
    rename_editor_->set_text(title);
    rename_editor_->set_selection(0, static_cast<int32_t>(title.size()));
}

void ControlFiles::on_inplace_edit_end_broadcast(skin::Control&, const skin::InplaceEditRecord& edit) {
    if (!edit.accepted || edit.row < 0 || edit.row >= row_count()) return;
    rename(edit.row, rename_editor_->get_text());
}

void ControlFiles::rename(int32_t row, const std::u16string& new_name) {
    const std::u16string old_path = file_at(row).full_path;
    const std::u16string caption = translate(u"Rename");
    Document& document = *Document::instance();
    if (old_path.empty() || !document.load_dialogs_skin(&get_form())) return;
    if (new_name.empty()) return report(caption, translate(u"Empty_name"));
    if (is_rename_too_long(old_path, new_name)) return report(caption, translate(u"Too_long_name"));
    if (has_forbidden_name_char(new_name)) return report(caption, translate(u"Bad_name"));
    const std::u16string new_path = renamed_path(old_path, new_name);
    // The device finds a name in any case: another file whose name differs
    // from the new one only in case is found here too. Only the recording's
    // own name in another case may be taken.
    // A different recording may hold the new name in another case on a host
    // that keeps both: that one is not the recording's own either.
    const bool other = !paths_equal(new_path, old_path) || (new_path != old_path && document.find_file(new_path));
    if (FileInfo(new_path).exists() && other)
        return report(caption, text_with_name(translate(u"Sorry_file_exists"), file_name_part(new_path), false));
    bool renamed;
    {
        WaitCursor wait;
        renamed = FileInfo(old_path).rename_to(new_path);
        document.refresh_files();
    }
    if (renamed && FileInfo(new_path).exists()) {
        select_file(new_path);
        return;
    }
    report(caption, text_with_name(translate(u"Sorry_cannot_rename"), file_name_part(old_path), false));
    select_file(old_path);
}

void ControlFiles::move_selected(int32_t n) {
    Document& document = *Document::instance();
    if (n < 0 || n >= static_cast<int32_t>(document.locations.size()) || selection().empty() ||
        !document.load_dialogs_skin(&get_form()))
        return;
    const bool one = selection().size() == 1;
    const std::u16string caption = translate(one ? u"Change_location" : u"Change_locations");
    std::vector<std::u16string> sources;
    std::vector<std::int32_t> kinds;
    for (int32_t row : selection()) {
        sources.push_back(file_at(row).full_path);
        kinds.push_back(file_at(row).kind);
    }
    const std::u16string folder = document.locations[std::size_t(n)].folder;
    std::vector<std::u16string> moved;
    std::vector<std::u16string> failed;
    bool asked = false;
    bool no_room = false;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::u16string& src = sources[i];
        // Call recordings keep their subfolder.
        std::u16string destination = folder;
        if (kinds[i] == kind_incoming_call) destination = join_path(folder, u"Incoming");
        if (kinds[i] == kind_outgoing_call) destination = join_path(folder, u"Outgoing");
        if (path_starts_with(destination, src)) {
            moved.push_back(src);
            continue;
        }
        if (!asked) {
            asked = true;
            const std::u16string question =
                one ? text_with_name(translate(u"Confirm_change_location"), file_name_part(src), true)
                    : translate(u"Confirm_change_locations") + u"?";
            if (!ask(caption, question)) return;
        }
        WaitCursor wait;
        const std::u16string dst = join_path(destination, file_name_part(src));
        if (FileInfo(dst).exists()) {
            failed.push_back(src);
            continue;
        }
        if (!FileInfo(destination).exists()) create_directory_path(destination);
        const FileInfo source(src);
        if (get_free_space(directory_part(dst)) < source.size()) {
            no_room = true;
            failed.push_back(src);
            continue;
        }
        if (FileInfo(src).rename_to(dst) && FileInfo(dst).exists())
            moved.push_back(dst);
        else
            failed.push_back(src);
    }
    if (!asked) return;
    document.refresh_files();
    select_paths(failed.empty() ? moved : failed);
    if (no_room)
        report(caption, translate(u"Sorry_no_memory"));
    else if (failed.size() == 1)
        report(caption, text_with_name(translate(u"Sorry_cannot_move"), file_name_part(failed.front()), false));
    else if (!failed.empty())
        report(caption, translate(u"Sorry_cannot_move_files"));
}

void ControlFiles::delete_selected() {
    Document& document = *Document::instance();
    if (selection().empty() || !document.load_dialogs_skin(&get_form())) return;
    std::u16string caption = translate(u"Delete_files");
    std::u16string question = translate(u"Confirm_deleting_selected") + u"?";
    if (selection().size() == 1) {
        caption = translate(u"Delete_file");
        question = text_with_name(translate(u"Confirm_deleting"), file_at(*selection().begin()).file_name, true);
    }
    if (!ask(caption, question)) return;
    bool failed = false;
    {
        WaitCursor wait;
        const int32_t first = *selection().begin();
        std::vector<std::u16string> paths;
        for (int32_t row : selection()) paths.push_back(file_at(row).full_path);
        for (const std::u16string& path : paths)
            if (!remove_file(path)) failed = true;
        clear();
        document.refresh_files();
        if (row_count() > 0) {
            const int32_t row = std::min(first, row_count() - 1);
            select_only(row);
            scroll_to_row(row);
            invalidate();
        }
    }
    if (failed) report(caption, translate(u"Delete_failed"));
}
