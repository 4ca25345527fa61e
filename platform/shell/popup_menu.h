// Popup menus of the shell: menus are lists of entries kept per process,
// TrackPopupMenuEx shows one as top-level windows of the calling process
// over everything else and runs its own modal loop until an entry is
// chosen or the menu is dismissed (Esc, or a tap outside it). Submenus open
// beside their entry. While it runs, keys go to the menu (Up, Down, Left,
// Right, Enter, Esc) and the stylus too; everything else is dispatched as
// usual, so timers and posted messages keep reaching their windows.
#pragma once

#include "platform/kernel/types.h"

#include <string>
#include <vector>

namespace ce {

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
};

// Menus are handles of this process; a stale handle makes a call fail
// with ERROR_INVALID_MENU_HANDLE.
constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;

HMENU CreatePopupMenu();
HMENU CreateMenu();
// Also destroys the submenus of its entries.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// With MF_POPUP, `id` is the submenu's handle; the menu then owns it.
// "\t" in the text separates the entry from its shortcut text.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text);
inline BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text) {
    return AppendMenuW(menu, flags, id, text);
}
// Before the entry at `position` (MF_BYPOSITION) or before the entry with
// that command (MF_BYCOMMAND); a position past the end appends.
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR text);
inline BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
    return InsertMenuW(menu, position, flags, id, text);
}
// DeleteMenu destroys a removed entry's submenu, RemoveMenu keeps it.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);  // -1 for a bad handle
// Previous state (MF_CHECKED / MF_GRAYED bits), or -1 (0xFFFFFFFF) when
// there is no such entry.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);

// x, y in screen pixels; the alignment flags say which corner or edge of
// the menu lies there (then it is moved to fit on the screen). Before a
// menu opens its owner gets WM_INITMENUPOPUP (menu handle, position of a
// submenu's entry in its parent; 0 for the menu itself), unless
// TPM_NONOTIFY. With TPM_RETURNCMD the result is the chosen command, 0
// when dismissed; otherwise the choice is posted to the owner as
// WM_COMMAND and the result is non-zero when something was chosen.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS* params);
inline BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

}  // namespace ce

namespace ce::shell {

// One entry as the shell shows it (for devicectl and tests).
struct MenuEntry {
    std::u16string text;  // with its shortcut after a tab
    UINT flags = 0;
    UINT_PTR id = 0;
    HMENU submenu = nullptr;
};
std::vector<MenuEntry> menu_entries(HMENU menu);

// The class of the popup windows TrackPopupMenuEx shows.
inline constexpr char16_t popup_menu_class[] = u"ShellPopupMenu";

// The shell's own tracking: `notify` sends WM_INITMENUPOPUP for the menu
// itself too; returns the chosen command or 0.
UINT_PTR track_popup(HMENU menu, UINT flags, int x, int y, HWND owner, bool notify);

}  // namespace ce::shell
