#include "skin/form_chrome.h"

#include "foundation/log.h"
#include "foundation/platform_detection.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "platform/window/window_table.h"
#include "skin/form.h"

#include <cstdint>

namespace skin {

namespace {

std::unique_ptr<ControlButtonImpl> plain(ControlButtonBase& button, bool drawn, bool focusable) {
    return std::make_unique<ControlButtonImpl>(button, drawn, focusable);
}

void post_close(ControlButtonBase& button) {
    ce::PostMessage(button.get_form().window(), ce::WM_CLOSE, 0, 0);
}

// A window message telling the shell's title bar to show the window title
// again.
constexpr ce::WPARAM tray_refresh_title = 4;

}  // namespace

std::unique_ptr<ControlButtonImpl> create_button_impl(ControlButton& button) {
    const auto action = static_cast<Action>(button.action());
    if (is_smartphone()) {
        switch (action) {
        case Action::CAPTION:
            return std::make_unique<ControlButtonImplCaptionSmartphone>(button);
        case Action::BORDER_LEFT:
        case Action::BORDER_RIGHT:
        case Action::BORDER_BOTTOM:
        case Action::BORDER_TOP:
        case Action::CORNER_BOTTOM_LEFT:
        case Action::CORNER_BOTTOM_RIGHT:
        case Action::CORNER_TOP_LEFT:
        case Action::CORNER_TOP_RIGHT:
        case Action::BUTTON_MINIMIZE:
        case Action::BUTTON_MAXIMIZE:
        case Action::BUTTON_SIMPLE_OK:
        // A system-menu button has no role on either platform: it stays
        // out of sight and out of the focus order.
        case Action::BUTTON_SYSMENU:
            return plain(button, false, false);
        case Action::BUTTON_CLOSE:
            return std::make_unique<ControlButtonCloseSmartphone>(button);
        case Action::BUTTON_OK:
        case Action::BUTTON_YES:
            return std::make_unique<ControlButtonImplSoftKey>(button, kind_smartphone_ok);
        case Action::BUTTON_CANCEL:
            return std::make_unique<ControlButtonImplSoftKey>(button, kind_smartphone_menu);
        case Action::BUTTON_NO_MENU:
            return plain(button, true, true);
        default:
            // The want-focus wish itself: the button's own answer needs the
            // implementation this call is making.
            if (button.mode() == MODE_NORMAL && button.Control::wants_focus())
                return std::make_unique<ControlButtonImplSoftKey>(button, u"");
            return plain(button, true, false);
        }
    }
    const bool new_shell = is_new_shell();
    switch (action) {
    case Action::CAPTION:
        return std::make_unique<ControlButtonImplCaption>(button);
    case Action::BORDER_LEFT:
    case Action::BORDER_RIGHT:
    case Action::BORDER_BOTTOM:
    case Action::BORDER_TOP:
    case Action::CORNER_BOTTOM_LEFT:
    case Action::CORNER_BOTTOM_RIGHT:
    case Action::CORNER_TOP_LEFT:
    case Action::CORNER_TOP_RIGHT:
    case Action::BUTTON_SYSMENU:
        return plain(button, false, false);
    case Action::BUTTON_CLOSE:
        return std::make_unique<ControlButtonImplClosePocket>(button);
    case Action::BUTTON_OK:
        if (new_shell) return std::make_unique<ControlButtonImplOKSoftKey>(button, false);
        return std::make_unique<ControlButtonImplOKPocket>(button, false);
    case Action::BUTTON_CANCEL:
        if (new_shell) return std::make_unique<ControlButtonImplSoftKey>(button, kind_smartphone_menu, true, true);
        return plain(button, true, true);
    case Action::BUTTON_YES:
        if (new_shell) return std::make_unique<ControlButtonImplOKSoftKey>(button, true);
        return std::make_unique<ControlButtonImplOKPocket>(button, true);
    case Action::BUTTON_SIMPLE_OK:
        return std::make_unique<ControlButtonImplOKPocket>(button, false);
    default:
        return plain(button, true, true);
    }
}

// --- Captions.

ControlButtonImplCaption::ControlButtonImplCaption(ControlButtonBase& button)
    : ControlButtonImpl(button, false, false) {
    set_text(button.text());
}

void ControlButtonImplCaption::set_text(const std::u16string& text) {
    ce::SetWindowText(button().get_form().window(), text.c_str());
}

ControlButtonImplCaptionSmartphone::ControlButtonImplCaptionSmartphone(ControlButtonBase& button)
    : ControlButtonImpl(button, false, false) {
    set_text(button.text());
}

void ControlButtonImplCaptionSmartphone::set_text(const std::u16string& text) {
    const ce::HWND window = button().get_form().window();
    get_log() << u"Setting gext of hwnd=" << long(reinterpret_cast<std::intptr_t>(window)) << u" to {" << text << u"\n";
    ce::SetWindowText(window, text.c_str());
    if (const ce::HWND tray = ce::FindWindow(u"tray", u"tray"))
        ce::PostMessage(tray, ce::WM_USER, tray_refresh_title, 0);
}

// --- OK buttons.

ControlButtonImplOKPocket::ControlButtonImplOKPocket(ControlButtonBase& button, bool solid)
    : ControlButtonImpl(button, solid, solid) {
    get_log() << u"ControlButtonImplOKPocket solid=" << solid << u"\n";
    button.get_form().impl().register_button_ok(*this);
}

ControlButtonImplOKPocket::~ControlButtonImplOKPocket() {
    button().get_form().impl().unregister_button_ok(*this);
}

Control& ControlButtonImplOKPocket::ok_control() {
    return button();
}

void ControlButtonImplOKPocket::click() {
    button().click();
}

ControlButtonImplOKSoftKey::ControlButtonImplOKSoftKey(ControlButtonBase& button, bool solid)
    : ControlButtonImplSoftKey(button, kind_smartphone_ok, solid, solid) {
    button.get_form().impl().register_button_ok(*this);
}

ControlButtonImplOKSoftKey::~ControlButtonImplOKSoftKey() {
    button().get_form().impl().unregister_button_ok(*this);
}

Control& ControlButtonImplOKSoftKey::ok_control() {
    return button();
}

void ControlButtonImplOKSoftKey::click() {
    button().click();
}

// --- Close buttons.

void ControlButtonImplClosePocket::on_click(const ClickRecord&) {
    get_log() << u"ControlButtonImplClosePocket WM_CLOSE sent\n";
    post_close(button());
}

ControlButtonCloseSmartphone::ControlButtonCloseSmartphone(ControlButtonBase& button)
    : ControlButtonImplSoftKey(button, u"") {}

void ControlButtonCloseSmartphone::on_click(const ClickRecord&) {
    get_log() << u"ControlButtonCloseSmartphone WM_CLOSE sent\n";
    post_close(button());
}

}  // namespace skin
