#include "skin/form_impl.h"

#include "foundation/application.h"
#include "foundation/log.h"
#include "foundation/platform_detection.h"
#include "foundation/registry.h"
#include "platform/display/virtual_keys.h"
#include "platform/system/clock.h"
#include "platform/window/ime.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "platform/window/window_table.h"
#include "skin/canvas.h"
#include "skin/form.h"
#include "skin/hdc_selector.h"
#include "skin/properties.h"
#include "skin/shell_calls.h"

#include <algorithm>
#include <map>

namespace skin {

namespace {

std::map<ce::HWND, FormImpl*>& live_windows() {
    static std::map<ce::HWND, FormImpl*> table;
    return table;
}

std::u16string class_name() {
    Application* app = Application::instance();
    if (!app) fatal_error(u"register_form_window_class", u"no application");
    return app->window_class_name();
}

Point point_of(ce::LPARAM lparam) {
    return {short(ce::LOWORD(lparam)), short(ce::HIWORD(lparam))};
}

std::u16string hex(const void* p) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%p", p);
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

// Whether the last key message that the loop dispatched made a character
// that is still on its way; that character belongs to the key.
bool character_follows_key = false;

// A control character that came without its key, as the key it stands for.
unsigned key_of_control_character(ce::WPARAM code) {
    switch (code) {
    case 8:
        return ce::VK_BACK;
    case 9:
        return ce::VK_TAB;
    case 13:
        return ce::VK_RETURN;
    case 27:
        return ce::VK_ESCAPE;
    default:
        return 0;
    }
}

}  // namespace

void register_form_window_class() {
    const std::u16string name = class_name();
    ce::WNDCLASS wc{};
    wc.style = ce::CS_DBLCLKS | ce::CS_HREDRAW | ce::CS_VREDRAW;
    wc.lpfnWndProc = ce::DefWindowProc;
    wc.hInstance = Application::instance()->instance_handle();
    wc.lpszClassName = name.c_str();
    ce::RegisterClass(&wc);  // a class made by an earlier form is fine
}

std::unique_ptr<FormImpl> FormImpl::create_for_form(Form* parent, Form& form, Properties& properties,
                                                    const std::u16string& name) {
    std::unique_ptr<FormImpl> impl(new FormImpl(parent ? parent->window() : nullptr, properties, name, true));
    impl->bind(form);
    return impl;
}

std::unique_ptr<FormImpl> FormImpl::create(ce::HWND parent, Properties& properties, const std::u16string& name,
                                           bool visible) {
    return std::unique_ptr<FormImpl>(new FormImpl(parent, properties, name, visible));
}

FormImpl::FormImpl(ce::HWND parent, Properties& properties, const std::u16string& name, bool visible) {
    menu_manager_ = make_menu_manager();
    std::uint32_t flicker = 0;
    read_registry_dword(u"HKEY_CURRENT_USER\\Software\\QUARN", u"Flicker", flicker);
    flicker_ = flicker != 0;
    register_form_window_class();
    ce::DWORD style = parent ? ce::WS_POPUP : (is_smartphone() ? 0 : ce::WS_SYSMENU);
    if (visible) style |= ce::WS_VISIBLE;
    style |= ce::WS_CLIPCHILDREN;
    const std::u16string title = properties.translate_with_default(
        name + u"_caption", properties.translate_with_default(u"skin_ProgramName", Application::instance()->name()));
    const ce::HWND hwnd =
        ce::CreateWindowEx(0, class_name().c_str(), title.c_str(), style, ce::CW_USEDEFAULT, 0, ce::CW_USEDEFAULT, 0,
                           parent, nullptr, Application::instance()->instance_handle(), nullptr);
    if (!hwnd) fatal_error(u"FormImpl::FormImpl", u"CreateWindow failed");
    ce::UpdateWindow(hwnd);
    live_windows()[hwnd] = this;
    attach(hwnd);
}

FormImpl::~FormImpl() {
    const ce::HWND window = hwnd();
    detach();
    live_windows().erase(window);
    if (window) ce::DestroyWindow(window);
    drop_back_buffer();
    ok_buttons_.clear();
    command_lines_.clear();
    menu_manager_.reset();
}

FormImpl* FormImpl::from_window(ce::HWND hwnd) {
    const auto it = live_windows().find(hwnd);
    return it == live_windows().end() ? nullptr : it->second;
}

void FormImpl::drop_back_buffer() {
    if (back_buffer_) ce::DeleteObject(back_buffer_);
    back_buffer_ = nullptr;
}

// --- Work area and input panel.

WorkArea get_work_area(bool consider_input_panel) {
    WorkArea area = get_work_area();
    if (is_smartphone() || !consider_input_panel) return area;
    ce::RECT visible{};
    if (input_panel_shown(visible)) area.size = {visible.right, visible.bottom - area.origin.y};
    return area;
}

void set_sip_preference(Form& form, bool up) {
    if (!is_smartphone()) prefer_input_panel(form.window(), up);
}

// --- Front, OK button, focus.

namespace {

struct OwnedSearch {
    ce::HWND owner;
    std::u16string class_name;
    ce::HWND found = nullptr;
};

ce::BOOL find_owned_form(ce::HWND hwnd, ce::LPARAM lparam) {
    auto& search = *reinterpret_cast<OwnedSearch*>(lparam);
    if (ce::GetParent(hwnd) != search.owner || !ce::IsWindowVisible(hwnd)) return TRUE;
    char16_t name[64] = {};
    ce::GetClassName(hwnd, name, 64);
    if (search.class_name != name) return TRUE;
    search.found = hwnd;
    return FALSE;
}

void show_in_front(ce::HWND hwnd) {
    ce::ShowWindow(hwnd, ce::SW_RESTORE + 4);  // 13: shown, and restored if it was minimised
    ce::SetForegroundWindow(hwnd);
}

}  // namespace

void FormImpl::bring_to_front() {
    ce::HWND target = hwnd();
    // A disabled form has a modal form of its own up: that one (or the one
    // above it) comes to the front instead. Only shown form windows are
    // followed, so a hidden form or a message box is never shown again here.
    while (target && !ce::IsWindowEnabled(target)) {
        OwnedSearch search{target, class_name()};
        ce::EnumWindows(find_owned_form, reinterpret_cast<ce::LPARAM>(&search));
        target = search.found;
    }
    if (target) show_in_front(target);
}

void FormImpl::register_button_ok(OkButton& button) {
    ok_buttons_.push_back(&button);
    get_log() << u"FormImpl::register_button_ok size=" << int(ok_buttons_.size()) << u"\n";
    if (ok_buttons_.size() == 1) show_title_ok_button(hwnd(), true);
}

void FormImpl::unregister_button_ok(OkButton& button) {
    ok_buttons_.erase(std::remove(ok_buttons_.begin(), ok_buttons_.end(), &button), ok_buttons_.end());
    if (ok_buttons_.empty()) show_title_ok_button(hwnd(), false);
}

void FormImpl::set_focus_if_activated() {
    get_log() << u"FormImpl::set_focus_if_activated\n";
    ce::SetFocus(hwnd());
}

// --- Invalid area and painting.

void FormImpl::invalidate_rect(Point position, Point size) {
    if (invalid_size_.x == 0 && invalid_size_.y == 0) {
        invalid_position_ = position;
        invalid_size_ = size;
    } else {
        const Point low{std::min(invalid_position_.x, position.x), std::min(invalid_position_.y, position.y)};
        const Point high{std::max(invalid_position_.x + invalid_size_.x, position.x + size.x),
                         std::max(invalid_position_.y + invalid_size_.y, position.y + size.y)};
        invalid_position_ = low;
        invalid_size_ = high - low;
    }
    const ce::RECT r{invalid_position_.x, invalid_position_.y, invalid_position_.x + invalid_size_.x,
                     invalid_position_.y + invalid_size_.y};
    ce::InvalidateRect(hwnd(), &r, FALSE);
}

void FormImpl::reset_paint_buffer() {
    const Point whole = form_ ? form_->size() : Point{};
    invalid_position_ = {0, 0};
    invalid_size_ = whole;
    drop_back_buffer();
    ce::InvalidateRect(hwnd(), nullptr, FALSE);
    invalidate_rect({0, 0}, whole);
}

void FormImpl::paint() {
    ce::PAINTSTRUCT ps;
    const ce::HDC dc = ce::BeginPaint(hwnd(), &ps);
    ce::RECT client{};
    ce::GetClientRect(hwnd(), &client);
    const Point client_size{client.right - client.left, client.bottom - client.top};
    if (flicker_) {
        const Point low{std::min(invalid_position_.x, 0), std::min(invalid_position_.y, 0)};
        const Point high{std::max(invalid_position_.x + invalid_size_.x, client_size.x),
                         std::max(invalid_position_.y + invalid_size_.y, client_size.y)};
        if (dc) {
            Canvas canvas(dc, low, high - low);
            canvas.fill_rect(low, high - low, Color{255, 0, 255, 255});
            form_->background().draw(canvas, {0, 0}, form_->size());
            form_->paint(canvas, low, high - low);
        }
        invalid_size_ = {0, 0};
    } else {
        if (!back_buffer_ && client_size.x > 0 && client_size.y > 0) {
            back_buffer_ = ce::CreateCompatibleBitmap(dc, client_size.x, client_size.y);
            invalid_position_ = {0, 0};
            invalid_size_ = form_->size();
            HDCSelector fresh(dc, back_buffer_);
            if (fresh.dc())
                Canvas(fresh.dc(), {0, 0}, client_size).fill_rect({0, 0}, client_size, Color{0, 255, 255, 255});
        }
        HDCSelector memory(dc, back_buffer_);
        if (memory.dc()) {
            if (invalid_size_.x != 0 || invalid_size_.y != 0) {
                Canvas canvas(memory.dc(), invalid_position_, invalid_size_);
                form_->background().draw(canvas, {0, 0}, form_->size());
                form_->paint(canvas, invalid_position_, invalid_size_);
                invalid_size_ = {0, 0};
            }
            if (dc) ce::BitBlt(dc, 0, 0, client_size.x, client_size.y, memory.dc(), 0, 0, ce::SRCCOPY);
        }
    }
    ce::EndPaint(hwnd(), &ps);
}

// --- Pointer.

void FormImpl::pointer_press(Point point, bool double_click) {
    if (!button_down_) ce::SetCapture(hwnd());
    last_release_ = {-1, -1};
    button_down_ = true;
    double_click_ = double_click;
    form_->on_pointer_down(point, double_click);
}

void FormImpl::pointer_release(Point point) {
    last_release_ = point;
    ce::ReleaseCapture();  // may report the capture's loss first, which then delivers the up
    if (!button_down_) return;
    button_down_ = false;
    form_->on_pointer_up(point, double_click_);
}

// --- The window procedure.

ce::LRESULT FormImpl::window_proc(ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam, bool& pass_on) {
    if (!form_) return 0;
    Form& form = *form_;
    const bool smartphone = is_smartphone();
    ce::LRESULT answer = 0;
    switch (message) {
    case ce::WM_ACTIVATE:
        if (wparam != 0) {
            if (!smartphone) {
                form.set_active(true);
                form.layout();
                if (menu_manager_) menu_manager_->set_visible(form, ce::IsWindowVisible(hwnd()) != 0);
            } else if (form.focus_native_window()) {
                pass_on = false;
            }
        } else if (!smartphone) {
            form.set_active(false);
        }
        break;
    case ce::WM_SETFOCUS:
    case ce::WM_KILLFOCUS: {
        if (message == ce::WM_SETFOCUS) pass_on = false;
        if (!smartphone) break;
        const ce::HWND other = reinterpret_cast<ce::HWND>(wparam);
        const ce::HWND other_parent = other ? ce::GetParent(other) : nullptr;
        const bool set = message == ce::WM_SETFOCUS;
        get_log() << (set ? u"WM_SETFOCUS hwnd=" : u"WM_KILLFOCUS hwnd=") << hex(hwnd())
                  << (set ? u" old_hwnd=" : u" new_hwnd=") << hex(other) << u" par=" << hex(other_parent) << u"\n";
        if (set)
            get_log() << (other_parent == hwnd() ? u"WM_SETFOCUS from us\n" : u"WM_SETFOCUS from another app\n");
        else
            get_log() << (other_parent == hwnd() ? u"WM_KILLFOCUS to us\n" : u"WM_KILLFOCUS to another app\n");
        break;
    }
    case ce::WM_SIZE:
        if (wparam != ce::SIZE_MINIMIZED) {
            form.set_bounds({0, 0}, {ce::LOWORD(ce::DWORD_PTR(lparam)), ce::HIWORD(ce::DWORD_PTR(lparam))});
            reset_paint_buffer();
        }
        break;
    case ce::WM_PAINT:
        paint();
        pass_on = false;
        break;
    case ce::WM_CLOSE:
        get_log() << unsigned(ce::GetTickCount()) << u" WM_CLOSE received\n";
        if (form.can_close()) {
            ce::PostMessage(hwnd(), WM_FORM_END, 0, 0);
            if (const ce::HWND owner = ce::GetParent(hwnd())) ce::SetForegroundWindow(owner);
            ce::ShowWindow(hwnd(), ce::SW_HIDE);
        }
        pass_on = false;
        return 0;
    case ce::WM_ERASEBKGND:
        pass_on = false;
        return 1;
    case ce::WM_WININICHANGE:
    case WM_FORM_SETTINGS:
        if (wparam == SETTING_WORK_AREA || wparam == SETTING_WORK_AREA_OLD) {
            form.on_menu_item_click_broadcast(u"#ScreenResolution#");
            form.layout();
        } else if (wparam == SETTING_INPUT_PANEL) {
            form.layout();
        }
        break;
    case ce::WM_COPYDATA: {
        const auto* data = reinterpret_cast<const ce::COPYDATASTRUCT*>(lparam);
        if (!data || data->dwData != 0) break;
        if (data->cbData > max_command_line_bytes) {
            get_log() << u"FormImpl::window_proc WM_COPYDATA ignored, size=" << unsigned(data->cbData) << u"\n";
            break;
        }
        const auto* text = static_cast<const char16_t*>(data->lpData);
        command_lines_.emplace_back(text && data->cbData ? std::u16string(text, data->cbData / 2) : std::u16string());
        ce::PostMessage(hwnd(), WM_FORM_COMMAND_LINE, 0, 0);
        break;
    }
    case WM_FORM_COMMAND_LINE:
        // First in, first out: a "record" sent before a "stop" is obeyed first.
        if (!command_lines_.empty()) {
            const std::u16string text = command_lines_.front();
            command_lines_.pop_front();
            form.on_other_instance_started(text);
        }
        break;
    case WM_FORM_END:
        if (form.in_modal()) end_requested_ = true;
        break;
    case ce::WM_KEYDOWN:
    case ce::WM_SYSKEYDOWN:
        if (smartphone) form.on_keydown(map_virtual_key(unsigned(wparam)));
        break;
    case ce::WM_KEYUP:
    case ce::WM_SYSKEYUP:
        form.on_keyup(map_virtual_key(unsigned(wparam)));
        break;
    case ce::WM_CHAR:
        if (wparam >= 32) form.on_text(std::u16string(1, char16_t(wparam)));
        break;
    case WM_FORM_KEY:
        if (smartphone) break;
        if (lparam == 0 || !form.on_text(std::u16string(1, char16_t(ce::LOWORD(ce::DWORD_PTR(lparam))))))
            form.on_keydown(map_virtual_key(unsigned(wparam)));
        break;
    case ce::WM_IME_COMPOSITION:
        if (lparam & ce::LPARAM(ce::GCS_RESULTSTR)) {
            // The result is typed here, once; the default would type it again.
            pass_on = false;
            const std::u16string result = composition_result(hwnd());
            if (!result.empty()) form.on_text(result);
            return 0;
        }
        break;
    case ce::WM_LBUTTONDOWN: {
        const Point point = point_of(lparam);
        if (form.wants_context_gesture(point) && recognize_context_gesture(hwnd(), ce::POINT{point.x, point.y})) {
            form.on_alternative_pointer_down(point, false);
            form.on_alternative_pointer_up(point, false);
        } else {
            pointer_press(point, false);
        }
        break;
    }
    case ce::WM_LBUTTONDBLCLK:
        pointer_press(point_of(lparam), true);
        break;
    case ce::WM_LBUTTONUP:
        pointer_release(point_of(lparam));
        break;
    case ce::WM_MOUSEMOVE:
        form.on_pointer_move(point_of(lparam));
        break;
    case ce::WM_CAPTURECHANGED:
        get_log() << u"WM_CAPTURECHANGED\n";
        if (button_down_) {
            button_down_ = false;
            form.on_pointer_up(last_release_, double_click_);
        }
        break;
    case ce::WM_TIMER:
        form.on_timer(int32_t(wparam));
        break;
    case ce::WM_HOTKEY:
        if (menu_manager_) menu_manager_->on_hotkey(form, wparam, lparam);
        break;
    case ce::WM_INITMENUPOPUP:
        if (menu_manager_) menu_manager_->on_init_popup(form, wparam, lparam);
        break;
    case ce::WM_COMMAND:
        if (ce::LOWORD(wparam) == ce::IDOK) {
            get_log() << u"FormImpl::window_proc WM_COMMAND IDOK\n";
            for (OkButton* button : ok_buttons_) {
                Control& control = button->ok_control();
                if (!control.is_enabled() || !control.is_visible()) continue;
                get_log() << u"Button found!!!\n";
                button->click();
                break;
            }
        }
        if (menu_manager_) menu_manager_->on_command(form, wparam, lparam);
        break;
    default:
        break;
    }
    if (form_ && form_->menu_main() && menu_manager_ && message != ce::WM_SETFOCUS && message != ce::WM_CLOSE &&
        message != ce::WM_ERASEBKGND && message != ce::WM_IME_COMPOSITION)
        menu_manager_->update(*form_);
    return answer;
}

// --- The modal loop.

bool pretranslate_message(const ce::MSG& message) {
    const bool key = message.message == ce::WM_KEYDOWN || message.message == ce::WM_SYSKEYDOWN;
    if (key)
        character_follows_key = ce::TranslateMessage(&message) != 0;
    else
        ce::TranslateMessage(&message);
    ce::DispatchMessage(&message);
    if (message.message == WM_FORM_END) {
        FormImpl* impl = FormImpl::from_window(message.hwnd);
        return !(impl && impl->end_requested());
    }
    const bool smartphone = is_smartphone();
    if (key && !smartphone) {
        // The key's character travels with it, so the form sees one event.
        ce::MSG typed{};
        ce::WPARAM character = 0;
        if (ce::PeekMessage(&typed, message.hwnd, ce::WM_CHAR, ce::WM_CHAR, ce::PM_REMOVE))
            character = typed.wParam >= 32 ? typed.wParam : 0;
        character_follows_key = false;
        ce::SendMessage(message.hwnd, WM_FORM_KEY, message.wParam, ce::LPARAM(character));
    } else if (message.message == ce::WM_CHAR) {
        // The window procedure typed a printable character already. A
        // control character without its key becomes that key, pressed and
        // released; a character is never read as a virtual key.
        if (character_follows_key) {
            character_follows_key = false;
        } else if (message.wParam < 32) {
            if (FormImpl* impl = FormImpl::from_window(message.hwnd))
                if (unsigned vk = key_of_control_character(message.wParam); vk && impl->form()) {
                    Form& form = *impl->form();
                    form.on_keydown(map_virtual_key(vk));
                    if (FormImpl::from_window(message.hwnd) == impl) form.on_keyup(map_virtual_key(vk));
                }
        }
    }
    return true;
}

void run_message_loop(Form& form) {
    std::vector<Form*> disabled;
    if (form.parent()) {
        for (Form* other : all_forms())
            if (other != &form && ce::IsWindowEnabled(other->window())) {
                disabled.push_back(other);
                ce::EnableWindow(other->window(), FALSE);
            }
    }
    FormImpl& impl = form.impl();
    if (form.menu_main() && impl.menu_manager()) impl.menu_manager()->update(form);
    // The loop ends on this form's own end message only; an outer form's
    // end that an inner loop dispatched is kept by that form and ends its
    // own loop as soon as control comes back here.
    while (!impl.end_requested()) {
        ce::MSG message{};
        const ce::BOOL got = ce::GetMessage(&message, nullptr, 0, 0);
        if (got == 0) {
            ce::PostQuitMessage(int(message.wParam));  // the outer loops end too
            break;
        }
        if (got < 0) break;
        pretranslate_message(message);
    }
    impl.clear_end_request();
    if (!disabled.empty()) {
        for (Form* other : all_forms())
            if (std::find(disabled.begin(), disabled.end(), other) != disabled.end())
                ce::EnableWindow(other->window(), TRUE);
    }
    if (form.parent() && ce::IsWindowVisible(form.parent()->window())) form.parent()->impl().bring_to_front();
}

}  // namespace skin
