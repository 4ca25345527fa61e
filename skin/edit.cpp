#include "skin/edit.h"

#include "foundation/log.h"
#include "skin/container.h"
#include "skin/edit_clipboard.h"
#include "skin/form.h"
#include "skin/form_impl.h"
#include "skin/menu_item.h"
#include "skin/popup_menu.h"
#include "skin/shell_calls.h"

#include <algorithm>

namespace skin {

namespace {

bool is_blank(char16_t c) {
    return c <= 32;
}

EditMenuRunner& menu_runner() {
    static EditMenuRunner runner;
    return runner;
}

constexpr const char16_t* password_sentinel = u"Iary";

}  // namespace

void set_edit_menu_runner(EditMenuRunner runner) {
    menu_runner() = std::move(runner);
}

ControlEdit::ControlEdit(Container& container, const std::u16string& name, ControlMode mode)
    : Control(container, name, mode) {
    text_ = get_string(u"Text", u"");
    set_context_gesture(true);
    load_properties();
    set_bounds(position(), size());
    if (self_editing()) set_timer(0.05);
}

ControlEdit::~ControlEdit() {
    kill_timer();
    impl_.reset();
}

void ControlEdit::load_properties() {
    impl_.reset();
    border_min_ = get_point(u"BorderMin", {0, 0});
    border_max_ = get_point(u"BorderMax", border_min_);
    normal_ = get_picture(u"Normal", PictureRef());
    normal_font_ = get_font(u"Normal", FontRef());
    normal_color_ = get_color(u"Normal", {0, 0, 0, 255});
    highlighted_ = get_picture(u"Highlighted", normal_);
    disabled_ = get_picture(u"Disabled", normal_);
    disabled_font_ = get_font(u"Disabled", normal_font_);
    disabled_color_ = get_color(u"Disabled", normal_color_);
    selection_ = get_picture(u"Selection", PictureRef());
    selection_color_ = get_color(u"Selection", normal_color_);
    selection_focused_color_ = get_color(u"SelectionFocused", selection_color_);
    highlighted_focused_ = get_picture(u"HighlightedFocused", highlighted_);
    normal_focused_ = get_picture(u"NormalFocused", normal_);
    report_unsupported_string(u"InputMode");
    report_unsupported_int(u"Readonly");
    // One character masks the text; the sentinel or an empty text leaves
    // it as it is; anything else is a skin mistake worth a box.
    const std::u16string password = get_string(u"PasswordChar", password_sentinel);
    password_char_ = 0;
    if (password.size() == 1 && password[0] >= 32)
        password_char_ = password[0];
    else if (password != password_sentinel && !password.empty())
        show_ok_box(get_form().window(), u"PasswordChar", u"Unsupported");
    caret_width_ = 1;
    impl_ = create_edit_impl(*this);
    impl_->move(position(), size());
    impl_->set_input_mode(u"");
    impl_->set_readonly(false);
    impl_->set_password_char(password_char_);
    impl_->set_text(text_);
    impl_->show(is_visible());
    rebuild_offsets();
}

void ControlEdit::reload() {
    Control::reload();
    load_properties();
}

void ControlEdit::on_text_changed() {
    on_text_changed_broadcast(*this);
}

void ControlEdit::on_action(const ClickRecord& click) {
    on_click_broadcast(*this, click);
}

bool ControlEdit::focus_native_window() {
    return impl_ && impl_->take_focus();
}

void ControlEdit::on_visible_changed(bool flag) {
    if (impl_) impl_->show(flag);
}

void ControlEdit::set_bounds(Point position, Point size) {
    if (impl_) impl_->move(position, size);
    Control::set_bounds(position, size);
}

// --- Text and selection.

void ControlEdit::set_password_char(char16_t c) {
    if (c == password_char_) return;
    password_char_ = c;
    if (impl_) impl_->set_password_char(c);
    rebuild_offsets();
    invalidate();
}

const std::u16string& ControlEdit::shown_text() {
    if (!password_char_) return text_;
    masked_.assign(text_.size(), password_char_);
    return masked_;
}

void ControlEdit::rebuild_offsets() {
    const std::u16string& shown = shown_text();
    const FontRef& font = is_enabled() ? normal_font_ : disabled_font_;
    offsets_.clear();
    for (std::size_t i = 0; i < shown.size(); ++i) offsets_.push_back(font.text_extent(shown.substr(0, i + 1)).x);
}

int32_t ControlEdit::width_before(int32_t index) const {
    if (index <= 0 || offsets_.empty()) return 0;
    return offsets_[std::min<std::size_t>(std::size_t(index), offsets_.size()) - 1];
}

void ControlEdit::set_text(const std::u16string& text) {
    if (text == text_) return;
    const int32_t old_end = length();
    text_ = text;
    if (impl_) impl_->set_text(text_);
    rebuild_offsets();
    const int32_t anchor = anchor_ == old_end ? length() : anchor_;
    const int32_t caret = caret_ == old_end ? length() : caret_;
    set_selection(anchor, caret);
    // set_selection leaves indices it thinks unchanged alone: those past
    // the new end are limited here.
    anchor_ = std::min(anchor_, length());
    caret_ = std::min(caret_, length());
    on_text_changed();
    invalidate();
}

void ControlEdit::take_native_text(const std::u16string& text) {
    text_ = text;
    rebuild_offsets();
    anchor_ = std::min(anchor_, length());
    caret_ = std::min(caret_, length());
    on_text_changed();
}

void ControlEdit::set_selection(int32_t anchor, int32_t caret) {
    if (anchor == anchor_ && caret == caret_) return;
    anchor_ = std::clamp(anchor, 0, length());
    caret_ = std::clamp(caret, 0, length());
    if (impl_) impl_->select(anchor_, caret_);
    invalidate();
}

void ControlEdit::replace(int32_t from, int32_t to, const std::u16string& with) {
    from = std::clamp(from, 0, length());
    to = std::clamp(to, from, length());
    const std::u16string before = text_;
    text_.replace(std::size_t(from), std::size_t(to - from), with);
    anchor_ = caret_ = from + static_cast<int32_t>(with.size());
    rebuild_offsets();
    if (text_ != before) on_text_changed();
    invalidate();
}

void ControlEdit::insert_text(const std::u16string& text) {
    replace(std::min(anchor_, caret_), std::max(anchor_, caret_), text);
}

void ControlEdit::delete_selection() {
    replace(std::min(anchor_, caret_), std::max(anchor_, caret_), u"");
}

void ControlEdit::copy() {
    // A masked text stays off the clipboard.
    if (password_char_) return;
    const int32_t lo = std::clamp(std::min(anchor_, caret_), 0, length());
    const int32_t hi = std::clamp(std::max(anchor_, caret_), lo, length());
    put_clipboard_text(text_.substr(std::size_t(lo), std::size_t(hi - lo)));
}

void ControlEdit::paste() {
    std::optional<std::u16string> taken = get_clipboard_text();
    if (!taken) return;
    std::u16string text = *taken;
    const auto cut = std::find_if(text.begin(), text.end(), [](char16_t c) { return c <= 31; });
    text.erase(cut, text.end());
    insert_text(text);
}

int32_t ControlEdit::char_at(Point point) const {
    const int32_t a = point.x - position().x - border_min_.x - text_offset_;
    if (a < 0) return 0;
    int32_t previous = 0;
    for (std::size_t i = 0; i < offsets_.size(); ++i) {
        if (a < (offsets_[i] + previous) / 2) return std::min(static_cast<int32_t>(i), length());
        previous = offsets_[i];
    }
    return std::min(static_cast<int32_t>(offsets_.size()), length());
}

// --- Pointer.

void ControlEdit::on_pointer_down(Point point, bool double_click) {
    if (!self_editing()) return;
    selecting_ = true;
    anchor_ = caret_ = char_at(point);
    if (double_click) {
        if (password_char_) {
            // A masked text has no words to show.
            anchor_ = 0;
            caret_ = length();
        } else {
            const std::size_t n = text_.size();
            std::size_t c = std::size_t(caret_);
            while (c < n && !is_blank(text_[c])) ++c;
            while (c < n && is_blank(text_[c])) ++c;
            std::size_t a = std::size_t(anchor_);
            while (a > 0 && is_blank(text_[a - 1])) --a;
            while (a > 0 && !is_blank(text_[a - 1])) --a;
            anchor_ = static_cast<int32_t>(a);
            caret_ = static_cast<int32_t>(c);
        }
    }
    press_point_ = point;
    invalidate();
}

void ControlEdit::on_pointer_move(Point point) {
    if (!selecting_) return;
    caret_ = char_at(point);
    invalidate();
}

void ControlEdit::on_pointer_up(Point point, bool double_click) {
    if (!selecting_) return;
    selecting_ = false;
    if (point != press_point_) caret_ = char_at(point);
    on_action(ClickRecord{double_click ? 1 : 0, point});
    invalidate();
    blink_phase_ = 0;
}

void ControlEdit::on_alternative_pointer_up(Point point, bool) {
    if (!self_editing()) return;
    show_context_menu_at(point);
}

// --- Typed text and keys.

bool ControlEdit::on_text(const std::u16string& text) {
    if (!self_editing()) return false;
    get_log() << u"on_text" << text << u"\n";
    if (selecting_) return true;
    // An empty text (an input method that gave up) changes nothing.
    if (text.empty()) return true;
    insert_text(text);
    blink_phase_ = 0;
    return true;
}

void ControlEdit::move_caret(int32_t target, bool extend) {
    target = std::clamp(target, 0, length());
    set_selection(extend ? anchor_ : target, target);
    blink_phase_ = 0;
}

bool ControlEdit::on_keydown(KeyCode key) {
    if (!self_editing() || selecting_) return false;
    const bool shift = is_modifier_down(KEY_SHIFT);
    const bool ctrl = is_modifier_down(KEY_CTRL);
    const KeyCode c = static_cast<KeyCode>(KEY_A + ('C' - 'A'));
    const KeyCode v = static_cast<KeyCode>(KEY_A + ('V' - 'A'));
    const KeyCode x = static_cast<KeyCode>(KEY_A + ('X' - 'A'));
    if ((ctrl && key == c) || (ctrl && key == KEY_INSERT)) {
        copy();
        return true;
    }
    if ((shift && key == KEY_INSERT) || (ctrl && key == v)) {
        paste();
        return true;
    }
    if ((ctrl && key == x) || (shift && key == KEY_DEL)) {
        if (password_char_) return true;
        copy();
        delete_selection();
        return true;
    }
    const std::size_t n = text_.size();
    switch (key) {
    case KEY_INSERT:
        return false;
    case KEY_LEFT: {
        int32_t target = std::max(caret_ - 1, 0);
        if (ctrl) {
            std::size_t i = std::size_t(std::min(caret_, length()));
            if (password_char_) i = 0;
            while (i > 0 && is_blank(text_[i - 1])) --i;
            while (i > 0 && !is_blank(text_[i - 1])) --i;
            target = static_cast<int32_t>(i);
        }
        move_caret(target, shift);
        break;
    }
    case KEY_RIGHT: {
        int32_t target = std::min(caret_ + 1, length());
        if (ctrl) {
            std::size_t i = std::size_t(std::max(caret_, 0));
            if (password_char_) i = n;
            while (i < n && !is_blank(text_[i])) ++i;
            while (i < n && is_blank(text_[i])) ++i;
            target = static_cast<int32_t>(i);
        }
        move_caret(target, shift);
        break;
    }
    case KEY_HOME:
        move_caret(0, shift);
        break;
    case KEY_END:
        move_caret(length(), shift);
        break;
    case KEY_BACKSPACE:
        if (has_selection())
            delete_selection();
        else if (caret_ > 0)
            replace(caret_ - 1, caret_, u"");
        blink_phase_ = 0;
        break;
    case KEY_DEL:
        if (has_selection())
            delete_selection();
        else if (caret_ < length())
            replace(caret_, caret_ + 1, u"");
        blink_phase_ = 0;
        break;
    case KEY_CONTEXT_MENU:
        show_context_menu_at({position().x + border_min_.x + text_offset_ + width_before(caret_),
                              position().y + border_min_.y + (size().y - border_min_.y - border_max_.y) / 2});
        break;
    default:
        return false;
    }
    invalidate();
    return true;
}

// --- Context menu.

MenuItem ControlEdit::context_menu() const {
    const bool selected = has_selection();
    // A masked text is never copied out.
    const bool can_copy = selected && !password_char_;
    const bool all_selected = std::min(anchor_, caret_) == 0 && std::max(anchor_, caret_) == length();
    MenuItem root(u"#ContextMenu#", u"");
    auto* self = const_cast<ControlEdit*>(this);
    const auto add = [&](const char16_t* id, const char16_t* caption, bool enabled) {
        MenuItem item(id, self->translate_with_default(id, caption));
        item.enabled = enabled;
        item.owner = self;
        root.children.push_back(item);
    };
    add(u"menuCut", u"Cut", can_copy);
    add(u"menuCopy", u"Copy", can_copy);
    add(u"menuPaste", u"Paste", true);
    add(u"menuDelete", u"Delete", selected);
    root.children.add_separator();
    add(u"menuSelectAll", u"Select All", !text_.empty() && !all_selected);
    return root;
}

void ControlEdit::run_menu_command(const std::u16string& id) {
    if (id == u"menuCut") {
        if (password_char_) return;
        copy();
        delete_selection();
    } else if (id == u"menuCopy") {
        copy();
    } else if (id == u"menuPaste") {
        paste();
    } else if (id == u"menuDelete") {
        delete_selection();
    } else if (id == u"menuSelectAll") {
        set_selection(0, length());
    }
}

void ControlEdit::show_context_menu_at(Point point) {
    const MenuItem root = context_menu();
    const EditMenuRunner& runner = menu_runner();
    const std::u16string chosen = runner ? runner(get_form(), root, point) : show_context_menu(get_form(), root, point);
    run_menu_command(chosen);
}

// --- Caret, focus and painting.

bool ControlEdit::caret_shown() {
    return !selecting_ && blink_phase_ < blink_period_ / 2 && has_focus();
}

void ControlEdit::on_timer(int32_t) {
    if (!self_editing() || !has_focus()) return;
    const int32_t half = blink_period_ / 2;
    const bool before = blink_phase_ < half;
    blink_phase_ = (blink_phase_ + 1) % blink_period_;
    if (before != (blink_phase_ < half)) invalidate();
}

void ControlEdit::on_focus_gained() {
    if (is_enabled()) set_sip_preference(get_form(), true);
    invalidate();
    if (impl_) impl_->on_focus_gained();
}

void ControlEdit::on_focus_lost() {
    if (blink_phase_ != 0) {
        blink_phase_ = 0;
        invalidate();
    }
    set_sip_preference(get_form(), false);
    invalidate();
    if (impl_) impl_->on_focus_lost();
}

bool ControlEdit::hit_test(Point point) {
    if (!impl_) return false;
    const PictureRef& look = !is_enabled() ? disabled_ : is_hovered() ? highlighted_ : normal_;
    return !look.is_transparent_at(point, position(), size());
}

void ControlEdit::paint(Canvas& canvas, Point area_position, Point area_size) {
    // A message box during the property load can paint before the field
    // has its implementation again.
    if (!impl_) return;
    const bool focused = has_focus();
    const PictureRef& back = !is_enabled()             ? disabled_
                             : is_hovered() && focused ? highlighted_focused_
                             : is_hovered()            ? highlighted_
                             : focused                 ? normal_focused_
                                                       : normal_;
    back.draw(canvas, position(), size());
    if (self_editing()) draw_text(canvas);
    Control::paint(canvas, area_position, area_size);
}

void ControlEdit::draw_text(Canvas& canvas) {
    const Point box_at = position() + border_min_;
    const Point box_size = size() - border_min_ - border_max_;
    const int32_t cw = caret_width_;
    rebuild_offsets();
    anchor_ = std::min(anchor_, length());
    caret_ = std::min(caret_, length());

    // Keep the caret visible.
    const int32_t w = box_size.x - cw;
    const int32_t m = width_before(length());
    const int32_t o = width_before(caret_);
    if (m + text_offset_ < w) text_offset_ = w - m;
    if (text_offset_ > 0) text_offset_ = 0;
    if (o + text_offset_ < 0) text_offset_ = -o;
    if (o + text_offset_ > w) text_offset_ -= o + text_offset_ - w;

    const int32_t lo = std::min(anchor_, caret_);
    const int32_t hi = std::max(anchor_, caret_);
    const bool shows = caret_shown();
    const int32_t j = shows && caret_ < anchor_ ? cw : 0;
    const int32_t k = shows && caret_ >= anchor_ ? cw : 0;
    const int32_t band_from = std::max(0, text_offset_ + width_before(lo) + j);
    const int32_t band_to = std::min(box_size.x, text_offset_ + width_before(hi) + k);
    band_position_ = {box_at.x + band_from, box_at.y};
    band_size_ = {std::max(0, band_to - band_from), box_size.y};
    if (band_size_.x > 0) selection_.draw(canvas, band_position_, band_size_);

    const bool enabled = is_enabled();
    const FontRef& font = enabled ? normal_font_ : disabled_font_;
    const Color plain = enabled ? normal_color_ : disabled_color_;
    const Color selected = has_focus() ? selection_focused_color_ : selection_color_;
    const std::u16string& shown = shown_text();
    canvas.push_clip(box_at, box_size);
    // Runs of one colour; those before the caret end at their right edge,
    // the others begin at their left edge, so the caret's place is exact.
    const int32_t cuts[] = {0, lo, caret_, hi, length()};
    for (int32_t i = 0; i + 1 < 5; ++i) {
        const int32_t from = cuts[i];
        const int32_t to = cuts[i + 1];
        if (to <= from) continue;
        const std::u16string run = shown.substr(std::size_t(from), std::size_t(to - from));
        const Color color = from >= lo && to <= hi ? selected : plain;
        if (to <= caret_) {
            const int32_t right = box_at.x + text_offset_ + width_before(to);
            font.draw_text(canvas, color, run, {box_at.x, box_at.y}, {right - box_at.x, box_size.y}, 2, 1);
        } else {
            const int32_t left = box_at.x + text_offset_ + width_before(from);
            font.draw_text(canvas, color, run, {left, box_at.y}, {box_at.x + box_size.x - left, box_size.y}, 0, 1);
        }
    }
    canvas.pop_clip();
}

}  // namespace skin
