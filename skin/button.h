// Clickable controls. A button is pressed by the pointer, by a key (the
// action key while focused, or its bound key) or from outside, is painted
// in one of six states with its text and bound key, and reports clicks as
// events. What differs between platforms and window roles (a caption that
// becomes the window title, the title-bar OK button, a soft key, a close
// command) lives in the button's implementation object, which the button
// owns and tells about every change.
#pragma once

#include "skin/control.h"
#include "skin/look.h"

#include <cstdint>
#include <memory>
#include <string>

namespace skin {

class ControlButtonBase;

// The roles a skin gives a button by its "Action" name; the role picks the
// button's implementation for the platform.
enum class Action : int32_t {
    NOTHING = 0,
    CAPTION = 1,
    BORDER_LEFT = 2,
    BORDER_RIGHT = 3,
    BORDER_BOTTOM = 4,
    BORDER_TOP = 5,
    CORNER_BOTTOM_LEFT = 6,
    CORNER_BOTTOM_RIGHT = 7,
    CORNER_TOP_LEFT = 8,
    CORNER_TOP_RIGHT = 9,
    BUTTON_CLOSE = 10,
    BUTTON_MINIMIZE = 11,
    BUTTON_MAXIMIZE = 12,
    BUTTON_SYSMENU = 13,
    BUTTON_OK = 14,
    BUTTON_CANCEL = 15,
    BUTTON_YES = 16,
    BUTTON_NO_MENU = 17,
    BUTTON_SIMPLE_OK = 18,
};

// The action of an exact, case-sensitive name; false for an unknown one.
bool action_from_name(const std::u16string& name, int32_t& action);
// The name of an action in the table, or null.
const char16_t* action_name(int32_t action);

// The platform side of one button. Drawn: the skin paints the button and
// pointer hits count; focusable: the button may take the focus. Every
// operation is told after the button changed; this base does nothing.
class ControlButtonImpl {
public:
    ControlButtonImpl(ControlButtonBase& button, bool drawn, bool focusable)
        : button_(button), drawn_(drawn), focusable_(focusable) {}
    virtual ~ControlButtonImpl() = default;
    ControlButtonImpl(const ControlButtonImpl&) = delete;
    ControlButtonImpl& operator=(const ControlButtonImpl&) = delete;

    virtual void set_text(const std::u16string&) {}
    virtual void on_visible_changed(bool) {}
    virtual void on_enabled_changed(bool) {}
    virtual void on_checked_changed(bool) {}
    virtual void on_click(const ClickRecord&) {}
    virtual void on_pointer_down(Point, bool) {}
    virtual void on_pointer_move(Point) {}
    virtual void on_pointer_up(Point, bool) {}

    ControlButtonBase& button() const { return button_; }
    bool drawn() const { return drawn_; }
    bool focusable() const { return focusable_; }

private:
    ControlButtonBase& button_;
    bool drawn_;
    bool focusable_;
};

class ControlButtonBase : public Control {
public:
    // Reads nothing and makes no implementation: each subclass reads the
    // button properties and makes its own. Until then the button paints
    // nothing, is never hit and takes no focus.
    ControlButtonBase(Container& container, const std::u16string& name, ControlMode mode);
    ~ControlButtonBase() override;

    // Stores a different text, tells the implementation, repaints.
    virtual void set_text(const std::u16string& text);
    // The implementation's click, then the click event.
    virtual void on_click(const ClickRecord& click);
    // Raises the state-changed event.
    virtual void on_pressed_changed(bool pressed);
    // The looks to paint with.
    virtual const ButtonLooks& looks() const { return looks_; }

    // A click as by a key (false and the centre); nothing while disabled.
    void click();
    // Presses or releases the button on behalf of another control; the
    // release clicks when nothing else holds the button down.
    void set_key_pressed(bool flag);

    void on_menu_item_click_broadcast(const std::u16string& id) override;
    bool is_bound_key(KeyCode key) override;
    bool wants_focus() override;
    void on_focus_lost() override;
    void on_visible_changed(bool flag) override;
    void on_enabled_changed(bool flag) override;
    void paint(Canvas& canvas, Point area_position, Point area_size) override;
    bool hit_test(Point point) override;
    void on_pointer_enter() override { invalidate(); }
    void on_pointer_leave() override { invalidate(); }
    void on_pointer_move(Point point) override;
    void on_pointer_down(Point point, bool double_click) override;
    void on_pointer_up(Point point, bool double_click) override;
    bool on_keydown(KeyCode key) override;
    bool on_keyup(KeyCode key) override;
    void reload() override;

    // The state the button is painted in now.
    ButtonState state();
    bool is_pressed() const { return pointer_pressed_ || key_pressed_ || outside_pressed_; }
    Point centre() const { return {position().x + size().x / 2, position().y + size().y / 2}; }

    const std::u16string& text() const { return text_; }
    int32_t action() const { return action_; }
    void set_action(int32_t action) { action_ = action; }
    KeyCode bind_key() const { return bind_key_; }
    void set_bind_key(KeyCode key) { bind_key_ = key; }
    const Look& bind_look() const { return bind_look_; }
    Point bind_size() const { return bind_size_; }
    Point border_min() const { return border_min_; }
    Point border_max() const { return border_max_; }
    int32_t h_alignment() const { return h_alignment_; }
    int32_t v_alignment() const { return v_alignment_; }
    // Null while the button is being built.
    ControlButtonImpl* impl() const { return impl_.get(); }

protected:
    // The button properties of the skin, in their reading order.
    void load_button_properties();
    // The old implementation goes before its successor is made (drop, then
    // set), so that a soft key leaves the form before the next one joins.
    void drop_impl() { impl_.reset(); }
    void set_impl(std::unique_ptr<ControlButtonImpl> impl) { impl_ = std::move(impl); }
    // Stores the text without telling anybody.
    void store_text(const std::u16string& text) { text_ = text; }
    const ButtonLooks& plain_looks() const { return looks_; }

private:
    // Calls on_pressed_changed when the pressed state moved from old.
    void pressed_moved(bool old);

    Point border_min_;
    Point border_max_;
    std::unique_ptr<ControlButtonImpl> impl_;
    int32_t action_ = 0;
    ButtonLooks looks_;
    KeyCode bind_key_ = KEY_NONE;
    Look bind_look_;
    Point bind_size_;
    int32_t h_alignment_ = 1;
    int32_t v_alignment_ = 1;
    bool pointer_pressed_ = false;
    bool key_pressed_ = false;
    bool outside_pressed_ = false;
    std::u16string text_;
};

// The skin's "Auto.Button": its implementation follows its Action and the
// platform (create_button_impl), and is made anew at every reload and
// want-focus change.
class ControlButton : public ControlButtonBase {
public:
    ControlButton(Container& container, const std::u16string& name, ControlMode mode);

    void set_want_focus(bool flag) override;
    void reload() override;
};

}  // namespace skin
