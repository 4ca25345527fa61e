// The shell's menu bar at the bottom of the screen: a top-level window of
// the calling program, owned by the window it serves, made from a menu-bar
// template (the program's menu-bar resources and the Smartphone library
// "tapres.dll" are built into the platform) and changed afterwards through
// the toolbar messages. A bar of soft keys shows its first two buttons as
// the left and right soft key; F1 and F2 dispatched to its window (or any
// window inside it) press them. A plain button sends WM_COMMAND with its
// command to the parent; a drop-down button sends WM_INITMENUPOPUP (its
// popup, its command in the low word) and then shows that popup above
// itself, and a choice sends WM_COMMAND with the entry's command.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/window/message_queue.h"

namespace ce {

// The handheld's record of a menu bar: 36 bytes there (cbSize 36); here
// pointers are wider, and either size is accepted.
struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;
    COLORREF clrBk;
};
constexpr DWORD SHMENUBARINFO_HANDHELD_SIZE = 36;

constexpr DWORD SHCMBF_EMPTYBAR = 0x0001;
constexpr DWORD SHCMBF_HIDDEN = 0x0002;

// Menu-bar templates. The program's own: ids 117 to 121 are a bar of one
// button (40011, "Empty"); 1117 to 1121 two soft keys, 40000 on the left and
// the drop-down 40001 ("Menu", with the entry "New", 40002) on the right.
// In "tapres.dll": 18100, soft keys 18201 (left) and 18200 (right).
constexpr UINT IDM_EMPTY_BUTTON = 40011;
constexpr UINT IDM_SOFT_LEFT = 40000;
constexpr UINT IDM_SOFT_RIGHT = 40001;
constexpr UINT IDM_SOFT_NEW = 40002;
constexpr UINT IDR_TAPRES_SOFTKEYS = 18100;
constexpr UINT IDM_TAPRES_LEFT = 18201;
constexpr UINT IDM_TAPRES_RIGHT = 18200;

constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// False with ERROR_RESOURCE_NAME_NOT_FOUND for an id no template has,
// ERROR_INVALID_PARAMETER for a bad record or parent.
BOOL SHCreateMenuBar(SHMENUBARINFO* info);

// Toolbar buttons.
struct TBBUTTON {
    int iBitmap;
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    BYTE bReserved[2];
    DWORD_PTR dwData;  // a drop-down button's popup menu
    LONG_PTR iString;  // a text (pointer), or an index of none here
};

struct TBBUTTONINFO {
    UINT cbSize;
    DWORD dwMask;
    int idCommand;
    int iImage;
    BYTE fsState;
    BYTE fsStyle;
    WORD cx;
    DWORD_PTR lParam;
    LPWSTR pszText;
    int cchText;
};

constexpr int I_IMAGENONE = -2;

constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;
constexpr BYTE TBSTATE_INDETERMINATE = 0x10;

constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_CHECK = 0x02;
constexpr BYTE TBSTYLE_DROPDOWN = 0x08;
constexpr BYTE TBSTYLE_AUTOSIZE = 0x10;
constexpr BYTE BTNS_WHOLEDROPDOWN = 0x80;

constexpr DWORD TBIF_IMAGE = 0x00000001;
constexpr DWORD TBIF_TEXT = 0x00000002;
constexpr DWORD TBIF_STATE = 0x00000004;
constexpr DWORD TBIF_STYLE = 0x00000008;
constexpr DWORD TBIF_LPARAM = 0x00000010;
constexpr DWORD TBIF_COMMAND = 0x00000020;
constexpr DWORD TBIF_SIZE = 0x00000040;
constexpr DWORD TBIF_BYINDEX = 0x80000000;

// wParam/lParam: TB_INSERTBUTTON (position, TBBUTTON*), TB_ADDBUTTONS
// (count, TBBUTTON*), TB_DELETEBUTTON (position), TB_BUTTONCOUNT,
// TB_GETBUTTON (position, TBBUTTON*; text not filled), TB_SETBUTTONINFO and
// TB_GETBUTTONINFO (command, or position with TBIF_BYINDEX; TBBUTTONINFO*).
constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;
constexpr UINT TB_INSERTBUTTON = WM_USER + 21;
constexpr UINT TB_DELETEBUTTON = WM_USER + 22;
constexpr UINT TB_GETBUTTON = WM_USER + 23;
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
constexpr UINT TB_ADDBUTTONS = WM_USER + 20;
constexpr UINT TB_GETBUTTONINFO = WM_USER + 63;
constexpr UINT TB_SETBUTTONINFO = WM_USER + 64;

// The Back key of a Smartphone.
constexpr UINT VK_TBACK = 0x1B;
// SHCMBM_OVERRIDEKEY: wParam the key, lParam MAKELPARAM(mask, flags) of
// these. NODEFAULT: the key does not do its own work (it reaches no
// window); NOTIFY: the parent gets WM_HOTKEY (wParam the key, lParam
// MAKELPARAM(modifiers, key), MOD_KEYUP on release) on press and release.
constexpr UINT SHCMBM_GETSUBMENU = WM_USER + 401;
constexpr UINT SHCMBM_OVERRIDEKEY = WM_USER + 403;
constexpr DWORD SHMBOF_NODEFAULT = 0x00000001;
constexpr DWORD SHMBOF_NOTIFY = 0x00000002;
constexpr UINT MOD_KEYUP = 0x1000;

// Hands a Back key the menu bar took to the focus window as the key it
// stands for: message WM_HOTKEY with the WM_HOTKEY parameters; the window
// with the focus gets VK_BACK (down, then the character 8; or up).
BOOL SHSendBackToFocusWindow(UINT message, WPARAM wparam, LPARAM lparam);
// Brings the previous program (the next window of another process in the
// device's z-order) to the front.
BOOL SHNavigateBack();

// Adds images to a command bar; programs carry no bitmap resources here,
// so a bitmap of the program is never found (-1). HINST_COMMCTRL's
// standard images are counted in without pictures.
inline HINSTANCE HINST_COMMCTRL() {
    return reinterpret_cast<HINSTANCE>(std::intptr_t(-1));
}
// Bitmap resources of a program: it has none here (null with
// ERROR_RESOURCE_NAME_NOT_FOUND), whatever the id (115, 125, ...).
HBITMAP LoadBitmap(HINSTANCE instance, LPCWSTR name);
int CommandBar_AddBitmap(HWND bar, HINSTANCE instance, int bitmap_id, int images, int width, int height);

}  // namespace ce

namespace ce::shell {

inline constexpr char16_t menu_bar_class[] = u"ShellMenuBar";
// Sent (posted) to a bar: press the soft key at wParam (0 left, 1 right).
constexpr UINT press_soft_key_message = WM_USER + 0x300;
// Posted by the bar to itself: press the button with the command wParam.
constexpr UINT press_command_message = WM_USER + 0x301;
// WM_COPYDATA tag of devicectl menu choose.
constexpr ULONG_PTR choose_entry_tag = 0x43484F53;  // "CHOS"

// The bar of a top-level window, or of the one a child window is inside;
// null for none.
HWND menu_bar_of(HWND hwnd);

}  // namespace ce::shell
