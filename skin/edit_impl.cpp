#include "skin/edit_impl.h"

#include "foundation/application.h"
#include "foundation/log.h"
#include "foundation/platform_detection.h"
#include "platform/window/edit_control.h"
#include "platform/window/window.h"
#include "skin/edit.h"
#include "skin/form.h"
#include "skin/form_impl.h"
#include "skin/key_code.h"

#include <vector>

namespace skin {

namespace {

long handle_number(ce::HWND hwnd) {
    return static_cast<long>(reinterpret_cast<std::intptr_t>(hwnd));
}

std::u16string window_text(ce::HWND hwnd) {
    std::vector<char16_t> buffer(std::size_t(ce::GetWindowTextLength(hwnd)) + 1);
    const int n = ce::GetWindowText(hwnd, buffer.data(), int(buffer.size()));
    return std::u16string(buffer.data(), std::size_t(n > 0 ? n : 0));
}

}  // namespace

std::unique_ptr<ControlEditImpl> create_edit_impl(ControlEdit& field) {
    if (is_smartphone()) return std::make_unique<ControlEditNativeImpl>(field);
    return std::make_unique<ControlEditImpl>(true);
}

ControlEditNativeImpl::ControlEditNativeImpl(ControlEdit& field)
    : ControlEditImpl(false), field_(field), native_(*this), form_hook_(*this) {
    const ce::HWND form_window = field.get_form().window();
    const ce::HINSTANCE instance = Application::instance() ? Application::instance()->instance_handle() : nullptr;
    const ce::HWND hwnd = ce::CreateWindowEx(ce::WS_EX_LEFT, ce::edit_class_name, u"",
                                             ce::WS_CHILD | ce::WS_BORDER | ce::WS_TABSTOP | ce::ES_AUTOHSCROLL, 0, 0,
                                             100, 30, form_window, nullptr, instance, nullptr);
    if (hwnd) native_.attach(hwnd);
    form_hook_.attach(form_window);
    get_log() << u"ControlEditNativeImpl::ControlEditNativeImpl hwnd=" << handle_number(hwnd) << u" form_hwnd="
              << handle_number(form_window) << u"\n";
}

ControlEditNativeImpl::~ControlEditNativeImpl() {
    form_hook_.detach();
    const ce::HWND hwnd = native_.hwnd();
    native_.detach();
    if (hwnd) ce::DestroyWindow(hwnd);
}

void ControlEditNativeImpl::set_input_mode(const std::u16string&) {}

void ControlEditNativeImpl::set_text(const std::u16string& text) {
    if (window()) ce::SetWindowText(window(), text.c_str());
}

bool ControlEditNativeImpl::take_focus() {
    if (window()) ce::SetFocus(window());
    return true;
}

void ControlEditNativeImpl::select(int32_t anchor, int32_t caret) {
    if (window()) ce::SendMessage(window(), ce::EM_SETSEL, ce::WPARAM(anchor), ce::LPARAM(caret));
}

void ControlEditNativeImpl::set_readonly(bool flag) {
    if (window()) ce::SendMessage(window(), ce::EM_SETREADONLY, flag ? 1 : 0, 0);
}

void ControlEditNativeImpl::show(bool flag) {
    if (window()) ce::ShowWindow(window(), flag ? ce::SW_SHOW : ce::SW_HIDE);
}

void ControlEditNativeImpl::on_focus_gained() {
    if (!window()) return;
    ce::SetFocus(window());
    ce::SendMessage(window(), ce::EM_SETSEL, 0, ce::LPARAM(field_.get_text().size()));
}

void ControlEditNativeImpl::on_focus_lost() {
    field_.get_form().impl().set_focus_if_activated();
}

void ControlEditNativeImpl::move(Point position, Point size) {
    if (window())
        ce::SetWindowPos(window(), nullptr, position.x, position.y, size.x, size.y,
                         ce::SWP_NOOWNERZORDER | ce::SWP_NOACTIVATE | ce::SWP_NOZORDER);
}

void ControlEditNativeImpl::set_password_char(char16_t c) {
    if (window()) ce::SendMessage(window(), ce::EM_SETPASSWORDCHAR, ce::WPARAM(c), 0);
}

void ControlEditNativeImpl::on_en_change() {
    const std::u16string text = window_text(window());
    if (text == field_.get_text()) return;
    field_.take_native_text(text);
    get_log() << u"ControlEditNativeImpl::on_en_change text=" << text << u"\n";
}

ce::LRESULT ControlEditNativeImpl::hook(ce::UINT message, ce::WPARAM wparam, ce::LPARAM) {
    Form& form = field_.get_form();
    const ce::HWND form_window = form.window();
    switch (message) {
    case ce::WM_SETFOCUS: {
        const auto old = reinterpret_cast<ce::HWND>(wparam);
        const ce::HWND parent = old ? ce::GetParent(old) : nullptr;
        get_log() << u"ControlEditNativeImpl::WM_SETFOCUS hwnd=" << handle_number(window()) << u" old_hwnd="
                  << handle_number(old) << u" par=" << handle_number(parent) << u"\n";
        if (old && (old == form_window || parent == form_window)) {
            get_log() << u"ControlEditNativeImpl::WM_SETFOCUS from us\n";
        } else {
            get_log() << u"ControlEditNativeImpl::WM_SETFOCUS from another app\n";
            form.set_active(true);
        }
        field_.take_focus();
        break;
    }
    case ce::WM_KILLFOCUS: {
        const auto gaining = reinterpret_cast<ce::HWND>(wparam);
        const ce::HWND parent = gaining ? ce::GetParent(gaining) : nullptr;
        get_log() << u"ControlEditNativeImpl::WM_KILLFOCUS hwnd=" << handle_number(window()) << u" new_hwnd="
                  << handle_number(gaining) << u" par=" << handle_number(parent) << u"\n";
        if (gaining && (gaining == form_window || parent == form_window))
            get_log() << u"ControlEditNativeImpl::WM_KILLFOCUS to us\n";
        else
            get_log() << u"ControlEditNativeImpl::WM_KILLFOCUS to another app\n";
        break;
    }
    case ce::WM_KEYDOWN:
    case ce::WM_KEYUP: {
        const KeyCode key = map_virtual_key(unsigned(wparam));
        if (key == KEY_NONE) break;
        if (message == ce::WM_KEYDOWN)
            form.on_keydown(key);
        else
            form.on_keyup(key);
        break;
    }
    default:
        break;
    }
    return 0;
}

ce::LRESULT ControlEditNativeImpl::NativeHook::window_proc(ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam,
                                                           bool&) {
    return owner_.hook(message, wparam, lparam);
}

ce::LRESULT ControlEditNativeImpl::FormHook::window_proc(ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam,
                                                         bool&) {
    if (message == ce::WM_COMMAND && ce::HIWORD(ce::DWORD_PTR(wparam)) == ce::EN_CHANGE &&
        reinterpret_cast<ce::HWND>(lparam) == owner_.window())
        owner_.on_en_change();
    return 0;
}

}  // namespace skin
