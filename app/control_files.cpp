#include "app/control_files.h"

#include "app/file_operations.h"
#include "app/keypad_search.h"
#include "foundation/file_stream.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "foundation/text.h"
#include "skin/form.h"
#include "skin/menu_item.h"
#include "skin/popup_menu.h"

#include <algorithm>
#include <unordered_set>

using skin::MenuItem;
using skin::Point;

ControlFiles::ControlFiles(skin::Container& container, const std::u16string& name)
    : ControlGrid(container, name, skin::MODE_NORMAL), run_message(run_message_form) {
    rename_editor_ = std::make_unique<skin::ControlEdit>(*get_panel_container(), u"EditInList", skin::MODE_NORMAL);
    rename_editor_->set_visible(false);
    set_context_gesture(true);
    load_skin_properties();
    rebuild_rows();
    refresh();
}

ControlFiles::~ControlFiles() {
    // The editor lives in the grid's own container: it goes while the grid
    // is whole.
    end_inplace_edit(false);
    rename_editor_.reset();
}

void ControlFiles::load_skin_properties() {
    icon_width_ = get_scaled_int(u"IconWidth", icon_width_);
    indent_width_ = get_scaled_int(u"IndentWidth", indent_width_);
    icon_main_memory_ = get_picture(u"IconMainMemory", icon_main_memory_);
    icon_storage_card_ = get_picture(u"IconStorageCard", icon_storage_card_);
    icon_incoming_ = get_picture(u"IconIncoming", icon_incoming_);
    icon_outgoing_ = get_picture(u"IconOutgoing", icon_outgoing_);
    highlight_back_ = get_picture(u"HighlightedBack", highlight_back_);
    highlight_color_ = get_color(u"HighlightedColor", highlight_color_);
}

void ControlFiles::reload() {
    ControlGrid::reload();
    load_skin_properties();
}

// --- Rows.

void ControlFiles::rebuild_rows() {
    rows_.clear();
    const std::vector<FileRecord>& records = Document::instance()->records;
    const auto count = static_cast<int32_t>(records.size());
    if (search_text_.empty()) {
        rows_.resize(records.size());
        for (int32_t i = 0; i < count; ++i) rows_[i] = i;
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        if (keypad_match(to_lower(records[i].file_name), search_text_) != -1) rows_.push_back(i);
}

const FileRecord& ControlFiles::file_at(int32_t row) const {
    if (row < 0 || row >= static_cast<int32_t>(rows_.size())) return empty_file_record();
    const std::vector<FileRecord>& records = Document::instance()->records;
    const int32_t index = rows_[row];
    if (index < 0 || index >= static_cast<int32_t>(records.size())) return empty_file_record();
    return records[index];
}

std::u16string ControlFiles::selected_path() const {
    if (selection().empty()) return {};
    return file_at(*selection().begin()).full_path;
}

void ControlFiles::scroll_to_row(int32_t row) {
    if (row < 0) return;
    ControlGrid::scroll_to_row(row);
}

void ControlFiles::scroll_to_show(int32_t row) {
    // The row after it first, so that the row is not left at the bottom edge.
    scroll_to_row(row + 1);
    scroll_to_row(row);
}

void ControlFiles::on_selection_changed() {
    if (!selecting_paths_) remember_selection();
    ControlGrid::on_selection_changed();
}

void ControlFiles::remember_selection() {
    selected_paths_.clear();
    first_selected_ = selection().empty() ? FileRecord() : file_at(*selection().begin());
    for (int32_t row : selection()) selected_paths_.push_back(file_at(row).full_path);
}

void ControlFiles::select_file(const std::u16string& path) {
    if (path.empty()) return;
    for (int32_t k = 0; k < row_count(); ++k) {
        if (file_at(k).full_path != path) continue;
        select_only(k);
        scroll_to_show(k);
        invalidate();
        return;
    }
}

void ControlFiles::select_paths(const std::vector<std::u16string>& paths) {
    const std::unordered_set<std::u16string> wanted(paths.begin(), paths.end());
    selecting_paths_ = true;
    clear();
    int32_t last = 0;
    for (int32_t row = 0; row < row_count() && !wanted.empty(); ++row) {
        if (!wanted.count(file_at(row).full_path)) continue;
        set_selected(row, true);
        last = row;
    }
    selecting_paths_ = false;
    remember_selection();
    scroll_to_show(last);
    invalidate();
}

void ControlFiles::add_search_text(const std::u16string& text) {
    SelectionKeeper keeper(*this, false);
    const std::u16string old = search_text_;
    search_text_ += to_lower(text);
    rebuild_rows();
    if (rows_.empty()) {
        search_text_ = old;
        rebuild_rows();
    }
    refresh();
}

void ControlFiles::remove_search_char() {
    SelectionKeeper keeper(*this, false);
    if (!search_text_.empty()) search_text_.pop_back();
    rebuild_rows();
    refresh();
}

void ControlFiles::on_document_event(const DocumentEvent& event) {
    {
        SelectionKeeper keeper(*this, false);
        search_text_.clear();
        rebuild_rows();
        refresh();
    }
    if (event.code == DocumentEvent::PLAYING || event.code == DocumentEvent::RECORDING)
        select_file(Document::instance()->current_path);
    if (event.code == DocumentEvent::SCAN_FINISHED && selection().empty()) set_selected(0, true);
}

SelectionKeeper::SelectionKeeper(ControlFiles& list, bool reselect)
    : list_(list), reselect_(reselect), first_(list.first_selected()), paths_(list.selected_paths()) {}

SelectionKeeper::~SelectionKeeper() {
    list_.select_paths(paths_);
    if (first_.full_path.empty()) return;
    int32_t n = list_.row_count() - 1;
    while (n >= 0 && !compare_file_dates(list_.file_at(n), first_)) --n;
    list_.scroll_to_row(n + 1);
    list_.scroll_to_row(n);
    if (reselect_ && list_.selection().empty() && n >= 0) list_.select_only(n);
}

// --- Drawing.

void ControlFiles::draw_cell(int32_t column, int32_t row, skin::Canvas& canvas, Point position, Point size,
                             bool selected, bool highlighted) {
    const skin::Look& look = look_for(selected, highlighted);
    look.picture.draw(canvas, position, size);
    const FileRecord& record = file_at(row);
    if (column == 0) {
        const skin::PictureRef* icon = nullptr;
        switch (record.kind) {
        case kind_main_memory:
            icon = &icon_main_memory_;
            break;
        case kind_storage_card:
            icon = &icon_storage_card_;
            break;
        case kind_incoming_call:
            icon = &icon_incoming_;
            break;
        case kind_outgoing_call:
            icon = &icon_outgoing_;
            break;
        default:
            break;
        }
        // The empty record of a row that has none shows no icon.
        if (icon && !record.full_path.empty()) {
            const Point s = icon->size();
            icon->draw(canvas, {position.x + (size.x - s.x) / 2, position.y + (size.y - s.y) / 2}, s);
        }
        return;
    }
    if (column != 2) return;
    const std::u16string& name = record.file_name;
    const int32_t k = search_text_.empty() ? -1 : keypad_match(to_lower(name), search_text_);
    if (k < 0) {
        look.font.draw_text_ellipsis(canvas, look.color, name, position, size, 0, 1);
        return;
    }
    const std::u16string head = name.substr(0, std::size_t(k));
    const std::u16string match = name.substr(std::size_t(k), search_text_.size());
    const std::u16string tail = name.substr(std::min(name.size(), std::size_t(k) + search_text_.size()));
    const int32_t head_width = look.font.text_extent(head).x;
    const int32_t match_width = look.font.text_extent(match).x;
    highlight_back_.draw(canvas, {position.x + head_width, position.y}, {match_width, size.y});
    look.font.draw_text_ellipsis(canvas, look.color, head, position, size, 0, 1);
    look.font.draw_text_ellipsis(canvas, highlight_color_, match, {position.x + head_width, position.y}, size, 0, 1);
    look.font.draw_text_ellipsis(canvas, look.color, tail, {position.x + head_width + match_width, position.y}, size, 0,
                                 1);
}

int32_t ControlFiles::column_width(int32_t column) {
    if (column == 0) return icon_width_;
    if (column == 1) return indent_width_;
    return -1;
}

// --- Input.

bool ControlFiles::on_text(const std::u16string& text) {
    get_log() << u"ControlFiles::on_text " << text << u"\n";
    if (get_panel_container()->on_text(text)) return true;
    add_search_text(text);
    return true;
}

bool ControlFiles::on_keydown(skin::KeyCode key) {
    get_log() << u"ControlFiles::on_keydown " << key << u"\n";
    if (rename_editor_->own_visible() || is_editing()) return ControlGrid::on_keydown(key);
    const std::set<int32_t>& selected = selection();
    const int32_t last = row_count() - 1;
    switch (key) {
    case skin::KEY_ENTER:
        process_item_click({0, 0});
        return true;
    case skin::KEY_LEFT:
    case skin::KEY_RIGHT: {
        int32_t target;
        if (selected.empty())
            target = key == skin::KEY_LEFT ? last : 0;
        else if (key == skin::KEY_LEFT)
            target = std::max(*selected.begin() - 10, 0);
        else
            target = std::min(*selected.begin() + static_cast<int32_t>(selected.size()) + 10, last);
        if (selected.size() <= 1) select_only(target);
        scroll_to_show(target);
        invalidate();
        return true;
    }
    case skin::KEY_UP:
    case skin::KEY_DOWN:
        if (!selected.empty()) return ControlGrid::on_keydown(key);
        {
            const int32_t target = key == skin::KEY_UP ? last : 0;
            select_only(target);
            scroll_to_row(target);
            invalidate();
        }
        return true;
    case skin::KEY_BACKSPACE:
        if (search_text_.empty()) return false;
        remove_search_char();
        return true;
    default:
        return ControlGrid::on_keydown(key);
    }
}

// --- Context menu.

void ControlFiles::on_item_click_broadcast(skin::Control&, const skin::GridItemRecord& item) {
    get_log() << u"ControlFiles::on_item_click_broadcast " << static_cast<int>(selection().size()) << u"\n";
    if (selection().size() == 1) process_item_click(item.point);
}

void ControlFiles::on_item_alternative_click_broadcast(skin::Control&, const skin::GridItemRecord& item) {
    get_log() << u"ControlFiles::on_item_alternative_click_broadcast " << static_cast<int>(selection().size()) << u"\n";
    process_item_click(item.point);
}

void ControlFiles::process_item_click(Point point) {
    get_log() << u"ControlFiles::process_item_click1\n";
    if (selection().empty()) return;
    const int32_t f = *selection().begin();
    const auto n = static_cast<int32_t>(selection().size());
    get_log() << u"ControlFiles::process_item_click2 " << f << u"\n";
    const int32_t top = std::max(cell_origin(0, f).y, position().y);
    const int32_t bottom = std::min(cell_origin(0, f + n).y, position().y + size().y);
    const bool given = point.x != 0 || point.y != 0;
    if (given && (point.x < position().x || point.x > position().x + size().x || point.y < top || point.y > bottom))
        return;
    get_log() << u"ControlFiles::process_item_click3\n";
    skin::Form& form = get_form();
    if (!FileInfo(file_at(f).full_path).exists()) {
        form.on_menu_item_click_broadcast(u"RefreshList");
        return;
    }
    MenuItem root(u"", u"");
    build_context_menu(root, selection());
    const Point place = given ? point : Point{cell_origin(2, f).x, (top + bottom) / 2};
    const std::u16string id = skin::show_context_menu(form, root, place);
    if (!id.empty()) form.on_menu_item_click_broadcast(id);
}

void ControlFiles::build_context_menu(MenuItem& root, const std::set<int32_t>& selection) {
    if (selection.empty()) return;
    const FileRecord& first = file_at(*selection.begin());
    const Document& document = *Document::instance();
    if (selection.size() == 1) {
        root.children.push_back(MenuItem(u"Play", translate(u"Menu_Play")));
        root.children.push_back(MenuItem(u"Append", translate(u"Menu_Append")));
        root.children.add_separator();
        root.children.push_back(MenuItem(u"Rename", translate(u"Menu_Rename")));
        root.children.push_back(MenuItem(u"Send", translate(u"Menu_Send")));
        root.children.push_back(MenuItem(u"Properties", translate(u"Menu_Properties")));
        if (first.full_path == document.resume_path) {
            MenuItem resume(u"Resume", translate(u"Resume"));
            resume.children.push_back(MenuItem(u"ResumePlay", translate(u"Menu_Play")));
            resume.children.push_back(MenuItem(u"ResumeRecord", translate(u"Record")));
            root.children.push_back(resume);
        }
    }
    // The recordings' common root: the part of the first one's path before
    // the recordings folder.
    const std::size_t cut = first.full_path.find(recordings_folder_name);
    const std::u16string root_path = cut == std::u16string::npos ? first.full_path : first.full_path.substr(0, cut);
    bool same_place = true;
    for (int32_t row : selection)
        if (!path_starts_with(root_path, file_at(row).full_path)) same_place = false;
    MenuItem location(u"Location", translate(u"Menu_Location"));
    for (std::size_t i = 0; i < document.locations.size(); ++i) {
        std::u16string id = u"Location_";
        append_int(id, static_cast<int>(i));
        MenuItem item(id, translate(document.locations[i].name));
        item.checked = same_place && path_starts_with(root_path, document.locations[i].folder);
        location.children.push_back(item);
    }
    root.children.push_back(location);
    root.children.push_back(MenuItem(u"Delete", translate(u"Menu_Delete")));
}
