// The framework's single-line text field. On a Pocket PC it edits by
// itself: text, a blinking caret and a selection drawn from skin pictures,
// typed text, caret keys, the pointer, the clipboard and a context menu.
// On a Smartphone a native edit window lies over its rectangle and edits;
// the skin then draws only the background. A password character shows
// every character as that one and keeps the text off the clipboard.
#pragma once

#include "skin/control.h"
#include "skin/edit_impl.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skin {

class MenuItem;

// Shows a context menu of root's children at a point of the form's client
// area and answers the chosen item's id (empty when dismissed).
using EditMenuRunner = std::function<std::u16string(Form& form, const MenuItem& root, Point point)>;
// Replaces how the field shows its context menu (an empty runner: the
// default, show_context_menu).
void set_edit_menu_runner(EditMenuRunner runner);

class ControlEdit : public Control {
public:
    ControlEdit(Container& container, const std::u16string& name, ControlMode mode);
    ~ControlEdit() override;

    virtual void on_text_changed();
    virtual void on_action(const ClickRecord& click);

    bool focus_native_window() override;
    void on_focus_gained() override;
    void on_focus_lost() override;
    void on_visible_changed(bool flag) override;
    void paint(Canvas& canvas, Point area_position, Point area_size) override;
    bool hit_test(Point point) override;
    void on_pointer_enter() override { invalidate(); }
    void on_pointer_leave() override { invalidate(); }
    void on_pointer_move(Point point) override;
    void on_pointer_down(Point point, bool double_click) override;
    void on_pointer_up(Point point, bool double_click) override;
    void on_alternative_pointer_down(Point, bool) override {}
    void on_alternative_pointer_up(Point point, bool flag) override;
    bool on_text(const std::u16string& text) override;
    bool on_keydown(KeyCode key) override;
    void on_timer(int32_t id) override;
    void set_bounds(Point position, Point size) override;
    void reload() override;

    void load_properties();
    void set_text(const std::u16string& text);
    std::u16string get_text() const { return text_; }
    // Both limited to 0 .. the text's length.
    void set_selection(int32_t anchor, int32_t caret);
    void insert_text(const std::u16string& text);
    void delete_selection();
    void copy();
    void paste();
    // The character boundary nearest to a window point.
    int32_t char_at(Point point) const;
    // 0: the text shows as it is.
    void set_password_char(char16_t c);

    // The context menu's items for the current text and selection, and
    // what choosing one of them does.
    MenuItem context_menu() const;
    void run_menu_command(const std::u16string& id);

    ControlEditImpl* impl() const { return impl_.get(); }
    bool self_editing() const { return impl_ && impl_->self_editing(); }
    int32_t anchor() const { return anchor_; }
    int32_t caret() const { return caret_; }
    bool selecting() const { return selecting_; }
    int32_t blink_phase() const { return blink_phase_; }
    int32_t text_offset() const { return text_offset_; }
    bool caret_shown();
    char16_t password_char() const { return password_char_; }
    Point border_min() const { return border_min_; }
    Point border_max() const { return border_max_; }
    // The selection band of the last paint in window coordinates (its
    // width 0 when nothing was painted).
    Point band_position() const { return band_position_; }
    Point band_size() const { return band_size_; }

    // The field's text changed without set_text (the native window's own
    // editing): stored, limits kept, raised.
    void take_native_text(const std::u16string& text);

private:
    const std::u16string& shown_text();
    void rebuild_offsets();
    int32_t width_before(int32_t index) const;
    int32_t length() const { return static_cast<int32_t>(text_.size()); }
    bool has_selection() const { return anchor_ != caret_; }
    void move_caret(int32_t target, bool extend);
    void replace(int32_t from, int32_t to, const std::u16string& with);
    void show_context_menu_at(Point point);
    void draw_text(Canvas& canvas);

    std::unique_ptr<ControlEditImpl> impl_;
    PictureRef normal_, highlighted_, disabled_, selection_, normal_focused_, highlighted_focused_;
    FontRef normal_font_, disabled_font_;
    Color normal_color_{0, 0, 0, 255};
    Color disabled_color_{0, 0, 0, 255};
    Color selection_color_{0, 0, 0, 255};
    Color selection_focused_color_{0, 0, 0, 255};
    Point press_point_;
    std::u16string text_;
    int32_t anchor_ = 0;
    int32_t caret_ = 0;
    int32_t blink_phase_ = 0;
    int32_t blink_period_ = 10;
    int32_t caret_width_ = 1;
    Point border_min_;
    Point border_max_;
    bool selecting_ = false;
    int32_t text_offset_ = 0;
    std::vector<int32_t> offsets_;
    char16_t password_char_ = 0;
    std::u16string masked_;
    Point band_position_;
    Point band_size_;
};

}  // namespace skin
