// gallery: a device program that shows every control of the skin library
// in its states, one page a kind, over the gallery skin
// (assets/skins/gallery). The index form opens each page modally; every
// form has a menu bar whose left soft key goes back (or quits) and whose
// right one opens the pages, the language menu and Quit. Each event a
// control raises is written to standard output as one line,
//
//   NAME EVENT [VALUE]
//
// e.g. "btnNormal click", "chkLoud change on", "grdFiles item 1,2",
// "trkVolume position 0.50", "Menu choose FormGrid", so that a person or
// a test sees what happened.
//
//   gallery [--skin SKIN] [--page FORM]
//
// Without --skin the compiled skin beside the program (skins/gallery) is
// copied into the device's "\Temp\gallery" with the pictures it borrows.
// The gallery's language files come along into the program folder
// ("\Windows"); the language chosen is remembered. --page opens that page
// over the index at once (FormButtons, FormTexts, FormEdits, FormGrid,
// FormValues, FormPanel, FormMessage).
#include "foundation/application.h"
#include "foundation/text.h"
#include "platform/device/device.h"
#include "platform/kernel/host_text.h"
#include "platform/window/window.h"
#include "skin/button.h"
#include "skin/check.h"
#include "skin/control_factory.h"
#include "skin/edit.h"
#include "skin/form.h"
#include "skin/form_impl.h"
#include "skin/grid.h"
#include "skin/language.h"
#include "skin/menu_item.h"
#include "skin/menu_main.h"
#include "skin/menu_manager.h"
#include "skin/panel.h"
#include "skin/properties.h"
#include "skin/screen_metrics.h"
#include "skin/scroll_bar.h"
#include "skin/scroll_view.h"
#include "skin/seek_button.h"
#include "skin/selection.h"
#include "skin/soft_key_item.h"
#include "skin/spin.h"
#include "skin/track.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Where the gallery remembers its language.
constexpr char16_t registry_subkey[] = u"QUARN Gallery";

// The pages, in the order of the index and of the menu, with the index
// button that opens each.
struct Page {
    const char16_t* form;
    const char16_t* button;
    const char16_t* caption_key;
};
constexpr Page pages[] = {
    {u"FormButtons", u"btnButtons", u"Buttons"}, {u"FormTexts", u"btnTexts", u"Texts"},
    {u"FormEdits", u"btnEdits", u"Edits"},       {u"FormGrid", u"btnGrid", u"Grid"},
    {u"FormValues", u"btnValues", u"Values"},    {u"FormPanel", u"btnPanel", u"Panel"},
    {u"FormMessage", u"btnMessage", u"Message"},
};

const Page* page_of_form(const std::u16string& form) {
    for (const Page& p : pages)
        if (form == p.form) return &p;
    return nullptr;
}
const Page* page_of_button(const std::u16string& button) {
    for (const Page& p : pages)
        if (button == p.button) return &p;
    return nullptr;
}

void emit(const std::u16string& control, const std::string& event, const std::string& value = {}) {
    const std::string line = ce::to_host_text(control) + " " + event + (value.empty() ? "" : " " + value);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string fixed2(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// --- The grid of recordings: an icon, a name edited in place, a size.
struct Recording {
    const char16_t* icon;
    std::u16string name;
    const char16_t* size;
};

class GalleryGrid : public skin::ControlGrid, public skin::SingleSelection {
public:
    GalleryGrid(skin::Container& container, const std::u16string& name)
        : ControlGrid(container, name, skin::MODE_NORMAL),
          rows_{{u"IconMp3", u"Note 2026-12-27", u"412 KB"},
                {u"IconIncoming", u"Anna, incoming", u"1.2 MB"},
                {u"IconWav", u"Meeting notes", u"8.4 MB"},
                {u"IconOutgoing", u"0171 555 0199", u"640 KB"},
                {u"IconOgg", u"Lecture", u"28 MB"},
                {u"IconMpc", u"Concert", u"51 MB"},
                {u"IconMp3", u"Idea", u"96 KB"},
                {u"IconWav", u"Interview", u"14 MB"},
                {u"IconMp3", u"Shopping list", u"32 KB"}},
          editor_(*get_panel_container(), u"CellEdit", skin::MODE_TEMPLATE) {
        editor_.set_visible(false);
        load_cell_looks();
        select(0);
        // The first row is selected from the start, not by the user.
        ready_ = true;
    }
    void reload() override {
        ControlGrid::reload();
        load_cell_looks();
    }

    int32_t row_count() override { return static_cast<int32_t>(rows_.size()); }
    int32_t column_count() override { return 3; }
    int32_t column_width(int32_t column) override { return column == 1 ? -1 : column == 0 ? icon_width_ : size_width_; }
    int32_t header_height() override { return header_height_; }

    void draw_header(int32_t column, skin::Canvas& canvas, skin::Point position, skin::Point size) override {
        const skin::Look& look = header_look();
        look.picture.draw(canvas, position, size);
        const char16_t* key = column == 1 ? u"Name" : column == 2 ? u"Size" : nullptr;
        if (key)
            look.font.draw_text_ellipsis(canvas, look.color, translate(key), position + skin::Point{pad_, 0},
                                         size - skin::Point{2 * pad_, 0}, column == 2 ? 2 : 0, 1);
    }
    void draw_cell(int32_t column, int32_t row, skin::Canvas& canvas, skin::Point position, skin::Point size,
                   bool selected, bool highlighted) override {
        const skin::Look& look = item_look(selected, highlighted);
        // One row picture across the row: its left edge (the selection's
        // accent) only in the first column.
        const int32_t edge = column == 0 ? 0 : pad_;
        canvas.push_clip(position, size);
        look.picture.draw(canvas, position - skin::Point{edge, 0}, size + skin::Point{edge, 0});
        canvas.pop_clip();
        const Recording& r = rows_[std::size_t(row)];
        if (column == 0) {
            const skin::PictureRef icon = get_picture(r.icon, skin::PictureRef());
            const skin::Point s = icon.size();
            icon.draw(canvas, position + skin::Point{(size.x - s.x) / 2, (size.y - s.y) / 2}, s);
        } else if (column == 1) {
            look.font.draw_text_ellipsis(canvas, look.color, r.name, position + skin::Point{2, 0},
                                         size - skin::Point{4, 0}, 0, 1);
        } else {
            small_.draw_text_ellipsis(canvas, selected ? look.color : muted_, r.size, position,
                                      size - skin::Point{pad_, 0}, 2, 1);
        }
    }

    void on_selection_changed() override {
        if (ready_) ControlGrid::on_selection_changed();
    }
    // What is typed into the name being edited.
    void on_text_changed_broadcast(skin::Control& sender) override {
        if (&sender == &editor_) emit(name(), "typed", ce::to_host_text(editor_.get_text()));
    }
    // No device key is Esc: Back in the emptied field drops the edit.
    bool on_keydown(skin::KeyCode key) override {
        if (is_editing() && key == skin::KEY_BACKSPACE && editor_.get_text().empty()) {
            end_inplace_edit(false);
            return true;
        }
        return ControlGrid::on_keydown(key);
    }
    void on_row_pressed(int32_t row) override {
        selected_before_press_ = current();
        SingleSelection::on_row_pressed(row);
    }
    // A tap on the name of the row that was already selected renames it.
    void on_item_click(const skin::GridItemRecord& item) override {
        ControlGrid::on_item_click(item);
        if (item.column == 1 && item.row == selected_before_press_ && !is_editing()) {
            editor_.set_text(rows_[std::size_t(item.row)].name);
            editor_.set_selection(0, static_cast<int32_t>(rows_[std::size_t(item.row)].name.size()));
            start_inplace_edit(&editor_, 1, item.row);
        }
    }
    void on_inplace_edit_end(const skin::InplaceEditRecord& edit) override {
        const std::string cell = std::to_string(edit.column) + "," + std::to_string(edit.row);
        if (edit.accepted && edit.row >= 0 && edit.row < row_count()) {
            rows_[std::size_t(edit.row)].name = editor_.get_text();
            emit(name(), "edit", cell + " accepted " + ce::to_host_text(editor_.get_text()));
        } else {
            emit(name(), "edit", cell + " cancelled");
        }
        invalidate();
    }

private:
    void load_cell_looks() {
        small_ = get_font(u"Small", skin::FontRef());
        muted_ = get_color(u"Muted", {91, 102, 117, 255});
        const int scale = std::max(1, get_scaled_int(u"ItemHeight", 20) / std::max(1, get_int(u"ItemHeight", 20)));
        icon_width_ = 22 * scale;
        size_width_ = 54 * scale;
        header_height_ = 20 * scale;
        pad_ = 6 * scale;
    }

    std::vector<Recording> rows_;
    skin::ControlEdit editor_;
    skin::FontRef small_;
    skin::Color muted_;
    int32_t selected_before_press_ = -1;
    bool ready_ = false;
    int32_t icon_width_ = 22, size_width_ = 54, header_height_ = 20, pad_ = 6;
};

// --- Lines of notes in a scroll view: the vertical bar counts lines, an
// arrow moves one, the space a page.
class NotesView : public skin::ControlScrollView {
public:
    NotesView(skin::Container& container, const std::u16string& name)
        : ControlScrollView(container, name, skin::MODE_NORMAL), content_(*this) {
        load_notes_looks();
    }
    void reload() override {
        ControlScrollView::reload();
        load_notes_looks();
    }
    void set_bounds(skin::Point position, skin::Point size) override {
        Control::set_bounds(position, size);
        get_panel_container()->store_bounds(position, size);
        layout_content(content_, {0, line_height_ * line_count});
        vertical_bar().set_range(0, line_count);
        vertical_bar().set_page(content_.size().y / line_height_);
        place_bars();
    }
    void on_scroll_broadcast(skin::Control& sender) override {
        if (&sender != &vertical_bar()) return;
        invalidate();
        emit(name(), "scroll", std::to_string(vertical_bar().position()));
    }
    static constexpr int line_count = 7;

private:
    class Content : public skin::Control {
    public:
        explicit Content(NotesView& view)
            : Control(*view.get_panel_container(), u"", skin::MODE_INTERNAL), view_(view) {}
        void paint(skin::Canvas& canvas, skin::Point, skin::Point) override {
            canvas.push_clip(position(), size());
            const int32_t top = view_.vertical_bar().position() * view_.line_height_;
            for (int i = 0; i < line_count; ++i) {
                const skin::Point at{position().x, position().y + i * view_.line_height_ - top};
                const std::u16string key = u"gallery_Note" + narrow_to_wide(std::to_string(i + 1));
                view_.font_.draw_text_ellipsis(canvas, view_.color_, view_.translate(key), at,
                                               {size().x, view_.line_height_}, 0, 1);
            }
            canvas.pop_clip();
        }
        bool hit_test(skin::Point) override { return false; }

    private:
        NotesView& view_;
    };
    void load_notes_looks() {
        font_ = get_font(u"Normal", skin::FontRef());
        color_ = get_color(u"Normal", {0, 0, 0, 255});
        line_height_ = std::max(1, get_scaled_int(u"LineHeight", 20));
    }

    Content content_;
    skin::FontRef font_;
    skin::Color color_;
    int32_t line_height_ = 20;
};

// --- The forms. Every one reports what its controls raise.
class GalleryForm : public skin::Form {
public:
    GalleryForm(Form* parent, skin::Properties& properties, const std::u16string& name)
        : Form(parent, properties, name),
          menu_main_(*this, u"MenuMain", skin::MODE_NORMAL),
          left_(*this, parent ? u"Back" : u"Quit", parent ? u"Back" : u"Quit", 1, skin::kind_smartphone_ok),
          menu_(*this, u"Menu", u"Menu", 2, skin::kind_smartphone_menu) {
        // The skin's controls are made unfocusable; its buttons want the
        // focus back, so that Up, Down and Enter reach them.
        for (const auto& control : created_controls())
            if (auto* button = dynamic_cast<skin::ControlButton*>(control.get())) button->set_want_focus(true);
    }

    template <class T>
    T* find(const std::u16string& name) const {
        for (const auto& control : created_controls())
            if (control->name() == name) return dynamic_cast<T*>(control.get());
        return nullptr;
    }

    void on_click_broadcast(skin::Control& sender, const skin::ClickRecord&) override {
        if (auto* edit = dynamic_cast<skin::ControlEdit*>(&sender)) {
            emit(sender.name(), "action", ce::to_host_text(edit->get_text()));
            return;
        }
        emit(sender.name(), "click");
        if (&sender == &left_) {
            close();
            return;
        }
        if (const Page* page = page_of_button(sender.name())) open_page(page->form);
    }
    void on_change_broadcast(skin::Control& sender) override {
        if (auto* check = dynamic_cast<skin::ControlCheck*>(&sender)) {
            emit(sender.name(), "change", check->is_checked() ? "on" : "off");
        } else if (auto* spin = dynamic_cast<skin::ControlSpin*>(&sender)) {
            const int32_t i = spin->index();
            const std::u16string text = i < int32_t(spin->items().size()) ? spin->items()[std::size_t(i)] : u"";
            emit(sender.name(), "change", std::to_string(i) + " " + ce::to_host_text(text));
        } else if (auto* grid = dynamic_cast<GalleryGrid*>(&sender)) {
            emit(sender.name(), "change", std::to_string(grid->current()));
        } else {
            emit(sender.name(), "change");
        }
    }
    void on_text_changed_broadcast(skin::Control& sender) override {
        if (auto* edit = dynamic_cast<skin::ControlEdit*>(&sender))
            emit(sender.name(), "text", ce::to_host_text(edit->get_text()));
    }
    void on_position_request_broadcast(skin::Control& sender, double position) override {
        emit(sender.name(), "position", fixed2(position));
        // The volume follows the stylus; the level bar is the input's.
        if (sender.name() == u"trkVolume") static_cast<skin::ControlTrack&>(sender).set_position(position);
    }
    void on_item_click_broadcast(skin::Control& sender, const skin::GridItemRecord& item) override {
        emit(sender.name(), "item", std::to_string(item.column) + "," + std::to_string(item.row));
    }
    void on_item_alternative_click_broadcast(skin::Control& sender, const skin::GridItemRecord& item) override {
        emit(sender.name(), "context", std::to_string(item.column) + "," + std::to_string(item.row));
    }
    void on_header_click_broadcast(skin::Control& sender, const skin::GridHeaderRecord& header) override {
        emit(sender.name(), "header", std::to_string(header.column));
    }
    void on_menu_item_click_broadcast(const std::u16string& id) override {
        emit(u"Menu", "choose", ce::to_host_text(id));
        if (skin::switch_language(properties(), registry_subkey, id)) {
            emit(u"Menu", "language", ce::to_host_text(skin::language_title(properties().language_file())));
            return;
        }
        if (id == u"Quit") {
            quit_all();
        } else if (id == u"Back") {
            close();
        } else if (page_of_form(id)) {
            open_page(id);
        }
    }
    void on_menu_build_broadcast(skin::MenuItem& item) override {
        if (item.id != u"Menu") return;
        if (!parent()) {
            for (const Page& p : pages) item.children.push_back(skin::MenuItem(p.form, translate(p.caption_key)));
        } else {
            item.children.push_back(skin::MenuItem(u"Back", translate(u"Back")));
        }
        skin::add_language_menu(properties(), item);
        item.children.push_back(skin::MenuItem(u"Quit", translate(u"Quit")));
    }
    bool on_keydown(skin::KeyCode key) override {
        if (Form::on_keydown(key)) return true;
        // The Back key (and Esc) leaves a page.
        if (key != skin::KEY_BACKSPACE && key != skin::KEY_ESC) return false;
        if (!parent()) return false;
        // In an edit field Back deletes, even in an empty one: the
        // Smartphone's own field takes the key without saying so, and the
        // key comes twice there (the key and its character), so the
        // press that empties the field would leave the page too.
        if (dynamic_cast<skin::ControlEdit*>(focused())) return false;
        // A Smartphone hands the Back key over twice (the key and its
        // character): the page leaves once.
        if (leaving_) return true;
        leaving_ = true;
        emit(form_name(), "back");
        close();
        return true;
    }
    void on_other_instance_started(const std::u16string& command_line) override {
        emit(u"Gallery", "command", ce::to_host_text(command_line));
        Form::on_other_instance_started(command_line);
    }

    void run() {
        // Reported from inside the modal loop, once the window shows and
        // takes taps.
        shown_timer_ = set_timer(0.01);
        do_modal();
    }
    void on_timer(int32_t id) override {
        if (id == shown_timer_) {
            kill_timer(shown_timer_);
            shown_timer_ = 0;
            emit(form_name(), "shown");
        }
        Form::on_timer(id);
    }

protected:
    std::u16string translate(const std::u16string& key) { return properties().translate(key); }

public:
    void open_page(std::u16string form);

private:
    // Quit closes every open form, the innermost first.
    void quit_all() {
        quitting = true;
        close();
    }

public:
    static inline bool quitting = false;

private:
    int32_t shown_timer_ = 0;
    bool leaving_ = false;

private:
    skin::ControlMenuMain menu_main_;
    skin::ControlSoftKeyItem left_;
    skin::ControlSoftKeyMenu menu_;
};

class ButtonsPage : public GalleryForm {
public:
    ButtonsPage(Form* parent, skin::Properties& properties)
        : GalleryForm(parent, properties, u"FormButtons"),
          loud_(*this, u"chkLoud", skin::MODE_NORMAL),
          keep_(*this, u"chkKeep", skin::MODE_NORMAL),
          back_(*this, u"skBack", skin::MODE_NORMAL),
          forward_(*this, u"skForward", skin::MODE_NORMAL) {
        // The states a tap cannot hold still for a look: one kept pressed,
        // one disabled, one focused.
        if (auto* b = find<skin::ControlButtonBase>(u"btnPressed")) b->set_key_pressed(true);
        if (auto* b = find<skin::ControlButtonBase>(u"btnDisabled")) b->set_enabled(false);
        if (auto* b = find<skin::ControlButtonBase>(u"btnFocused")) b->take_focus();
    }

private:
    skin::ControlCheck loud_, keep_;
    skin::SeekButton back_, forward_;
};

class TextsPage : public GalleryForm {
public:
    TextsPage(Form* parent, skin::Properties& properties)
        : GalleryForm(parent, properties, u"FormTexts"), notes_(*this, u"svNotes") {
        if (auto* label = find<skin::Control>(u"lblDisabled")) label->set_enabled(false);
        notes_.apply_bounds();
    }

private:
    NotesView notes_;
};

class EditsPage : public GalleryForm {
public:
    EditsPage(Form* parent, skin::Properties& properties)
        : GalleryForm(parent, properties, u"FormEdits"),
          name_(*this, u"edName", skin::MODE_NORMAL),
          topic_(*this, u"edTopic", skin::MODE_NORMAL),
          pin_(*this, u"edPin", skin::MODE_NORMAL) {
        place_caret_and_selection();
        name_.take_focus();
    }
    void reload() override {
        GalleryForm::reload();
        place_caret_and_selection();
    }

private:
    // The carets after the name and the PIN; the topic's last word selected.
    void place_caret_and_selection() {
        const auto end = [](const skin::ControlEdit& e) { return static_cast<int32_t>(e.get_text().size()); };
        name_.set_selection(end(name_), end(name_));
        pin_.set_selection(end(pin_), end(pin_));
        const std::u16string topic = topic_.get_text();
        const std::size_t space = topic.rfind(u' ');
        topic_.set_selection(space == std::u16string::npos ? 0 : int32_t(space + 1), end(topic_));
    }

    skin::ControlEdit name_, topic_, pin_;
};

class GridPage : public GalleryForm {
public:
    GridPage(Form* parent, skin::Properties& properties)
        : GalleryForm(parent, properties, u"FormGrid"), grid_(*this, u"grdFiles") {
        grid_.refresh();
        grid_.take_focus();
    }

private:
    GalleryGrid grid_;
};

class ValuesPage : public GalleryForm {
public:
    ValuesPage(Form* parent, skin::Properties& properties)
        : GalleryForm(parent, properties, u"FormValues"),
          volume_(*this, u"trkVolume", skin::MODE_NORMAL),
          level_(*this, u"prgLevel", skin::MODE_NORMAL),
          boost_(*this, u"spnBoost", skin::MODE_NORMAL),
          day_(*this, u"spnDay", skin::MODE_NORMAL) {
        // The bars take no keys, so a tap on one leaves the focus where it is.
        volume_.set_want_focus(false);
        level_.set_want_focus(false);
        volume_.set_position(0.6);
        level_.set_position(0.72);
        boost_.set_cyclic(false);
        day_.set_cyclic(true);
        fill_items();
        day_.set_index(3);
        boost_.take_focus();
        built_ = true;
    }
    // Thursday is the program's choice, not a change the user made.
    void on_change_broadcast(skin::Control& sender) override {
        if (built_) GalleryForm::on_change_broadcast(sender);
    }
    void reload() override {
        GalleryForm::reload();
        fill_items();
    }

private:
    void fill_items() {
        boost_.items() = {translate(u"Off"), translate(u"Boost2"), translate(u"Boost4")};
        boost_.update();
        day_.items().clear();
        for (const char16_t* key : {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"})
            day_.items().push_back(translate(key));
        day_.update();
    }

    skin::ControlProgress volume_, level_;
    skin::ControlSpin boost_, day_;
    bool built_ = false;
};

class PanelPage : public GalleryForm {
public:
    PanelPage(Form* parent, skin::Properties& properties) : GalleryForm(parent, properties, u"FormPanel") {}
};

class MessageForm : public GalleryForm {
public:
    MessageForm(Form* parent, skin::Properties& properties) : GalleryForm(parent, properties, u"FormMessage") {
        if (auto* yes = find<skin::Control>(u"btnYes")) yes->take_focus();
    }
    void on_click_broadcast(skin::Control& sender, const skin::ClickRecord& click) override {
        if (sender.name() == u"btnYes" || sender.name() == u"btnNo") {
            emit(sender.name(), "click");
            emit(form_name(), "answer", sender.name() == u"btnYes" ? "yes" : "no");
            close();
            return;
        }
        GalleryForm::on_click_broadcast(sender, click);
    }
};

// By value: the id of a menu entry goes with the menu while the page runs.
void GalleryForm::open_page(std::u16string form) {
    std::unique_ptr<GalleryForm> page;
    if (form == u"FormButtons")
        page = std::make_unique<ButtonsPage>(this, properties());
    else if (form == u"FormTexts")
        page = std::make_unique<TextsPage>(this, properties());
    else if (form == u"FormEdits")
        page = std::make_unique<EditsPage>(this, properties());
    else if (form == u"FormGrid")
        page = std::make_unique<GridPage>(this, properties());
    else if (form == u"FormValues")
        page = std::make_unique<ValuesPage>(this, properties());
    else if (form == u"FormPanel")
        page = std::make_unique<PanelPage>(this, properties());
    else if (form == u"FormMessage")
        page = std::make_unique<MessageForm>(this, properties());
    if (!page) return;
    page->run();
    // Reported once its window is gone and this form takes taps again.
    page.reset();
    emit(form, "closed");
    if (quitting) close();
}

// --- Files the gallery brings onto the device.
fs::path program_folder() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return fs::path(std::string(buffer, std::size_t(n))).parent_path();
}

// Copies the built gallery skin and the skin folders whose pictures it
// borrows into "\Temp\gallery\skins"; the device path of the skin, or
// empty when the build has none.
std::u16string copy_built_skin(const fs::path& skins) {
    std::error_code ec;
    if (!fs::is_regular_file(skins / "gallery" / "gallery.skin", ec)) return {};
    const fs::path target = ce::device_root() / "Temp" / "gallery" / "skins";
    for (const char* folder : {"gallery", "default", "settings"}) {
        fs::create_directories(target / folder, ec);
        for (const auto& entry : fs::directory_iterator(skins / folder, ec))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), target / folder / entry.path().filename(),
                              fs::copy_options::update_existing, ec);
    }
    return u"\\Temp\\gallery\\skins\\gallery\\gallery.skin";
}

// A host skin file given on the command line: its folder comes along.
std::u16string copy_host_skin(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return {};
    const fs::path target = ce::device_root() / "Temp" / "gallery" / "own";
    fs::remove_all(target, ec);
    fs::create_directories(target, ec);
    for (const auto& entry : fs::directory_iterator(file.parent_path(), ec))
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), target / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
    return u"\\Temp\\gallery\\own\\" + narrow_to_wide(file.filename().string());
}

// The gallery's language files go into the program folder, where the
// language menu finds them.
void install_languages(const fs::path& skins) {
    std::error_code ec;
    const fs::path folder = ce::device_root() / "Windows";
    fs::create_directories(folder, ec);
    for (const auto& entry : fs::directory_iterator(skins / "gallery", ec))
        if (entry.path().extension() == ".lng")
            fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
}

int usage() {
    std::fprintf(stderr, "usage: gallery [--skin SKIN] [--page FORM]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string skin_argument, start_page;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--skin" && i + 1 < argc) {
            skin_argument = argv[++i];
        } else if (a == "--page" && i + 1 < argc) {
            start_page = argv[++i];
        } else {
            return usage();
        }
    }
    if (!start_page.empty() && !page_of_form(narrow_to_wide(start_page))) {
        std::fprintf(stderr, "gallery: no page %s\n", start_page.c_str());
        return usage();
    }
    if (Application::show_running_instance_open_bracket(narrow_to_wide(start_page), u"Gallery")) {
        std::printf("forwarded\n");
        return 0;
    }
    const fs::path skins = program_folder() / "skins";
    std::u16string path;
    if (skin_argument.empty()) {
        path = copy_built_skin(skins);
    } else if (skin_argument[0] == '\\') {
        path = narrow_to_wide(skin_argument);
    } else {
        path = copy_host_skin(fs::absolute(skin_argument));
    }
    const skin::Point screen = skin::get_screen_size();
    skin::Properties properties(path, screen, {0, 0});
    if (path.empty() || !properties.has_skin() || !properties.check_version(u"", screen)) {
        std::fprintf(stderr, "gallery: %s holds no skin for this device\n",
                     skin_argument.empty() ? (skins / "gallery" / "gallery.skin").c_str() : skin_argument.c_str());
        return 1;
    }
    install_languages(skins);
    skin::load_start_language(properties, registry_subkey);
    skin::use_device_menu_managers();
    {
        Application application(nullptr, u"Gallery");
        GalleryForm index(nullptr, properties, u"FormGallery");
        Application::show_running_instance_close_bracket();
        if (auto* first = index.find<skin::Control>(pages[0].button)) first->take_focus();
        emit(index.form_name(), "shown");
        if (!start_page.empty()) {
            // Over the index, as a tap on its button would open it.
            index.show(true);
            index.open_page(narrow_to_wide(start_page));
        }
        if (!GalleryForm::quitting) index.do_modal();
        emit(index.form_name(), "closed");
    }
    skin::release_screen_dc();
    return 0;
}
