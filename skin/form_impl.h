// The platform side of a Form: its window, hooked so that platform messages
// become the framework's calls (pointer with capture, keys as KeyCodes,
// text, timers, size, activation, close requests, screen changes and the
// command lines of a second start); double-buffered painting; the modal
// message loop; the title bar's OK button; the work area.
#pragma once

#include "skin/key_code.h"
#include "skin/menu_manager.h"
#include "skin/screen_metrics.h"
#include "skin/subclassed_window.h"

#include "platform/gdi/gdi.h"
#include "platform/window/message_queue.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace skin {

class Control;
class Form;
class Properties;

// Message numbers the form window uses among itself.
constexpr ce::UINT WM_FORM_KEY = ce::WM_USER + 2;            // virtual key, character or 0
constexpr ce::UINT WM_FORM_SETTINGS = ce::WM_USER + 4;       // as WM_WININICHANGE
constexpr ce::UINT WM_FORM_END = ce::WM_USER + 33;           // the form's modal run ends
constexpr ce::UINT WM_FORM_COMMAND_LINE = ce::WM_USER + 34;  // a received command line waits
// wParam of WM_WININICHANGE: the work area changed (as the shell says it
// after a screen change, or as older shells did), the input panel changed.
constexpr ce::WPARAM SETTING_WORK_AREA = 0x3002;
constexpr ce::WPARAM SETTING_WORK_AREA_OLD = 47;
constexpr ce::WPARAM SETTING_INPUT_PANEL = 224;
// The longest forwarded command line taken, in bytes.
constexpr ce::DWORD max_command_line_bytes = 32 * 1024;

// A button that the title bar's OK button clicks.
class OkButton {
public:
    virtual ~OkButton() = default;
    virtual Control& ok_control() = 0;
    virtual void click() = 0;
};

class FormImpl : public SubclassedWindow {
public:
    static std::unique_ptr<FormImpl> create_for_form(Form* parent, Form& form, Properties& properties,
                                                     const std::u16string& name);
    static std::unique_ptr<FormImpl> create(ce::HWND parent, Properties& properties, const std::u16string& name,
                                            bool visible);
    ~FormImpl() override;

    ce::LRESULT window_proc(ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam, bool& pass_on) override;

    void bind(Form& form) { form_ = &form; }
    Form* form() const { return form_; }
    MenuManager* menu_manager() const { return menu_manager_.get(); }

    void bring_to_front();
    void register_button_ok(OkButton& button);
    void unregister_button_ok(OkButton& button);
    void set_focus_if_activated();

    void invalidate_rect(Point position, Point size);
    void reset_paint_buffer();
    bool flicker() const { return flicker_; }
    Point invalid_position() const { return invalid_position_; }
    Point invalid_size() const { return invalid_size_; }
    const std::deque<std::u16string>& received_command_lines() const { return command_lines_; }

    // Set when the form's end message arrives during its modal run; the
    // loop of that run ends as soon as it is in control again.
    bool end_requested() const { return end_requested_; }
    void clear_end_request() { end_requested_ = false; }

    // The form window of a window of this process, or null.
    static FormImpl* from_window(ce::HWND hwnd);

private:
    FormImpl(ce::HWND parent, Properties& properties, const std::u16string& name, bool visible);

    void paint();
    void pointer_press(Point point, bool double_click);
    void pointer_release(Point point);
    void drop_back_buffer();

    std::unique_ptr<MenuManager> menu_manager_;
    std::deque<std::u16string> command_lines_;
    std::vector<OkButton*> ok_buttons_;
    bool button_down_ = false;
    bool double_click_ = false;
    Point last_release_{-1, -1};
    bool flicker_ = false;
    Point invalid_position_;
    Point invalid_size_;
    ce::HBITMAP back_buffer_ = nullptr;
    Form* form_ = nullptr;
    bool end_requested_ = false;
};

void register_form_window_class();
// Shows or hides the input panel for the form's window (not on a Smartphone).
void set_sip_preference(Form& form, bool up);
// The key that activates the focused control.
inline KeyCode action_key() {
    return KEY_ENTER;
}
// The area forms may use; with consider_input_panel, a shown input panel
// shortens it.
WorkArea get_work_area(bool consider_input_panel);

// The modal loop of Form::do_modal, and one message of it.
void run_message_loop(Form& form);
bool pretranslate_message(const ce::MSG& message);

}  // namespace skin
