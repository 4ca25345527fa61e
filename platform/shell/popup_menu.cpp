#include "platform/shell/popup_menu.h"

#include "platform/display/virtual_keys.h"
#include "platform/shell/chrome.h"
#include "platform/shell/menu_bar.h"
#include "platform/system/last_error.h"
#include "platform/system/system_info.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace ce {
namespace {

struct Entry {
    UINT flags = 0;
    UINT_PTR id = 0;
    HMENU submenu = nullptr;
    std::u16string text;
};

struct Menu {
    std::vector<Entry> entries;
};

std::mutex menus_mutex;
std::map<std::uintptr_t, Menu>& menus() {
    static auto* m = new std::map<std::uintptr_t, Menu>;
    return *m;
}
std::uintptr_t next_menu = 0x4D0000;

Menu* find_locked(HMENU h) {
    auto it = menus().find(reinterpret_cast<std::uintptr_t>(h));
    return it == menus().end() ? nullptr : &it->second;
}

HMENU make_menu() {
    std::lock_guard lock(menus_mutex);
    next_menu += 0x10;
    menus()[next_menu];
    return reinterpret_cast<HMENU>(next_menu);
}

void destroy_locked(HMENU h) {
    auto it = menus().find(reinterpret_cast<std::uintptr_t>(h));
    if (it == menus().end()) return;
    std::vector<HMENU> subs;
    for (auto& e : it->second.entries)
        if (e.submenu) subs.push_back(e.submenu);
    menus().erase(it);
    for (HMENU s : subs) destroy_locked(s);
}

// The position of an entry named by position or command; -1 for none.
int locate(const Menu& m, UINT item, UINT flags) {
    if (flags & MF_BYPOSITION) return item < m.entries.size() ? int(item) : -1;
    for (size_t i = 0; i < m.entries.size(); ++i)
        if (!m.entries[i].submenu && !(m.entries[i].flags & MF_SEPARATOR) && m.entries[i].id == item) return int(i);
    return -1;
}

BOOL bad_menu() {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return 0;
}

BOOL insert(HMENU menu, int position, UINT flags, UINT_PTR id, LPCWSTR text) {
    std::lock_guard lock(menus_mutex);
    Menu* m = find_locked(menu);
    if (!m) return bad_menu();
    Entry e;
    e.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    if (flags & MF_POPUP) {
        e.submenu = reinterpret_cast<HMENU>(id);
        if (!find_locked(e.submenu) || e.submenu == menu) return bad_menu();
    } else if (!(flags & MF_SEPARATOR)) {
        e.id = id;
    }
    if (text && !(flags & MF_SEPARATOR)) e.text = reinterpret_cast<const char16_t*>(text);
    if (position < 0 || size_t(position) > m->entries.size()) position = int(m->entries.size());
    m->entries.insert(m->entries.begin() + position, std::move(e));
    return 1;
}

BOOL remove(HMENU menu, UINT position, UINT flags, bool destroy) {
    std::lock_guard lock(menus_mutex);
    Menu* m = find_locked(menu);
    if (!m) return bad_menu();
    const int at = locate(*m, position, flags);
    if (at < 0) return 0;
    const HMENU sub = m->entries[size_t(at)].submenu;
    m->entries.erase(m->entries.begin() + at);
    if (destroy && sub) destroy_locked(sub);
    return 1;
}

}  // namespace

HMENU CreatePopupMenu() {
    return make_menu();
}
HMENU CreateMenu() {
    return make_menu();
}

BOOL DestroyMenu(HMENU menu) {
    std::lock_guard lock(menus_mutex);
    if (!find_locked(menu)) return bad_menu();
    destroy_locked(menu);
    return 1;
}

BOOL IsMenu(HMENU menu) {
    std::lock_guard lock(menus_mutex);
    return find_locked(menu) != nullptr;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text) {
    return insert(menu, -1, flags, id, text);
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
    int at = int(position);
    if (!(flags & MF_BYPOSITION)) {
        std::lock_guard lock(menus_mutex);
        Menu* m = find_locked(menu);
        if (!m) return bad_menu();
        at = locate(*m, position, MF_BYCOMMAND);
        if (at < 0) return 0;
    } else if (position == 0xFFFFFFFFu) {
        at = -1;
    }
    return insert(menu, at, flags & ~MF_BYPOSITION, id, text);
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    return remove(menu, position, flags, true);
}
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    return remove(menu, position, flags, false);
}

int GetMenuItemCount(HMENU menu) {
    std::lock_guard lock(menus_mutex);
    Menu* m = find_locked(menu);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return -1;
    }
    return int(m->entries.size());
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    std::lock_guard lock(menus_mutex);
    Menu* m = find_locked(menu);
    const int at = m ? locate(*m, item, flags) : -1;
    if (at < 0) return 0xFFFFFFFFu;
    Entry& e = m->entries[size_t(at)];
    const DWORD old = e.flags & MF_CHECKED;
    e.flags = (e.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    std::lock_guard lock(menus_mutex);
    Menu* m = find_locked(menu);
    const int at = m ? locate(*m, item, flags) : -1;
    if (at < 0) return BOOL(0xFFFFFFFF);
    Entry& e = m->entries[size_t(at)];
    const DWORD old = e.flags & (MF_GRAYED | MF_DISABLED);
    e.flags = (e.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return BOOL(old);
}

namespace shell {

std::vector<MenuEntry> menu_entries(HMENU menu) {
    std::lock_guard lock(menus_mutex);
    std::vector<MenuEntry> out;
    if (Menu* m = find_locked(menu))
        for (const auto& e : m->entries) out.push_back(MenuEntry{e.text, e.flags, e.id, e.submenu});
    return out;
}

namespace {

bool selectable(const MenuEntry& e) {
    return !(e.flags & MF_SEPARATOR);
}
bool enabled(const MenuEntry& e) {
    return !(e.flags & (MF_GRAYED | MF_DISABLED));
}

// The entry as a person reads it: the text before the tab, "&" marks gone.
std::u16string plain_text(const std::u16string& text) {
    std::u16string out;
    const std::u16string main = text.substr(0, text.find(u'\t'));
    for (size_t i = 0; i < main.size(); ++i) {
        if (main[i] == u'&' && i + 1 < main.size() && main[i + 1] != u'&') continue;
        if (main[i] == u'&') ++i;
        out += main[i];
    }
    return out;
}

// One open menu: the top one or a submenu beside its entry.
struct Level {
    HMENU menu = nullptr;
    HWND window = nullptr;
    RECT rect{};  // screen
    std::vector<MenuEntry> entries;
    std::vector<RECT> rows;  // client coordinates, one per entry
    int selected = -1;
};

struct Tracking {
    HWND owner = nullptr;
    std::vector<Level> levels;
    bool done = false;
    UINT_PTR result = 0;
};

Tracking* tracking = nullptr;  // the GUI thread's open menu, one at a time

int row_height() {
    return 22 * chrome_scale();
}
int separator_height() {
    return 7 * chrome_scale();
}
constexpr int item_font = 13;

void lay_out(Level& level, int x, int y, UINT flags) {
    const int s = chrome_scale();
    HDC dc = CreateCompatibleDC(nullptr);
    ChromeFont font(item_font, false);
    int text_w = 0, shortcut_w = 0, height = 2 * s;
    for (const auto& e : level.entries) {
        if (!selectable(e)) {
            height += separator_height();
            continue;
        }
        const auto tab = e.text.find(u'\t');
        text_w = std::max<int>(text_w, text_size(dc, plain_text(e.text), font.get()).cx);
        if (tab != std::u16string::npos)
            shortcut_w = std::max<int>(shortcut_w, text_size(dc, e.text.substr(tab + 1), font.get()).cx);
        height += row_height();
    }
    DeleteDC(dc);
    height += 2 * s;
    // Room for the check mark, the text, the shortcut and the submenu arrow.
    // Frame, check-mark column, text, shortcut, submenu arrow, frame.
    // Never wider than the screen: a long entry is shortened instead.
    const int sw = screen_width(), sh = screen_height();
    const int width = std::min(
        sw, std::max(72 * s, 2 * s + 20 * s + text_w + (shortcut_w ? 16 * s + shortcut_w : 0) + 14 * s + 4 * s));
    if (flags & TPM_RIGHTALIGN)
        x -= width;
    else if (flags & TPM_CENTERALIGN)
        x -= width / 2;
    if (flags & TPM_BOTTOMALIGN)
        y -= height;
    else if (flags & TPM_VCENTERALIGN)
        y -= height / 2;
    x = std::max(0, std::min(x, sw - width));
    // The first level goes where its caller put it. A submenu, placed here,
    // stays above the shell's menu bar when it fits there, so the soft keys
    // stay in sight; one too tall for that may use the whole screen.
    RECT work{};
    if (tracking && !tracking->levels.empty()) SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    const int bottom = work.bottom > 0 && height <= work.bottom ? int(work.bottom) : sh;
    y = std::max(0, std::min(y, bottom - height));
    level.rect = RECT{x, y, x + width, y + height};
    level.rows.clear();
    int top = 2 * s;
    for (const auto& e : level.entries) {
        const int h = selectable(e) ? row_height() : separator_height();
        level.rows.push_back(RECT{2 * s, top, width - 2 * s, top + h});
        top += h;
    }
}

Level* level_of(HWND hwnd) {
    if (!tracking) return nullptr;
    for (auto& l : tracking->levels)
        if (l.window == hwnd) return &l;
    return nullptr;
}

void draw_check(HDC dc, int x, int y, int s, COLORREF colour) {
    // A tick: a short stroke down, a long one up, two pixels thick per scale.
    for (int i = 0; i < 3 * s; ++i) fill(dc, RECT{x + i, y + i, x + i + 2 * s, y + i + 2 * s}, colour);
    for (int i = 0; i < 6 * s; ++i)
        fill(dc, RECT{x + 3 * s + i, y + 3 * s - i, x + 3 * s + i + 2 * s, y + 3 * s - i + 2 * s}, colour);
}

void draw_arrow(HDC dc, int x, int y, int s, COLORREF colour) {
    for (int i = 0; i < 4 * s; ++i) fill(dc, RECT{x + i, y - 4 * s + i, x + i + 1, y + 4 * s - i + 1}, colour);
}

void paint_level(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    Level* level = level_of(hwnd);
    if (dc && level) {
        const int s = chrome_scale();
        const RECT all{0, 0, level->rect.right - level->rect.left, level->rect.bottom - level->rect.top};
        fill(dc, all, RGB(0xFF, 0xFF, 0xFF));
        frame(dc, all, RGB(0x40, 0x40, 0x40), s);
        ChromeFont font(item_font, false);
        for (size_t i = 0; i < level->entries.size(); ++i) {
            const MenuEntry& e = level->entries[i];
            const RECT row = level->rows[i];
            if (!selectable(e)) {
                const int mid = (row.top + row.bottom) / 2;
                fill(dc, RECT{row.left + 4 * s, mid, row.right - 4 * s, mid + s}, RGB(0xA0, 0xA0, 0xA0));
                continue;
            }
            const bool sel = int(i) == level->selected;
            if (sel) fill(dc, row, highlight_colour);
            const COLORREF ink = !enabled(e) ? grayed_colour : sel ? RGB(0xFF, 0xFF, 0xFF) : RGB(0, 0, 0);
            if (e.flags & MF_CHECKED) draw_check(dc, row.left + 5 * s, (row.top + row.bottom) / 2 - 2 * s, s, ink);
            RECT text_rect{row.left + 20 * s, row.top, row.right - 14 * s, row.bottom};
            draw_text(dc, plain_text(e.text), text_rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS,
                      font.get(), ink);
            const auto tab = e.text.find(u'\t');
            if (tab != std::u16string::npos)
                draw_text(dc, e.text.substr(tab + 1), text_rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, font.get(),
                          ink);
            if (e.submenu) draw_arrow(dc, row.right - 10 * s, (row.top + row.bottom) / 2, s, ink);
        }
    }
    EndPaint(hwnd, &ps);
}

void finish(UINT_PTR result) {
    tracking->done = true;
    tracking->result = result;
    // The loop may be waiting inside GetMessage when a sent message
    // (devicectl menu choose) ends the menu.
    PostMessage(nullptr, WM_NULL, 0, 0);
}

void open_level(HMENU menu, int x, int y, UINT flags, bool notify, WPARAM position);

void close_levels_above(size_t keep) {
    while (tracking->levels.size() > keep) {
        const HWND w = tracking->levels.back().window;
        tracking->levels.pop_back();
        if (w) DestroyWindow(w);
    }
}

void redraw(Level& l) {
    if (l.window) InvalidateRect(l.window, nullptr, 0);
}

// Opens the submenu of the selected entry of `depth`, beside that entry.
void open_submenu(size_t depth, bool select_first) {
    Level& l = tracking->levels[depth];
    if (l.selected < 0) return;
    const MenuEntry e = l.entries[size_t(l.selected)];
    if (!e.submenu || !enabled(e)) return;
    close_levels_above(depth + 1);
    const RECT row = tracking->levels[depth].rows[size_t(l.selected)];
    const RECT parent = tracking->levels[depth].rect;
    open_level(e.submenu, parent.right - 2 * chrome_scale(), parent.top + row.top - 2 * chrome_scale(), 0, true,
               WPARAM(l.selected));
    if (tracking->levels.size() > depth + 1) {
        Level& sub = tracking->levels.back();
        // Beside the parent, on whichever side the screen has room for.
        if (sub.rect.left < parent.right - 2 * chrome_scale()) {
            const int w = sub.rect.right - sub.rect.left;
            const int left = std::max(0, int(parent.left) - w + 2 * chrome_scale());
            sub.rect.right = left + w;
            sub.rect.left = left;
            MoveWindow(sub.window, sub.rect.left, sub.rect.top, w, sub.rect.bottom - sub.rect.top, 1);
        }
        if (!select_first) sub.selected = -1;
        redraw(sub);
    }
}

void choose(size_t depth, int index, bool keyboard) {
    Level& l = tracking->levels[depth];
    if (index < 0 || size_t(index) >= l.entries.size()) return;
    const MenuEntry& e = l.entries[size_t(index)];
    if (!selectable(e)) return;
    l.selected = index;
    redraw(l);
    if (e.submenu) {
        open_submenu(depth, keyboard);
        return;
    }
    if (!enabled(e)) return;
    finish(e.id);
}

void move_selection(Level& l, int step) {
    const int n = int(l.entries.size());
    if (n == 0) return;
    int at = l.selected;
    for (int tries = 0; tries < n; ++tries) {
        at = at < 0 ? (step > 0 ? 0 : n - 1) : (at + step + n) % n;
        if (selectable(l.entries[size_t(at)])) break;
    }
    l.selected = at;
    redraw(l);
}

void handle_key(WPARAM vk) {
    Level& l = tracking->levels.back();
    const size_t depth = tracking->levels.size() - 1;
    switch (vk) {
    case VK_UP:
        move_selection(l, -1);
        break;
    case VK_DOWN:
        move_selection(l, +1);
        break;
    case VK_RIGHT:
        if (l.selected >= 0 && l.entries[size_t(l.selected)].submenu) open_submenu(depth, true);
        break;
    case VK_LEFT:
        if (depth > 0) close_levels_above(depth);
        break;
    case VK_RETURN:
        choose(depth, l.selected, true);
        break;
    case VK_ESCAPE:
    case VK_BACK:
        if (depth > 0)
            close_levels_above(depth);
        else
            finish(0);
        break;
    default:
        break;
    }
}

int row_at(const Level& l, POINT client) {
    for (size_t i = 0; i < l.rows.size(); ++i) {
        const RECT& r = l.rows[i];
        if (client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom) return int(i);
    }
    return -1;
}

// Stylus messages reach the captured top menu; the screen point says which
// open menu, if any, lies under it.
void handle_stylus(const MSG& m) {
    POINT p{short(LOWORD(DWORD(m.lParam))), short(HIWORD(DWORD(m.lParam)))};
    ClientToScreen(m.hwnd, &p);
    for (size_t depth = tracking->levels.size(); depth-- > 0;) {
        Level& l = tracking->levels[depth];
        if (p.x < l.rect.left || p.x >= l.rect.right || p.y < l.rect.top || p.y >= l.rect.bottom) continue;
        const int row = row_at(l, POINT{p.x - l.rect.left, p.y - l.rect.top});
        if (m.message == WM_LBUTTONUP) {
            choose(depth, row, false);
        } else if (row >= 0 && selectable(l.entries[size_t(row)]) && row != l.selected) {
            l.selected = row;
            close_levels_above(depth + 1);
            redraw(l);
        }
        return;
    }
    if (m.message == WM_LBUTTONDOWN) finish(0);  // a tap outside every open menu
}

LRESULT CALLBACK_popup(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT:
        paint_level(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_COPYDATA: {
        // devicectl menu choose: an entry of any open menu, the deepest first.
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        if (!tracking || !cds || cds->dwData != choose_entry_tag || tracking->done) return 0;
        const std::u16string wanted(static_cast<const char16_t*>(cds->lpData), cds->cbData / 2);
        for (size_t depth = tracking->levels.size(); depth-- > 0;) {
            const Level& l = tracking->levels[depth];
            for (size_t i = 0; i < l.entries.size(); ++i) {
                if (!selectable(l.entries[i]) || !detail::equal_no_case(plain_text(l.entries[i].text), wanted))
                    continue;
                if (!enabled(l.entries[i])) return 2;
                close_levels_above(depth + 1);
                choose(depth, int(i), true);
                publish_menu_state();
                return 1;
            }
        }
        return 0;
    }
    default:
        return DefWindowProc(hwnd, message, wparam, lparam);
    }
}

void ensure_class() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = CALLBACK_popup;
        wc.lpszClassName = popup_menu_class;
        RegisterClass(&wc);
    });
}

void open_level(HMENU menu, int x, int y, UINT flags, bool notify, WPARAM position) {
    if (notify && tracking->owner)
        SendMessage(tracking->owner, WM_INITMENUPOPUP, WPARAM(menu), MAKELPARAM(int(position), 0));
    Level l;
    l.menu = menu;
    l.entries = menu_entries(menu);
    if (l.entries.empty()) return;
    lay_out(l, x, y, flags);
    for (size_t i = 0; i < l.entries.size() && l.selected < 0; ++i)
        if (selectable(l.entries[i])) l.selected = int(i);
    tracking->levels.push_back(l);
    ensure_class();
    const HWND w =
        CreateWindowEx(WS_EX_NOACTIVATE, popup_menu_class, u"", WS_POPUP, l.rect.left, l.rect.top,
                       l.rect.right - l.rect.left, l.rect.bottom - l.rect.top, nullptr, nullptr, nullptr, nullptr);
    tracking->levels.back().window = w;
    if (w) ShowWindow(w, SW_SHOWNA);
}

}  // namespace

std::string describe_open_popup() {
    if (!tracking || tracking->levels.empty()) return {};
    std::string out;
    for (size_t depth = 0; depth < tracking->levels.size(); ++depth) {
        const Level& l = tracking->levels[depth];
        out += "popup\t" + std::to_string(depth + 1) + "\t" + std::to_string(l.rect.left) + "," +
               std::to_string(l.rect.top) + "," + std::to_string(l.rect.right) + "," + std::to_string(l.rect.bottom) +
               "\n";
        for (size_t i = 0; i < l.entries.size(); ++i) {
            const MenuEntry& e = l.entries[i];
            if (!selectable(e)) {
                out += "separator\n";
                continue;
            }
            const auto tab = e.text.find(u'\t');
            out += "item\t" + loggable(plain_text(e.text)) + "\t" + ((e.flags & MF_CHECKED) ? "checked" : "unchecked") +
                   "\t" + (enabled(e) ? "enabled" : "grayed");
            if (e.submenu) out += "\tsubmenu";
            if (int(i) == l.selected) out += "\tselected";
            const RECT& r = l.rows[i];
            out += "\tat=" + std::to_string(l.rect.left + (r.left + r.right) / 2) + "," +
                   std::to_string(l.rect.top + (r.top + r.bottom) / 2);
            if (tab != std::u16string::npos) out += "\tshortcut=" + loggable(e.text.substr(tab + 1));
            out += "\n";
        }
    }
    return out;
}

UINT_PTR track_popup(HMENU menu, UINT flags, int x, int y, HWND owner, bool notify) {
    if (tracking) return 0;  // one menu at a time, as on the handheld
    Tracking t;
    t.owner = owner;
    tracking = &t;
    open_level(menu, x, y, flags, notify, 0);
    if (t.levels.empty()) {
        tracking = nullptr;
        return 0;
    }
    const HWND top = t.levels.front().window;
    const HWND old_capture = SetCapture(top);
    publish_menu_state();
    bool quit = false;
    int quit_code = 0;
    while (!t.done) {
        MSG m;
        if (GetMessage(&m, nullptr, 0, 0) <= 0) {
            quit = true;
            quit_code = int(m.wParam);
            break;
        }
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            handle_key(m.wParam);
        } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP || m.message == WM_CHAR) {
            // the menu has the keys while it is open
        } else if (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP || m.message == WM_MOUSEMOVE) {
            handle_stylus(m);
        } else {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        if (owner && !IsWindow(owner)) t.done = true;
        if (!t.done && (m.message == WM_KEYDOWN || m.message == WM_LBUTTONUP || m.message == WM_LBUTTONDOWN))
            publish_menu_state();
    }
    if (GetCapture() == top) {
        ReleaseCapture();
        if (old_capture && IsWindow(old_capture)) SetCapture(old_capture);
    }
    close_levels_above(0);
    tracking = nullptr;
    publish_menu_state();
    if (quit) PostQuitMessage(quit_code);
    return t.done ? t.result : 0;
}

}  // namespace shell

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS*) {
    if (!IsMenu(menu)) return bad_menu();
    const UINT_PTR chosen = shell::track_popup(menu, flags, x, y, owner, !(flags & TPM_NONOTIFY));
    if (flags & TPM_RETURNCMD) return BOOL(chosen);
    if (chosen && owner) PostMessage(owner, WM_COMMAND, WPARAM(chosen & 0xFFFF), 0);
    return chosen ? 1 : 0;
}

}  // namespace ce
