#include "skin/popup_menu.h"

#include "skin/form.h"

#include "platform/shell/popup_menu.h"
#include "platform/window/window.h"

namespace skin {

void build_popup_menu(const VBCollection& items, ce::HMENU menu, std::vector<std::u16string>& ids,
                      std::vector<Control*>& owners) {
    for (int32_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        std::u16string text = item.caption;
        if (!item.shortcut.empty()) text += u"\t" + item.shortcut;
        ce::UINT flags = ce::MF_STRING;
        if (!item.enabled) flags |= ce::MF_GRAYED;
        if (item.checked) flags |= ce::MF_CHECKED;
        if (item.children.empty()) {
            ce::AppendMenuW(menu, flags, ids.size(), text.c_str());
            ids.push_back(item.id);
            owners.push_back(item.owner);
        } else {
            // The parent menu owns the submenu from here on.
            const ce::HMENU submenu = ce::CreatePopupMenu();
            build_popup_menu(item.children, submenu, ids, owners);
            ce::AppendMenuW(menu, flags | ce::MF_POPUP, reinterpret_cast<ce::UINT_PTR>(submenu), text.c_str());
        }
        if (item.separator_after && i + 1 < items.size()) ce::AppendMenuW(menu, ce::MF_SEPARATOR, 0, nullptr);
    }
}

namespace {

class MenuHandle {
public:
    MenuHandle() : menu_(ce::CreatePopupMenu()) {}
    ~MenuHandle() { ce::DestroyMenu(menu_); }
    MenuHandle(const MenuHandle&) = delete;
    MenuHandle& operator=(const MenuHandle&) = delete;
    ce::HMENU get() const { return menu_; }

private:
    ce::HMENU menu_;
};

ce::UINT horizontal_flag(HorizontalAlign align) {
    switch (align) {
    case POPUP_CENTER:
        return ce::TPM_CENTERALIGN;
    case POPUP_RIGHT:
        return ce::TPM_RIGHTALIGN;
    default:
        return ce::TPM_LEFTALIGN;
    }
}

ce::UINT vertical_flag(VerticalAlign align) {
    switch (align) {
    case POPUP_MIDDLE:
        return ce::TPM_VCENTERALIGN;
    case POPUP_BOTTOM:
        return ce::TPM_BOTTOMALIGN;
    default:
        return ce::TPM_TOPALIGN;
    }
}

}  // namespace

std::u16string show_popup_menu(Form& form, const MenuItem& root, Point point, HorizontalAlign horizontal,
                               VerticalAlign vertical, Control** owner) {
    // Command 0 is what a dismissal returns: nothing chosen.
    std::vector<std::u16string> ids{std::u16string()};
    std::vector<Control*> owners{nullptr};
    ce::UINT_PTR chosen = 0;
    {
        MenuHandle menu;
        build_popup_menu(root.children, menu.get(), ids, owners);
        ce::POINT at{point.x, point.y};
        ce::ClientToScreen(form.window(), &at);
        chosen = ce::UINT_PTR(
            ce::TrackPopupMenuEx(menu.get(), ce::TPM_RETURNCMD | horizontal_flag(horizontal) | vertical_flag(vertical),
                                 at.x, at.y, form.window(), nullptr));
    }
    if (chosen >= ids.size()) chosen = 0;
    if (owner) *owner = owners[chosen];
    return ids[chosen];
}

std::u16string show_context_menu(Form& form, const MenuItem& root, Point point, Control** owner) {
    return show_popup_menu(form, root, point, POPUP_LEFT, POPUP_TOP, owner);
}

}  // namespace skin
