#include "skin/menu_bar.h"

#include "foundation/log.h"
#include "skin/form.h"
#include "skin/popup_menu.h"
#include "skin/screen_metrics.h"
#include "skin/shell_calls.h"
#include "skin/soft_key_manager.h"

#include "platform/process/module.h"
#include "platform/window/window.h"

#include <algorithm>
#include <cwctype>

namespace skin {

namespace {

bool same_ignoring_case(const std::u16string& a, const char16_t* b) {
    const std::u16string other(b);
    if (a.size() != other.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towupper(wint_t(a[i])) != std::towupper(wint_t(other[i]))) return false;
    return true;
}

bool focus_is_edit_field() {
    const ce::HWND focus = ce::GetFocus();
    if (!focus) return false;
    char16_t name[11] = {};
    const int length = ce::GetClassName(focus, name, 10);
    const std::u16string class_name(name, size_t(std::max(length, 0)));
    return same_ignoring_case(class_name, u"EDIT") || same_ignoring_case(class_name, u"CAPEDIT");
}

}  // namespace

MenuBar::~MenuBar() {
    if (info_.hwndMB) ce::DestroyWindow(info_.hwndMB);
}

void MenuBar::build(Form& form) {
    if (info_.hwndMB) return;
    if (!ce::IsWindowVisible(form.window())) return;
    info_ = {};
    info_.cbSize = ce::SHMENUBARINFO_HANDHELD_SIZE;
    info_.hwndParent = form.window();
    info_.nToolBarId = ce::IDR_TAPRES_SOFTKEYS;
    const ce::HMODULE resources = ce::LoadLibraryEx(u"tapres.dll", nullptr, ce::LOAD_LIBRARY_AS_DATAFILE);
    info_.hInstRes = resources;
    const bool made = ce::SHCreateMenuBar(&info_);
    if (resources) ce::FreeLibrary(resources);
    if (!made) {
        info_.hwndMB = nullptr;
        return;
    }
    set_bar_button(info_.hwndMB, int(ce::IDM_TAPRES_LEFT), u"", 16);
    set_bar_button(info_.hwndMB, int(ce::IDM_TAPRES_RIGHT), u"", 16);
    // Back then reaches the form as WM_HOTKEY, on press and on release.
    ce::SendMessage(info_.hwndMB, ce::SHCMBM_OVERRIDEKEY, ce::VK_TBACK,
                    ce::MAKELPARAM(ce::SHMBOF_NODEFAULT | ce::SHMBOF_NOTIFY, ce::SHMBOF_NODEFAULT | ce::SHMBOF_NOTIFY));
}

void MenuBar::update(Form& form) {
    if (!dirty_) return;
    dirty_ = false;
    build(form);
    if (!info_.hwndMB) return;
    MenuItem left(u"#FakeIdSoft1#", u""), right(u"#FakeIdSoft2#", u"");
    form.soft_keys().left_key(left);
    form.soft_keys().right_key(right);
    set_bar_button(info_.hwndMB, int(ce::IDM_TAPRES_LEFT), left.caption, ce::TBSTATE_ENABLED);
    set_bar_button(info_.hwndMB, int(ce::IDM_TAPRES_RIGHT), right.caption, ce::TBSTATE_ENABLED);
}

void MenuBar::on_command(Form& form, ce::WPARAM wparam, ce::LPARAM) {
    const ce::UINT command = ce::LOWORD(wparam);
    const bool is_left = command == ce::IDM_TAPRES_LEFT;
    if (!is_left && command != ce::IDM_TAPRES_RIGHT) return;
    MenuItem root(u"#FakeId#", u"");
    if (is_left)
        form.soft_keys().left_key(root);
    else
        form.soft_keys().right_key(root);
    if (root.children.empty()) {
        if (root.owner && root.enabled) root.owner->on_menu_item_click_broadcast(root.id);
        return;
    }
    // Just above the bar, from the key's own edge of the work area.
    const WorkArea area = get_work_area();
    const Point at{is_left ? 0 : area.size.x, area.size.y + 1};
    Control* owner = nullptr;
    const std::u16string chosen =
        show_popup_menu(form, root, at, is_left ? POPUP_LEFT : POPUP_RIGHT, POPUP_BOTTOM, &owner);
    if (!chosen.empty() && owner) owner->on_menu_item_click_broadcast(chosen);
}

void MenuBar::on_hotkey(Form& form, ce::WPARAM wparam, ce::LPARAM lparam) {
    if (ce::HIWORD(lparam) != ce::VK_TBACK) return;
    if (focus_is_edit_field()) {
        ce::SHSendBackToFocusWindow(ce::WM_HOTKEY, wparam, lparam);
        return;
    }
    if (ce::LOWORD(lparam) & ce::MOD_KEYUP) {
        form.on_keyup(KEY_ESC);
        form.on_keyup(KEY_BACKSPACE);
        if (go_back_) {
            go_back_ = false;
            get_log() << u"SHSendBackToFocusWindow\n";
            ce::SHNavigateBack();
        }
        return;
    }
    const bool esc = form.on_keydown(KEY_ESC);
    const bool backspace = form.on_keydown(KEY_BACKSPACE);
    if (!esc && !backspace && !form.parent()) {
        get_log() << u"want_to_go_back = true\n";
        go_back_ = true;
    }
}

void MenuBar::set_visible(Form&, bool visible) {
    if (visible) dirty_ = true;
    if (info_.hwndMB) ce::ShowWindow(info_.hwndMB, visible ? ce::SW_SHOW : ce::SW_HIDE);
}

}  // namespace skin
