#include "skin/menu_manager_pocket.h"

#include "foundation/application.h"
#include "foundation/log.h"
#include "skin/form.h"
#include "skin/popup_menu.h"
#include "skin/screen_metrics.h"
#include "skin/shell_calls.h"
#include "skin/soft_key_manager.h"

#include "platform/gdi/gdi.h"
#include "platform/shell/popup_menu.h"
#include "platform/window/window.h"

#include <algorithm>

namespace skin {

namespace {

// Command ids below this one are the window procedure's own.
constexpr size_t first_command = 100;

std::vector<ce::UINT>& toolbar_pool() {
    static std::vector<ce::UINT> pool{117, 118, 119, 120, 121};
    return pool;
}

std::vector<ce::UINT>& soft_key_pool() {
    static std::vector<ce::UINT> pool{1117, 1118, 1119, 1120, 1121};
    return pool;
}

ce::HINSTANCE program_module() {
    Application* app = Application::instance();
    return app ? app->instance_handle() : nullptr;
}

std::u16string without_ampersands(std::u16string text) {
    text.erase(std::remove(text.begin(), text.end(), u'&'), text.end());
    return text;
}

}  // namespace

const std::vector<ce::UINT>& free_toolbar_ids() {
    return toolbar_pool();
}
const std::vector<ce::UINT>& free_soft_key_ids() {
    return soft_key_pool();
}

MenuManagerImplPocket::MenuManagerImplPocket(bool soft_key_mode) : soft_key_mode_(soft_key_mode) {}

MenuManagerImplPocket::~MenuManagerImplPocket() {
    // The bar may have gone with its form's window already.
    if (ce::IsWindow(info_.hwndMB)) ce::DestroyWindow(info_.hwndMB);
    destroy_popups();
    if (info_.nToolBarId) {
        (soft_key_mode_ ? soft_key_pool() : toolbar_pool()).push_back(info_.nToolBarId);
        get_log() << u"~MenuManagerImplPocket() returning id" << unsigned(info_.nToolBarId) << u"\n";
    }
}

void MenuManagerImplPocket::build(Form& form) {
    if (info_.hwndMB) return;
    if (form.get_form_int(u"Fullscreen", 0) != 0) return;
    if (!ce::IsWindowVisible(form.window())) return;
    if (!info_.nToolBarId) {
        std::vector<ce::UINT>& pool = soft_key_mode_ ? soft_key_pool() : toolbar_pool();
        if (pool.empty()) fatal_error(u"ControlMenuMainImpl", u"Add more tolbar ids to the resource file! :)");
        info_.nToolBarId = pool.back();
        pool.pop_back();
    }
    info_.cbSize = ce::SHMENUBARINFO_HANDHELD_SIZE;
    info_.hwndParent = form.window();
    info_.dwFlags = 0;
    info_.hInstRes = program_module();
    info_.nBmpId = 0;
    info_.cBmpImages = 0;
    info_.hwndMB = nullptr;
    get_log() << u"MenuManagerImplPocket::build() creating " << unsigned(info_.nToolBarId) << u"\n";
    if (!ce::SHCreateMenuBar(&info_)) {
        get_log() << u"ERROR: SHCreateMenuBar failed\n";
        info_.hwndMB = nullptr;
        return;
    }
    if (soft_key_mode_) {
        get_log() << u"MenuManagerImplPocket::build() creating softbuttons\n";
        set_bar_button(info_.hwndMB, int(ce::IDM_SOFT_LEFT), u"", 16);
        set_bar_button(info_.hwndMB, int(ce::IDM_SOFT_RIGHT), u"", 16);
        return;
    }
    get_log() << u"MenuManagerImplPocket::build() loading bitmaps\n";
    int image_size = 16;
    ce::HBITMAP bitmap = nullptr;
    if (ce::GetDeviceCaps(get_screen_dc(), ce::LOGPIXELSX) == 192) {
        bitmap = ce::LoadBitmap(program_module(), reinterpret_cast<ce::LPCWSTR>(std::uintptr_t(125)));
        image_size = 32;
    }
    if (!bitmap) {
        bitmap = ce::LoadBitmap(program_module(), reinterpret_cast<ce::LPCWSTR>(std::uintptr_t(115)));
        image_size = 16;
    }
    first_image_ = -1;
    image_count_ = 0;
    if (!bitmap) {
        get_log() << u"ERROR: LoadBitmap failed\n";
    } else {
        ce::BITMAP measure{};
        if (ce::GetObjectW(bitmap, sizeof(measure), &measure) && measure.bmWidth > 0) {
            image_count_ = measure.bmWidth / image_size;
            first_image_ = ce::CommandBar_AddBitmap(info_.hwndMB, program_module(), image_size == 32 ? 125 : 115,
                                                    image_count_, image_size, image_size);
        } else {
            get_log() << u"ERROR: Toolbar image failed to load\n";
        }
        ce::DeleteObject(bitmap);
    }
    reset_items();
}

void MenuManagerImplPocket::reset_items() {
    const int count = int(ce::SendMessage(info_.hwndMB, ce::TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) ce::SendMessage(info_.hwndMB, ce::TB_DELETEBUTTON, 0, 0);
    destroy_popups();
    ids_.assign(first_command, std::u16string());
    owners_.assign(first_command, nullptr);
    table_size_ = first_command;
}

void MenuManagerImplPocket::destroy_popups() {
    // The drop-down buttons' popups are ours: they go with their buttons.
    for (ce::HMENU popup : popups_) ce::DestroyMenu(popup);
    popups_.clear();
}

void MenuManagerImplPocket::add_button(const MenuItem& item, bool drop_down, bool last, int& position) {
    get_log() << u"wince_bug_resource_id=" << int(item.wince_bug_resource_id) << u" text=" << item.caption << u" id="
              << item.id << u"\n";
    int image = ce::I_IMAGENONE;
    if (item.wince_bug_resource_id >= 0 && first_image_ >= 0) {
        if (item.wince_bug_resource_id < image_count_) {
            image = first_image_ + item.wince_bug_resource_id;
            get_log() << u"Using bitmap with wince_bug_resource_id=" << int(item.wince_bug_resource_id) << u"\n";
        } else {
            get_log() << u"ERROR: invalid toolbar image requested. wince_bug_resource_id="
                      << int(item.wince_bug_resource_id) << u"\n";
        }
    }
    const std::u16string text = without_ampersands(item.caption);
    ce::TBBUTTON button{};
    button.iBitmap = image;
    button.idCommand = int(ids_.size());
    ids_.push_back(item.id);
    owners_.push_back(item.owner);
    button.fsState = item.enabled ? ce::TBSTATE_ENABLED : 0;
    if (drop_down) {
        button.fsStyle = text.empty() ? 0x88 : 0x98;
        popups_.push_back(ce::CreatePopupMenu());
        button.dwData = reinterpret_cast<ce::DWORD_PTR>(popups_.back());
    } else {
        button.fsStyle = text.empty() ? 0 : 0x10;
    }
    button.iString = text.empty() ? 0 : reinterpret_cast<ce::LONG_PTR>(text.c_str());
    ce::SendMessage(info_.hwndMB, ce::TB_INSERTBUTTON, ce::WPARAM(position), ce::LPARAM(&button));
    ++position;
    if (item.separator_after && !last) {
        ce::TBBUTTON separator{};
        separator.iBitmap = 0;
        separator.fsStyle = ce::TBSTYLE_SEP;
        ce::SendMessage(info_.hwndMB, ce::TB_INSERTBUTTON, ce::WPARAM(position), ce::LPARAM(&separator));
        ++position;
    }
}

void MenuManagerImplPocket::update(Form& form) {
    if (!dirty_) return;
    dirty_ = false;
    build(form);
    if (!info_.hwndMB) return;
    reset_items();
    int position = 0;
    SoftKeyManager& keys = form.soft_keys();
    if (soft_key_mode_) {
        MenuItem left(u"#FakeId#", u""), right(u"#FakeId#", u"");
        keys.left_key(left);
        keys.right_key(right);
        add_button(left, !left.children.empty(), false, position);
        add_button(right, !right.children.empty(), false, position);
    } else {
        const std::vector<SoftKeyClient*> clients = keys.clients();
        for (size_t i = 0; i < clients.size(); ++i)
            add_button(clients[i]->menu_item(), clients[i]->is_submenu(), i + 1 == clients.size(), position);
    }
    table_size_ = ids_.size();
}

void MenuManagerImplPocket::on_init_popup(Form& form, ce::WPARAM menu, ce::LPARAM lparam) {
    const size_t command = ce::LOWORD(lparam);
    if (command < first_command || command >= table_size_) return;
    ids_.resize(table_size_);
    owners_.resize(table_size_);
    const auto popup = reinterpret_cast<ce::HMENU>(menu);
    while (ce::GetMenuItemCount(popup) > 0) ce::DeleteMenu(popup, 0, ce::MF_BYPOSITION);
    SoftKeyManager& keys = form.soft_keys();
    MenuItem root(u"#FakeId#", u"");
    if (soft_key_mode_) {
        if (command == first_command)
            keys.left_key(root);
        else
            keys.right_key(root);
    } else {
        const size_t at = command - first_command;
        const std::vector<SoftKeyClient*>& clients = keys.clients();
        if (at >= clients.size()) return;
        root = clients[at]->menu_item();
        keys.build_submenu(root);
    }
    build_popup_menu(root.children, popup, ids_, owners_);
}

void MenuManagerImplPocket::on_command(Form&, ce::WPARAM wparam, ce::LPARAM) {
    const size_t command = ce::LOWORD(wparam);
    if (command < first_command || command >= ids_.size()) return;
    if (Control* owner = owners_[command]) owner->on_menu_item_click_broadcast(ids_[command]);
}

void MenuManagerImplPocket::forget_owner(Control& owner) {
    for (size_t i = 0; i < owners_.size(); ++i) {
        if (owners_[i] != &owner) continue;
        owners_[i] = nullptr;
        ids_[i].clear();
    }
}

void MenuManagerImplPocket::set_visible(Form&, bool visible) {
    get_log() << u"@@@4_1 " << visible << u"\n";
    if (visible) {
        dirty_ = true;
        get_log() << u"@@@4_2\n";
    }
    if (info_.hwndMB) {
        get_log() << u"@@@4_3\n";
        get_log() << u"MenuManagerImplPocket::set_visible=" << visible << u"\n";
        ce::ShowWindow(info_.hwndMB, visible ? ce::SW_SHOW : ce::SW_HIDE);
    }
}

}  // namespace skin
