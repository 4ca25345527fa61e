#include "platform/shell/message_box.h"

#include "platform/display/virtual_keys.h"
#include "platform/kernel/host_text.h"
#include "platform/shell/chrome.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <vector>

namespace ce {
namespace {

struct Box {
    std::u16string caption;
    std::u16string text;
    UINT type = 0;
    std::vector<int> buttons;  // answers, left to right
    int focus = 0;
    int pressed = -1;
    int answer = 0;
    int caption_height = 0;
    RECT text_rect{};
    std::vector<RECT> button_rects;  // client
};

std::mutex boxes_mutex;
std::map<HWND, Box*>& boxes() {
    static auto* b = new std::map<HWND, Box*>;
    return *b;
}

Box* box_of(HWND hwnd) {
    std::lock_guard lock(boxes_mutex);
    auto it = boxes().find(hwnd);
    return it == boxes().end() ? nullptr : it->second;
}

std::vector<int> buttons_of(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

const char16_t* label(int answer) {
    switch (answer) {
    case IDOK:
        return u"OK";
    case IDCANCEL:
        return u"Cancel";
    case IDABORT:
        return u"Abort";
    case IDRETRY:
        return u"Retry";
    case IDIGNORE:
        return u"Ignore";
    case IDYES:
        return u"Yes";
    case IDNO:
        return u"No";
    default:
        return u"";
    }
}

std::string answer_name(int answer) {
    std::string s = to_host_text(label(answer));
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s.empty() ? "none" : s;
}

// What Esc (and a quit) answers: Cancel, else No, else the only button.
int escape_answer(const Box& box) {
    for (int want : {IDCANCEL, IDNO})
        if (std::find(box.buttons.begin(), box.buttons.end(), want) != box.buttons.end()) return want;
    return box.buttons.size() == 1 ? box.buttons[0] : 0;
}

// A round mark in the colour of the icon's kind, with its sign.
void draw_icon(HDC dc, UINT type, int x, int y, int size, HFONT font) {
    const UINT icon = type & MB_ICONMASK;
    if (!icon) return;
    const COLORREF colour = icon == MB_ICONHAND          ? RGB(0xC8, 0x20, 0x20)
                            : icon == MB_ICONEXCLAMATION ? RGB(0xE0, 0xA0, 0x00)
                                                         : RGB(0x20, 0x60, 0xC8);
    const int r = size / 2;
    for (int dy = -r; dy <= r; ++dy) {
        int dx = 0;
        while ((dx + 1) * (dx + 1) + dy * dy <= r * r) ++dx;
        shell::fill(dc, RECT{x + r - dx, y + r + dy, x + r + dx + 1, y + r + dy + 1}, colour);
    }
    const char16_t* sign = icon == MB_ICONHAND          ? u"x"
                           : icon == MB_ICONQUESTION    ? u"?"
                           : icon == MB_ICONEXCLAMATION ? u"!"
                                                        : u"i";
    shell::draw_text(dc, sign, RECT{x, y, x + size, y + size}, DT_CENTER | DT_VCENTER | DT_SINGLELINE, font,
                     RGB(0xFF, 0xFF, 0xFF));
}

int button_width() {
    return 64 * shell::chrome_scale();
}
int button_height() {
    return 24 * shell::chrome_scale();
}
constexpr int text_pixels = 13;

// Sizes the box for its text: as wide as the screen allows, as tall as the
// wrapped text needs.
RECT lay_out(Box& box) {
    const int s = shell::chrome_scale();
    const int sw = shell::screen_width(), sh = shell::screen_height();
    const int width = sw - 16 * s;
    box.caption_height = 22 * s;
    const int icon = (box.type & MB_ICONMASK) ? 28 * s : 0;
    HDC dc = CreateCompatibleDC(nullptr);
    shell::ChromeFont font(text_pixels, false);
    HGDIOBJ old = SelectObject(dc, font.get());
    RECT measure{0, 0, width - 20 * s - icon, 0};
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(box.text.c_str()), int(box.text.size()), &measure,
              DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteDC(dc);
    const int max_text = sh - 16 * s - box.caption_height - button_height() - 30 * s;
    const int text_h = std::min<int>(std::max<int>(measure.bottom, icon), max_text);
    const int height = box.caption_height + 10 * s + text_h + 10 * s + button_height() + 10 * s;
    box.text_rect =
        RECT{10 * s + icon, box.caption_height + 10 * s, width - 10 * s, box.caption_height + 10 * s + text_h};
    const int n = int(box.buttons.size());
    const int gap = 8 * s;
    const int row = n * button_width() + (n - 1) * gap;
    int x = (width - row) / 2;
    const int y = height - 10 * s - button_height();
    box.button_rects.clear();
    for (int i = 0; i < n; ++i, x += button_width() + gap)
        box.button_rects.push_back(RECT{x, y, x + button_width(), y + button_height()});
    const int left = (sw - width) / 2, top = std::max(0, (sh - height) / 2);
    return RECT{left, top, left + width, top + height};
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const Box* box = box_of(hwnd);
    if (dc && box) {
        const int s = shell::chrome_scale();
        RECT client;
        GetClientRect(hwnd, &client);
        shell::fill(dc, client, RGB(0xFF, 0xFF, 0xFF));
        shell::fill(dc, RECT{0, 0, client.right, box->caption_height}, shell::bar_colour);
        shell::ChromeFont bold(text_pixels, true), plain(text_pixels, false), icon_font(16, true);
        shell::draw_text(dc, box->caption, RECT{8 * s, 0, client.right - 8 * s, box->caption_height},
                         DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, bold.get(), RGB(0xFF, 0xFF, 0xFF));
        shell::frame(dc, client, shell::bar_colour, s);
        if (box->type & MB_ICONMASK) draw_icon(dc, box->type, 10 * s, box->text_rect.top, 22 * s, icon_font.get());
        shell::draw_text(dc, box->text, box->text_rect, DT_LEFT | DT_WORDBREAK, plain.get(), RGB(0, 0, 0));
        for (size_t i = 0; i < box->buttons.size(); ++i) {
            const RECT r = box->button_rects[i];
            const bool focused = int(i) == box->focus;
            const bool down = int(i) == box->pressed;
            shell::fill(dc, r, down ? shell::highlight_colour : RGB(0xE8, 0xEC, 0xF4));
            shell::frame(dc, r, focused ? shell::highlight_colour : RGB(0x80, 0x80, 0x80), focused ? 2 * s : s);
            shell::draw_text(dc, label(box->buttons[i]), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                             focused ? bold.get() : plain.get(), down ? RGB(0xFF, 0xFF, 0xFF) : RGB(0, 0, 0));
        }
    }
    EndPaint(hwnd, &ps);
}

int button_at(const Box& box, LPARAM lparam) {
    const POINT p{short(LOWORD(DWORD(lparam))), short(HIWORD(DWORD(lparam)))};
    for (size_t i = 0; i < box.button_rects.size(); ++i) {
        const RECT& r = box.button_rects[i];
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return int(i);
    }
    return -1;
}

LRESULT handle(HWND hwnd, Box* box, UINT message, WPARAM wparam, LPARAM lparam);

LRESULT box_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Box* box = box_of(hwnd);
    if (!box) return DefWindowProc(hwnd, message, wparam, lparam);
    const int before = box->answer;
    const LRESULT result = handle(hwnd, box, message, wparam, lparam);
    // An answer given inside a sent message (devicectl answer) must wake
    // the box's loop, which may be waiting for a message of its own.
    if (box->answer && !before) PostMessage(hwnd, WM_NULL, 0, 0);
    return result;
}

LRESULT handle(HWND hwnd, Box* box, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_KEYDOWN:
        switch (wparam) {
        case VK_LEFT:
            box->focus = (box->focus + int(box->buttons.size()) - 1) % int(box->buttons.size());
            InvalidateRect(hwnd, nullptr, 0);
            break;
        case VK_RIGHT:
        case VK_TAB:
            box->focus = (box->focus + 1) % int(box->buttons.size());
            InvalidateRect(hwnd, nullptr, 0);
            break;
        case VK_RETURN:
        case VK_SPACE:
            box->answer = box->buttons[size_t(box->focus)];
            break;
        case VK_ESCAPE:
            if (int a = escape_answer(*box)) box->answer = a;
            break;
        default:
            break;
        }
        return 0;
    case WM_LBUTTONDOWN:
        box->pressed = button_at(*box, lparam);
        if (box->pressed >= 0) {
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, 0);
        }
        return 0;
    case WM_LBUTTONUP: {
        const int was = box->pressed;
        box->pressed = -1;
        if (GetCapture() == hwnd) ReleaseCapture();
        InvalidateRect(hwnd, nullptr, 0);
        if (was >= 0 && button_at(*box, lparam) == was) box->answer = box->buttons[size_t(was)];
        return 0;
    }
    case WM_COMMAND: {
        // devicectl answer: only a button the box has.
        const int want = LOWORD(DWORD(wparam));
        if (std::find(box->buttons.begin(), box->buttons.end(), want) == box->buttons.end()) return 0;
        box->answer = want;
        return 1;
    }
    case WM_CLOSE:
        if (int a = escape_answer(*box)) box->answer = a;
        return 0;
    default:
        return DefWindowProc(hwnd, message, wparam, lparam);
    }
}

void ensure_class() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = box_proc;
        wc.lpszClassName = shell::message_box_class;
        RegisterClass(&wc);  // a program's own "Dialog" class would take precedence
    });
}

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    Box box;
    box.caption = caption ? reinterpret_cast<const char16_t*>(caption) : u"Error";
    box.text = text ? reinterpret_cast<const char16_t*>(text) : u"";
    box.type = type;
    box.buttons = buttons_of(type);
    const size_t def = (type & MB_DEFMASK) >> 8;
    box.focus = def < box.buttons.size() ? int(def) : 0;
    shell::append_shell_log("MessageBoxW caption=\"" + shell::loggable(box.caption) + "\" text=\"" +
                            shell::loggable(box.text) + "\"");
    ensure_class();
    const RECT place = lay_out(box);
    const HWND hwnd =
        CreateWindowEx(0, shell::message_box_class, reinterpret_cast<const char16_t*>(box.caption.c_str()), WS_POPUP,
                       place.left, place.top, place.right - place.left, place.bottom - place.top,
                       owner && IsWindow(owner) ? owner : nullptr, nullptr, nullptr, nullptr);
    if (!hwnd) {
        shell::append_shell_log("MessageBoxW answer=none (no window)");
        return 0;
    }
    {
        std::lock_guard lock(boxes_mutex);
        boxes()[hwnd] = &box;
    }
    const HWND previous_focus = GetFocus();
    const bool disable_owner = owner && IsWindow(owner) && IsWindowEnabled(owner);
    if (disable_owner) EnableWindow(owner, 0);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    bool quit = false;
    int quit_code = 0;
    while (!box.answer && IsWindow(hwnd)) {
        MSG m;
        if (GetMessage(&m, nullptr, 0, 0) <= 0) {
            quit = true;
            quit_code = int(m.wParam);
            box.answer = escape_answer(box);
            if (!box.answer) box.answer = box.buttons.front();
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (!box.answer) box.answer = escape_answer(box);  // destroyed under it
    shell::append_shell_log("MessageBoxW answer=" + answer_name(box.answer));
    if (disable_owner && IsWindow(owner)) EnableWindow(owner, 1);
    {
        std::lock_guard lock(boxes_mutex);
        boxes().erase(hwnd);
    }
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    if (owner && IsWindow(owner)) {
        SetForegroundWindow(owner);
        if (previous_focus && IsWindow(previous_focus)) SetFocus(previous_focus);
    }
    if (quit) PostQuitMessage(quit_code);
    return box.answer;
}

}  // namespace ce
