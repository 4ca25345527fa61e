#include "platform/shell/menu_bar.h"

#include "platform/display/virtual_keys.h"
#include "platform/process/module.h"
#include "platform/shell/chrome.h"
#include "platform/shell/popup_menu.h"
#include "platform/system/last_error.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

namespace ce {
namespace {

struct Button {
    int image = I_IMAGENONE;
    int command = 0;
    BYTE state = TBSTATE_ENABLED;
    BYTE style = TBSTYLE_BUTTON;
    DWORD_PTR data = 0;
    std::u16string text;
};

struct Bar {
    HWND hwnd = nullptr;
    HWND parent = nullptr;
    bool soft_keys = false;  // the first two buttons are the soft keys
    std::vector<Button> buttons;
    std::map<UINT, DWORD> overrides;  // key -> SHMBOF_ flags
    std::vector<HMENU> template_menus;
    int open = -1;  // the button whose popup is showing
    int images = 0;
};

std::mutex bars_mutex;
std::map<HWND, Bar>& bars() {
    static auto* b = new std::map<HWND, Bar>;
    return *b;
}

Bar* bar_locked(HWND hwnd) {
    auto it = bars().find(hwnd);
    return it == bars().end() ? nullptr : &it->second;
}

bool is_separator(const Button& b) {
    return b.style & TBSTYLE_SEP;
}
bool shown(const Button& b) {
    return !is_separator(b) && !(b.state & TBSTATE_HIDDEN);
}

std::u16string without_marks(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] != u'&') continue;
        if (text[i] == u'&') ++i;
        out += text[i];
    }
    return out;
}

// Positions of the buttons that take the soft keys: left, right.
std::vector<int> soft_key_buttons(const Bar& bar) {
    std::vector<int> out;
    for (size_t i = 0; i < bar.buttons.size() && out.size() < 2; ++i)
        if (shown(bar.buttons[i])) out.push_back(int(i));
    return out;
}

// Client rectangles, one per button (empty for hidden ones).
std::vector<RECT> layout(const Bar& bar, int width, int height) {
    std::vector<RECT> out(bar.buttons.size(), RECT{0, 0, 0, 0});
    const int s = shell::chrome_scale();
    if (bar.soft_keys) {
        const auto keys = soft_key_buttons(bar);
        if (keys.size() > 0) out[size_t(keys[0])] = RECT{0, 0, width / 2, height};
        if (keys.size() > 1) out[size_t(keys[1])] = RECT{width / 2, 0, width, height};
        return out;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    shell::ChromeFont font(12, true);
    int x = 0;
    for (size_t i = 0; i < bar.buttons.size(); ++i) {
        const Button& b = bar.buttons[i];
        if (b.state & TBSTATE_HIDDEN) continue;
        int w = is_separator(b) ? 6 * s
                                : std::max(24 * s, int(shell::text_size(dc, without_marks(b.text), font.get()).cx) +
                                                       ((b.style & TBSTYLE_DROPDOWN) ? 24 : 16) * s);
        out[i] = RECT{x, 0, x + w, height};
        x += w;
    }
    DeleteDC(dc);
    return out;
}

int button_at(const Bar& bar, HWND hwnd, POINT p) {
    RECT client;
    GetClientRect(hwnd, &client);
    const auto rects = layout(bar, client.right, client.bottom);
    for (size_t i = 0; i < rects.size(); ++i)
        if (shown(bar.buttons[i]) && p.x >= rects[i].left && p.x < rects[i].right && p.y >= rects[i].top &&
            p.y < rects[i].bottom)
            return int(i);
    return -1;
}

void changed(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, 0);
    shell::publish_menu_state();
}

void draw_up_arrow(HDC dc, int cx, int bottom, int s, COLORREF colour) {
    for (int i = 0; i < 3 * s; ++i)
        shell::fill(dc, RECT{cx - i, bottom - 3 * s + i, cx + i + 1, bottom - 3 * s + i + 1}, colour);
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    Bar bar;
    {
        std::lock_guard lock(bars_mutex);
        if (Bar* b = bar_locked(hwnd)) bar = *b;
    }
    if (dc) {
        RECT client;
        GetClientRect(hwnd, &client);
        const int s = shell::chrome_scale();
        shell::fill(dc, client, shell::bar_colour);
        shell::fill(dc, RECT{0, 0, client.right, s}, shell::bar_light);
        const auto rects = layout(bar, client.right, client.bottom);
        shell::ChromeFont font(bar.soft_keys ? 13 : 12, true);
        for (size_t i = 0; i < bar.buttons.size(); ++i) {
            const Button& b = bar.buttons[i];
            const RECT r = rects[i];
            if (IsRectEmpty(r)) continue;
            if (is_separator(b)) {
                const int mid = (r.left + r.right) / 2;
                shell::fill(dc, RECT{mid, r.top + 5 * s, mid + s, r.bottom - 5 * s}, shell::bar_light);
                continue;
            }
            if (int(i) == bar.open || (b.state & TBSTATE_PRESSED))
                shell::fill(dc, RECT{r.left + s, r.top + 2 * s, r.right - s, r.bottom - s}, shell::highlight_colour);
            const COLORREF ink = (b.state & TBSTATE_ENABLED) ? RGB(0xFF, 0xFF, 0xFF) : shell::grayed_colour;
            RECT text_rect{r.left + 4 * s, r.top + s, r.right - 4 * s, r.bottom};
            shell::draw_text(dc, without_marks(b.text), text_rect,
                             DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, font.get(), ink);
            if (!bar.soft_keys && (b.style & TBSTYLE_DROPDOWN))
                draw_up_arrow(dc, r.right - 8 * s, (r.top + r.bottom) / 2 + 2 * s, s, ink);
        }
        if (bar.soft_keys)  // the divide between the two keys
            shell::fill(dc, RECT{client.right / 2, 6 * s, client.right / 2 + s, client.bottom - 5 * s},
                        shell::bar_light);
    }
    EndPaint(hwnd, &ps);
}

void press(HWND hwnd, int index) {
    Button b;
    HWND parent;
    bool soft_keys;
    int soft_position = -1;
    RECT r{};
    {
        std::lock_guard lock(bars_mutex);
        Bar* bar = bar_locked(hwnd);
        if (!bar || index < 0 || size_t(index) >= bar->buttons.size() || bar->open >= 0) return;
        b = bar->buttons[size_t(index)];
        parent = bar->parent;
        soft_keys = bar->soft_keys;
        const auto keys = soft_key_buttons(*bar);
        for (size_t k = 0; k < keys.size(); ++k)
            if (keys[k] == index) soft_position = int(k);
        RECT client;
        GetClientRect(hwnd, &client);
        r = layout(*bar, client.right, client.bottom)[size_t(index)];
    }
    if (!shown(b) || !(b.state & TBSTATE_ENABLED)) return;
    const HMENU popup = reinterpret_cast<HMENU>(b.data);
    if (!(b.style & TBSTYLE_DROPDOWN) || !IsMenu(popup)) {
        PostMessage(parent, WM_COMMAND, WPARAM(WORD(b.command)), 0);
        return;
    }
    {
        std::lock_guard lock(bars_mutex);
        if (Bar* bar = bar_locked(hwnd)) bar->open = index;
    }
    changed(hwnd);
    UpdateWindow(hwnd);
    SendMessage(parent, WM_INITMENUPOPUP, WPARAM(popup), MAKELPARAM(b.command, 0));
    RECT place;
    GetWindowRect(hwnd, &place);
    // Above its button: the right soft key's menu keeps to the right edge.
    const bool right = soft_keys && soft_position == 1;
    const int x = place.left + (right ? r.right : r.left);
    const UINT chosen = UINT(shell::track_popup(popup, (right ? TPM_RIGHTALIGN : TPM_LEFTALIGN) | TPM_BOTTOMALIGN, x,
                                                place.top, parent, false));
    {
        std::lock_guard lock(bars_mutex);
        if (Bar* bar = bar_locked(hwnd)) bar->open = -1;
    }
    if (IsWindow(hwnd)) changed(hwnd);
    if (chosen) PostMessage(parent, WM_COMMAND, WPARAM(WORD(chosen)), 0);
}

int index_of_command(const Bar& bar, int command) {
    for (size_t i = 0; i < bar.buttons.size(); ++i)
        if (!is_separator(bar.buttons[i]) && bar.buttons[i].command == command) return int(i);
    return -1;
}

Button from_tbbutton(const TBBUTTON& t) {
    Button b;
    b.image = t.iBitmap;
    b.command = t.idCommand;
    b.state = t.fsState;
    b.style = t.fsStyle;
    b.data = t.dwData;
    if (t.iString && (std::uintptr_t(t.iString) >> 16) != 0) b.text = reinterpret_cast<const char16_t*>(t.iString);
    return b;
}

LRESULT toolbar_message(Bar& bar, UINT message, WPARAM wparam, LPARAM lparam, bool& handled) {
    handled = true;
    switch (message) {
    case TB_BUTTONCOUNT:
        return LRESULT(bar.buttons.size());
    case TB_DELETEBUTTON:
        if (wparam >= bar.buttons.size()) return 0;
        bar.buttons.erase(bar.buttons.begin() + std::ptrdiff_t(wparam));
        return 1;
    case TB_INSERTBUTTON: {
        const auto* t = reinterpret_cast<const TBBUTTON*>(lparam);
        if (!t) return 0;
        const size_t at = std::min<size_t>(wparam, bar.buttons.size());
        bar.buttons.insert(bar.buttons.begin() + std::ptrdiff_t(at), from_tbbutton(*t));
        return 1;
    }
    case TB_ADDBUTTONS: {
        const auto* t = reinterpret_cast<const TBBUTTON*>(lparam);
        if (!t) return 0;
        for (WPARAM i = 0; i < wparam; ++i) bar.buttons.push_back(from_tbbutton(t[i]));
        return 1;
    }
    case TB_GETBUTTON: {
        auto* t = reinterpret_cast<TBBUTTON*>(lparam);
        if (!t || wparam >= bar.buttons.size()) return 0;
        const Button& b = bar.buttons[wparam];
        *t = TBBUTTON{b.image, b.command, b.state, b.style, {0, 0}, b.data, 0};
        return 1;
    }
    case TB_ENABLEBUTTON: {
        const int at = index_of_command(bar, int(wparam));
        if (at < 0) return 0;
        BYTE& state = bar.buttons[size_t(at)].state;
        state = LOWORD(DWORD(lparam)) ? BYTE(state | TBSTATE_ENABLED) : BYTE(state & ~TBSTATE_ENABLED);
        return 1;
    }
    case TB_SETBUTTONINFO:
    case TB_GETBUTTONINFO: {
        auto* info = reinterpret_cast<TBBUTTONINFO*>(lparam);
        if (!info) return 0;
        const int at = (info->dwMask & TBIF_BYINDEX) ? (wparam < bar.buttons.size() ? int(wparam) : -1)
                                                     : index_of_command(bar, int(wparam));
        if (at < 0) return message == TB_GETBUTTONINFO ? -1 : 0;
        Button& b = bar.buttons[size_t(at)];
        const DWORD mask = info->dwMask;
        if (message == TB_GETBUTTONINFO) {
            if (mask & TBIF_COMMAND) info->idCommand = b.command;
            if (mask & TBIF_IMAGE) info->iImage = b.image;
            if (mask & TBIF_STATE) info->fsState = b.state;
            if (mask & TBIF_STYLE) info->fsStyle = b.style;
            if (mask & TBIF_LPARAM) info->lParam = b.data;
            if ((mask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
                const size_t n = std::min<size_t>(b.text.size(), size_t(info->cchText - 1));
                std::copy_n(b.text.data(), n, reinterpret_cast<char16_t*>(info->pszText));
                info->pszText[n] = 0;
            }
            return at;
        }
        if (mask & TBIF_COMMAND) b.command = info->idCommand;
        if (mask & TBIF_IMAGE) b.image = info->iImage;
        if (mask & TBIF_STATE) b.state = info->fsState;
        if (mask & TBIF_STYLE) b.style = info->fsStyle;
        if (mask & TBIF_LPARAM) b.data = info->lParam;
        if (mask & TBIF_TEXT) b.text = info->pszText ? reinterpret_cast<const char16_t*>(info->pszText) : u"";
        return 1;
    }
    case SHCMBM_OVERRIDEKEY: {
        const DWORD mask = LOWORD(DWORD(lparam)), flags = HIWORD(DWORD(lparam));
        DWORD& now = bar.overrides[UINT(wparam)];
        now = (now & ~mask) | (flags & mask);
        return 1;
    }
    case SHCMBM_GETSUBMENU: {
        const int at = index_of_command(bar, int(lparam));
        return at < 0 ? 0 : LRESULT(bar.buttons[size_t(at)].data);
    }
    default:
        handled = false;
        return 0;
    }
}

LRESULT bar_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    {
        bool handled = false;
        LRESULT result = 0;
        {
            std::lock_guard lock(bars_mutex);
            if (Bar* bar = bar_locked(hwnd)) result = toolbar_message(*bar, message, wparam, lparam, handled);
        }
        if (handled) {
            if (message != TB_BUTTONCOUNT && message != TB_GETBUTTON && message != TB_GETBUTTONINFO &&
                message != SHCMBM_GETSUBMENU)
                changed(hwnd);
            return result;
        }
    }
    switch (message) {
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONUP: {
        int at;
        {
            std::lock_guard lock(bars_mutex);
            Bar* bar = bar_locked(hwnd);
            at = bar ? button_at(*bar, hwnd, POINT{short(LOWORD(DWORD(lparam))), short(HIWORD(DWORD(lparam)))}) : -1;
        }
        press(hwnd, at);
        return 0;
    }
    case shell::press_soft_key_message: {
        int at = -1;
        {
            std::lock_guard lock(bars_mutex);
            Bar* bar = bar_locked(hwnd);
            if (bar && bar->soft_keys) {
                const auto keys = soft_key_buttons(*bar);
                if (wparam < keys.size()) at = keys[wparam];
            }
        }
        if (at < 0) return 0;
        press(hwnd, at);
        return 1;
    }
    case shell::press_command_message: {
        int at;
        {
            std::lock_guard lock(bars_mutex);
            Bar* bar = bar_locked(hwnd);
            at = bar ? index_of_command(*bar, int(wparam)) : -1;
        }
        press(hwnd, at);
        return 0;
    }
    case WM_COPYDATA: {
        // devicectl menu choose TEXT: a button by its text. The press is
        // posted, so the asker is not kept waiting while a popup is open.
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        if (!cds || cds->dwData != shell::choose_entry_tag) return 0;
        const std::u16string wanted(static_cast<const char16_t*>(cds->lpData), cds->cbData / 2);
        std::lock_guard lock(bars_mutex);
        Bar* bar = bar_locked(hwnd);
        if (!bar) return 0;
        for (const Button& b : bar->buttons) {
            if (!shown(b) || !detail::equal_no_case(without_marks(b.text), wanted)) continue;
            if (!(b.state & TBSTATE_ENABLED)) return 2;
            PostMessage(hwnd, shell::press_command_message, WPARAM(b.command), 0);
            return 1;
        }
        return 0;
    }
    case WM_DESTROY: {
        std::vector<HMENU> menus;
        {
            std::lock_guard lock(bars_mutex);
            if (Bar* bar = bar_locked(hwnd)) menus = bar->template_menus;
            bars().erase(hwnd);
        }
        for (HMENU m : menus) DestroyMenu(m);
        shell::publish_menu_state();
        return 0;
    }
    default:
        return DefWindowProc(hwnd, message, wparam, lparam);
    }
}

bool is_tapres(HINSTANCE instance) {
    if (!instance) return false;
    const HMODULE t = LoadLibraryEx(u"tapres.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    const bool same = t == instance;
    if (t) FreeLibrary(t);
    return same;
}

// The buttons of a template, false when there is none of that id.
bool template_buttons(const SHMENUBARINFO& info, Bar& bar) {
    const UINT id = info.nToolBarId;
    const BYTE plain = TBSTYLE_AUTOSIZE;
    if (is_tapres(info.hInstRes)) {
        if (id != IDR_TAPRES_SOFTKEYS) return false;
        bar.soft_keys = true;
        bar.buttons = {Button{I_IMAGENONE, int(IDM_TAPRES_LEFT), TBSTATE_ENABLED, plain, 0, u""},
                       Button{I_IMAGENONE, int(IDM_TAPRES_RIGHT), TBSTATE_ENABLED, plain, 0, u""}};
        return true;
    }
    if (id >= 117 && id <= 121) {
        bar.buttons = {Button{I_IMAGENONE, int(IDM_EMPTY_BUTTON), TBSTATE_ENABLED, plain, 0, u"Empty"}};
        return true;
    }
    if (id >= 1117 && id <= 1121) {
        bar.soft_keys = true;
        const HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, IDM_SOFT_NEW, reinterpret_cast<LPCWSTR>(u"New"));
        bar.template_menus.push_back(menu);
        bar.buttons = {Button{I_IMAGENONE, int(IDM_SOFT_LEFT), TBSTATE_ENABLED, plain, 0, u""},
                       Button{I_IMAGENONE, int(IDM_SOFT_RIGHT), TBSTATE_ENABLED,
                              BYTE(TBSTYLE_DROPDOWN | BTNS_WHOLEDROPDOWN | plain), DWORD_PTR(menu), u"Menu"}};
        return true;
    }
    return false;
}

void ensure_class() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = bar_proc;
        wc.lpszClassName = shell::menu_bar_class;
        RegisterClass(&wc);
        detail::set_dispatch_filter(shell::take_dispatched_key);
    });
}

std::string handle_text(HWND h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%#llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(h)));
    return buf;
}

}  // namespace

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
    if (!info || (info->cbSize != SHMENUBARINFO_HANDHELD_SIZE && info->cbSize != sizeof(SHMENUBARINFO)) ||
        !info->hwndParent || !detail::is_local_window(info->hwndParent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Bar bar;
    if (!(info->dwFlags & SHCMBF_EMPTYBAR) && !template_buttons(*info, bar)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    ensure_class();
    const int height = shell::bar_height();
    const int width = shell::screen_width();
    const HWND hwnd =
        CreateWindowEx(WS_EX_NOACTIVATE, shell::menu_bar_class, u"", WS_POPUP, 0, shell::screen_height() - height,
                       width, height, info->hwndParent, nullptr, nullptr, nullptr);
    if (!hwnd) {
        for (HMENU m : bar.template_menus) DestroyMenu(m);
        return 0;
    }
    bar.hwnd = hwnd;
    bar.parent = info->hwndParent;
    {
        std::lock_guard lock(bars_mutex);
        bars()[hwnd] = bar;
    }
    if (!(info->dwFlags & SHCMBF_HIDDEN)) ShowWindow(hwnd, SW_SHOWNA);
    info->hwndMB = hwnd;
    shell::publish_menu_state();
    return 1;
}

BOOL SHSendBackToFocusWindow(UINT message, WPARAM, LPARAM lparam) {
    if (message != WM_HOTKEY) return 0;
    const HWND focus = GetFocus();
    if (!focus) return 0;
    const bool up = (lparam & MOD_KEYUP) != 0;
    return up ? PostMessage(focus, WM_KEYUP, VK_BACK, LPARAM(0xC0000001u)) : PostMessage(focus, WM_KEYDOWN, VK_BACK, 1);
}

BOOL SHNavigateBack() {
    const HWND fg = GetForegroundWindow();
    const std::uint32_t me = fg ? [&] {
        DWORD pid = 0;
        GetWindowThreadProcessId(fg, &pid);
        return std::uint32_t(pid);
    }()
                                : std::uint32_t(::getpid());
    for (const auto& e : detail::read_window_table()) {
        if (!e.visible || e.owner || e.pid == me) continue;
        shell::append_shell_log("SHNavigateBack -> " + shell::loggable(e.title));
        return SetForegroundWindow(e.hwnd);
    }
    shell::append_shell_log("SHNavigateBack -> no other program");
    return 0;
}

HBITMAP LoadBitmap(HINSTANCE, LPCWSTR) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

int CommandBar_AddBitmap(HWND bar_window, HINSTANCE instance, int bitmap_id, int images, int, int) {
    std::lock_guard lock(bars_mutex);
    Bar* bar = bar_locked(bar_window);
    if (!bar || images <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (instance != HINST_COMMCTRL() && !LoadBitmap(instance, MAKEINTRESOURCEW(WORD(bitmap_id)))) return -1;
    const int first = bar->images;
    bar->images += images;
    return first;
}

namespace shell {

HWND menu_bar_of(HWND hwnd) {
    for (int depth = 0; hwnd && depth < 32; ++depth) {
        {
            std::lock_guard lock(bars_mutex);
            for (auto& [h, bar] : bars())
                if (bar.parent == hwnd) return h;
        }
        // Up through parents only: an owned window (a message box, a dialog)
        // has keys of its own, and its owner's bar must not take them.
        hwnd = detail::local_parent(hwnd);
    }
    return nullptr;
}

bool take_dispatched_key(const MSG& msg) {
    const WPARAM vk = msg.wParam;
    if (vk != VK_F1 && vk != VK_F2 && vk != VK_TBACK) return false;
    const HWND hwnd = menu_bar_of(msg.hwnd);
    if (!hwnd || !IsWindowVisible(hwnd)) return false;
    const bool down = msg.message == WM_KEYDOWN;
    bool soft_keys;
    HWND parent;
    DWORD back;
    {
        std::lock_guard lock(bars_mutex);
        Bar* bar = bar_locked(hwnd);
        if (!bar) return false;
        soft_keys = bar->soft_keys;
        parent = bar->parent;
        auto it = bar->overrides.find(VK_TBACK);
        back = it == bar->overrides.end() ? 0 : it->second;
    }
    if (vk == VK_TBACK) {
        if (back & SHMBOF_NOTIFY) PostMessage(parent, WM_HOTKEY, vk, MAKELPARAM(down ? 0 : int(MOD_KEYUP), int(vk)));
        return (back & SHMBOF_NODEFAULT) != 0;
    }
    if (!soft_keys) return false;
    // A held key repeats its press; the soft key is pressed once.
    if (down && !(msg.lParam & (1 << 30))) PostMessage(hwnd, press_soft_key_message, vk == VK_F1 ? 0 : 1, 0);
    return true;
}

std::string describe_menu_bars() {
    std::string out;
    std::lock_guard lock(bars_mutex);
    for (auto& [hwnd, bar] : bars()) {
        if (!IsWindowVisible(hwnd)) continue;
        out += "menubar\t" + handle_text(hwnd) + "\t" + handle_text(bar.parent) + "\n";
        const auto keys = soft_key_buttons(bar);
        RECT place;
        GetWindowRect(hwnd, &place);
        const auto rects = layout(bar, place.right - place.left, place.bottom - place.top);
        int number = 0;
        for (size_t i = 0; i < bar.buttons.size(); ++i) {
            const Button& b = bar.buttons[i];
            if (!shown(b)) continue;
            std::string name = "button\t" + std::to_string(++number);
            if (bar.soft_keys && !keys.empty() && keys[0] == int(i))
                name = "softkey\tleft";
            else if (bar.soft_keys && keys.size() > 1 && keys[1] == int(i))
                name = "softkey\tright";
            else if (bar.soft_keys)
                continue;  // only two soft keys show
            out += name + "\t" + loggable(without_marks(b.text)) + "\t" +
                   ((b.state & TBSTATE_ENABLED) ? "enabled" : "grayed");
            if ((b.style & TBSTYLE_DROPDOWN) && IsMenu(reinterpret_cast<HMENU>(b.data))) out += "\tmenu";
            if (bar.open == int(i)) out += "\topen";
            const RECT& r = rects[i];
            out += "\tat=" + std::to_string(place.left + (r.left + r.right) / 2) + "," +
                   std::to_string(place.top + (r.top + r.bottom) / 2);
            out += "\n";
        }
    }
    return out;
}

}  // namespace shell
}  // namespace ce
