#include "platform/window/edit_control.h"

#include "platform/display/display.h"
#include "platform/display/virtual_keys.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/local_memory.h"
#include "platform/system/last_error.h"
#include "platform/window/clipboard.h"
#include "platform/window/ime.h"
#include "platform/window/key_state.h"
#include "platform/window/paint.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ce {
namespace {

constexpr UINT_PTR caret_timer = 0x4544;  // "ED"
constexpr COLORREF text_colour = RGB(0, 0, 0);
constexpr COLORREF grey_text_colour = RGB(128, 128, 128);
constexpr COLORREF field_colour = RGB(255, 255, 255);
constexpr COLORREF readonly_colour = RGB(224, 224, 224);
constexpr COLORREF border_colour = RGB(0, 0, 0);
constexpr COLORREF selection_colour = RGB(0, 0, 160);
constexpr COLORREF selected_text_colour = RGB(255, 255, 255);
constexpr char16_t default_password_char = u'*';

// One visual line of a multi-line edit: [start, end) of the text, without
// its line break.
struct Line {
    size_t start;
    size_t end;
};

struct Edit {
    HWND hwnd = nullptr;
    std::u16string text;
    size_t anchor = 0;
    size_t caret = 0;
    size_t limit = edit_max_text;
    char16_t password = 0;
    HFONT font = nullptr;      // the one in use
    HFONT own_font = nullptr;  // the default, made by the edit
    HDC measure = nullptr;     // a memory DC with the font, for extents
    bool focused = false;
    bool caret_shown = false;
    bool dragging = false;
    bool modified = false;
    int scroll_x = 0;       // pixels the single line is moved left
    size_t first_line = 0;  // top visible line of a multi-line edit
    int scale = 1;          // device pixels per 96-dpi pixel

    ~Edit() {
        if (measure) DeleteDC(measure);
        if (own_font) DeleteObject(own_font);
    }
};

std::mutex edits_mutex;
std::map<HWND, std::shared_ptr<Edit>>& edits() {
    static auto* e = new std::map<HWND, std::shared_ptr<Edit>>;
    return *e;
}

std::shared_ptr<Edit> edit_of(HWND hwnd) {
    std::lock_guard lock(edits_mutex);
    auto it = edits().find(hwnd);
    return it == edits().end() ? nullptr : it->second;
}

DWORD style_of(const Edit& e) {
    return DWORD(GetWindowLong(e.hwnd, GWL_STYLE));
}
bool multiline(const Edit& e) {
    return (style_of(e) & ES_MULTILINE) != 0;
}
bool readonly(const Edit& e) {
    return (style_of(e) & ES_READONLY) != 0;
}
bool shift_down() {
    return GetKeyState(int(VK_SHIFT)) < 0;
}
bool ctrl_down() {
    return GetKeyState(int(VK_CONTROL)) < 0;
}

RECT client_of(const Edit& e) {
    RECT r{};
    GetClientRect(e.hwnd, &r);
    return r;
}

// The text area: inside the border and a small margin.
RECT text_area(const Edit& e) {
    RECT r = client_of(e);
    const int border = (style_of(e) & WS_BORDER) ? 1 : 0;
    const int margin = border + 2 * e.scale;
    r.left += margin;
    r.right -= margin;
    r.top += border + (multiline(e) ? e.scale : 0);
    r.bottom -= border;
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// What is drawn for the text: the password character for each character.
std::u16string shown_text(const Edit& e) {
    if (!e.password) return e.text;
    std::u16string s = e.text;
    for (auto& c : s)
        if (c != u'\r' && c != u'\n') c = e.password;
    return s;
}

int line_height(const Edit& e) {
    TEXTMETRICW tm{};
    GetTextMetricsW(e.measure, &tm);
    return std::max<int>(1, tm.tmHeight);
}

// Pixel offsets of every position of [start, end) of `shown`: x[0] = 0,
// x[i] = width of the first i characters.
std::vector<int> offsets(const Edit& e, const std::u16string& shown, size_t start, size_t end) {
    std::vector<int> x(end - start + 1, 0);
    if (end > start) {
        std::vector<int> ext(end - start, 0);
        GetTextExtentExPointW(e.measure, shown.data() + start, int(end - start), 0, nullptr, ext.data(), nullptr);
        for (size_t i = 0; i < ext.size(); ++i) x[i + 1] = ext[i];
    }
    return x;
}

int width_of(const Edit& e, const std::u16string& shown, size_t start, size_t end) {
    return offsets(e, shown, start, end).back();
}

// Lines of a multi-line edit, wrapped at spaces to the text area's width
// (a word wider than the area is cut where it no longer fits).
std::vector<Line> layout(const Edit& e) {
    const std::u16string shown = shown_text(e);
    if (!multiline(e)) return {Line{0, e.text.size()}};
    const RECT area = text_area(e);
    const int width = std::max<int>(1, area.right - area.left);
    std::vector<Line> lines;
    size_t at = 0;
    for (;;) {
        size_t stop = e.text.find(u'\n', at);
        const bool last = stop == std::u16string::npos;
        size_t para_end = last ? e.text.size() : stop;
        const size_t break_len = (!last && para_end > at && e.text[para_end - 1] == u'\r') ? 1 : 0;
        para_end -= break_len;
        size_t start = at;
        const std::vector<int> x = offsets(e, shown, at, para_end);
        while (true) {
            // The longest piece from start that fits.
            size_t fit = start;
            while (fit < para_end && x[fit + 1 - at] - x[start - at] <= width) ++fit;
            if (fit >= para_end) {
                lines.push_back(Line{start, para_end});
                break;
            }
            size_t cut = fit;
            for (size_t k = fit; k > start; --k)
                if (e.text[k - 1] == u' ') {
                    cut = k;
                    break;
                }
            if (cut == start) cut = std::max(start + 1, fit);
            lines.push_back(Line{start, cut});
            start = cut;
        }
        if (last) break;
        at = stop + 1;
    }
    return lines;
}

size_t line_of(const std::vector<Line>& lines, size_t index) {
    size_t found = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].start <= index) found = i;
    // The end of a wrapped line is the start of the next one: the caret
    // shows there, except at the very end of a line without break.
    return found;
}

size_t visible_lines(const Edit& e) {
    const RECT area = text_area(e);
    return std::max<size_t>(1, size_t(std::max(0L, long(area.bottom - area.top))) / size_t(line_height(e)));
}

int text_top(const Edit& e) {
    const RECT area = text_area(e);
    if (multiline(e)) return area.top;
    return area.top + std::max(0, int(area.bottom - area.top) - line_height(e)) / 2;
}

// Left edge of a line's text in client coordinates.
int line_left(const Edit& e, const std::u16string& shown, const Line& l) {
    const RECT area = text_area(e);
    const DWORD style = style_of(e);
    const int w = width_of(e, shown, l.start, l.end);
    const int room = int(area.right - area.left);
    if (style & ES_CENTER) return area.left + (room - w) / 2 - (multiline(e) ? 0 : e.scroll_x);
    if (style & ES_RIGHT) return area.right - w - (multiline(e) ? 0 : e.scroll_x);
    return area.left - (multiline(e) ? 0 : e.scroll_x);
}

POINT caret_point(const Edit& e, const std::vector<Line>& lines) {
    const std::u16string shown = shown_text(e);
    const size_t li = line_of(lines, e.caret);
    const Line& l = lines[li];
    const size_t upto = std::min(e.caret, l.end);
    const int x = line_left(e, shown, l) + width_of(e, shown, l.start, upto);
    const int y = text_top(e) + int(li - std::min(li, e.first_line)) * line_height(e);
    return POINT{x, y};
}

// The text position nearest to a point in client coordinates.
size_t hit(const Edit& e, int x, int y) {
    const auto lines = layout(e);
    const std::u16string shown = shown_text(e);
    size_t li = 0;
    if (multiline(e)) {
        const int row = (y - text_top(e)) / line_height(e) - (y < text_top(e) ? 1 : 0);
        const long wanted = long(e.first_line) + row;
        li = size_t(std::clamp(wanted, 0L, long(lines.size()) - 1));
    }
    const Line& l = lines[li];
    const std::vector<int> xs = offsets(e, shown, l.start, l.end);
    const int left = line_left(e, shown, l);
    size_t best = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        if (x - left >= (i == 0 ? xs[0] : (xs[i - 1] + xs[i]) / 2)) best = i;
    }
    return l.start + best;
}

// Moves the view so the caret is inside the text area.
void scroll_to_caret(Edit& e) {
    const auto lines = layout(e);
    if (multiline(e)) {
        const size_t li = line_of(lines, e.caret);
        const size_t rows = visible_lines(e);
        if (li < e.first_line) e.first_line = li;
        if (li >= e.first_line + rows) e.first_line = li + 1 - rows;
        if (e.first_line + rows > lines.size()) e.first_line = lines.size() > rows ? lines.size() - rows : 0;
        return;
    }
    const RECT area = text_area(e);
    const std::u16string shown = shown_text(e);
    const int room = int(area.right - area.left);
    const int total = width_of(e, shown, 0, e.text.size());
    const int caret_x = width_of(e, shown, 0, e.caret);
    // Without ES_AUTOHSCROLL the field never scrolls (typing stops at its
    // edge instead, see insert).
    if (!(style_of(e) & ES_AUTOHSCROLL) || total <= room || (style_of(e) & (ES_CENTER | ES_RIGHT))) {
        e.scroll_x = 0;
        return;
    }
    if (caret_x - e.scroll_x > room - 1) e.scroll_x = caret_x - room + 1;
    if (caret_x - e.scroll_x < 0) e.scroll_x = std::max(0, caret_x - room / 3);
    e.scroll_x = std::clamp(e.scroll_x, 0, std::max(0, total - room + 1));
}

void notify(const Edit& e, WORD code) {
    const HWND parent = GetParent(e.hwnd);
    if (!parent) return;
    const int id = int(GetWindowLong(e.hwnd, GWL_ID));
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, code), LPARAM(e.hwnd));
}

void repaint(const Edit& e) {
    InvalidateRect(e.hwnd, nullptr, FALSE);
}

// Shows the caret at once and starts its blink anew (after each change, so
// it never disappears while someone types).
void caret_moved(Edit& e) {
    scroll_to_caret(e);
    if (e.focused) {
        e.caret_shown = true;
        SetTimer(e.hwnd, caret_timer, edit_caret_blink_ms, nullptr);
    }
    repaint(e);
}

// The text became what it is now: the title follows it, the parent hears.
void text_changed(Edit& e) {
    e.modified = true;
    DefWindowProc(e.hwnd, WM_SETTEXT, 0, LPARAM(e.text.c_str()));
    caret_moved(e);
    notify(e, EN_UPDATE);
    notify(e, EN_CHANGE);
}

size_t sel_start(const Edit& e) {
    return std::min(e.anchor, e.caret);
}
size_t sel_end(const Edit& e) {
    return std::max(e.anchor, e.caret);
}

// What may be typed: control characters never; with ES_NUMBER digits only;
// the case styles fold; a single-line edit takes no line breaks.
std::u16string filtered(const Edit& e, const std::u16string& in) {
    const DWORD style = style_of(e);
    std::u16string out;
    for (size_t i = 0; i < in.size(); ++i) {
        char16_t c = in[i];
        if (c == u'\r' || c == u'\n') {
            if (!(style & ES_MULTILINE)) break;  // a pasted line ends at its break
            if (c == u'\n' || (i + 1 < in.size() && in[i + 1] == u'\n')) {
                if (c == u'\r') ++i;
                out += u"\r\n";
            } else {
                out += u"\r\n";
            }
            continue;
        }
        if (c < 32 && c != u'\t') continue;
        if (c == u'\t' && !(style & ES_MULTILINE)) continue;
        if ((style & ES_NUMBER) && !(c >= u'0' && c <= u'9')) continue;
        if ((style & ES_UPPERCASE) && c >= u'a' && c <= u'z') c = char16_t(c - 32);
        if ((style & ES_LOWERCASE) && c >= u'A' && c <= u'Z') c = char16_t(c + 32);
        out += c;
    }
    return out;
}

// Replaces the selection with `in` (filtered, cut to the limit and, for a
// field without ES_AUTOHSCROLL, to what fits); false when nothing changed.
bool replace_selection(Edit& e, const std::u16string& in) {
    std::u16string add = filtered(e, in);
    const size_t a = sel_start(e), b = sel_end(e);
    const size_t kept = e.text.size() - (b - a);
    bool truncated = false;
    if (kept + add.size() > e.limit) {
        add.resize(e.limit > kept ? e.limit - kept : 0);
        if (!add.empty() && add.back() == u'\r') add.pop_back();
        truncated = true;
    }
    if (!multiline(e) && !(style_of(e) & ES_AUTOHSCROLL) && !add.empty()) {
        const RECT area = text_area(e);
        const int room = int(area.right - area.left);
        std::u16string trial = e.text.substr(0, a) + add + e.text.substr(b);
        while (!add.empty()) {
            std::u16string shown = trial;
            if (e.password)
                for (auto& c : shown) c = e.password;
            SIZE size{};
            GetTextExtentPoint32W(e.measure, shown.c_str(), int(shown.size()), &size);
            if (size.cx <= room) break;
            add.pop_back();
            trial = e.text.substr(0, a) + add + e.text.substr(b);
            truncated = true;
        }
    }
    if (truncated) notify(e, EN_MAXTEXT);
    if (add.empty() && a == b) return false;
    e.text = e.text.substr(0, a) + add + e.text.substr(b);
    e.anchor = e.caret = a + add.size();
    text_changed(e);
    return true;
}

std::u16string selected(const Edit& e) {
    return e.text.substr(sel_start(e), sel_end(e) - sel_start(e));
}

bool copy_selection(const Edit& e) {
    if (e.password || sel_start(e) == sel_end(e)) return false;  // a password stays in its field
    const std::u16string text = selected(e);
    if (!OpenClipboard(e.hwnd)) return false;
    EmptyClipboard();
    bool ok = false;
    if (HLOCAL block = LocalAlloc(LMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t))) {
        auto* p = static_cast<char16_t*>(LocalLock(block));
        std::memcpy(p, text.data(), text.size() * sizeof(char16_t));
        p[text.size()] = 0;
        LocalUnlock(block);
        ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        if (!ok) LocalFree(block);
    }
    CloseClipboard();
    return ok;
}

void paste(Edit& e) {
    if (readonly(e) || !OpenClipboard(e.hwnd)) return;
    std::u16string text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        const size_t units = LocalSize(block) / sizeof(char16_t);
        const auto* p = static_cast<const char16_t*>(LocalLock(block));
        if (p) {
            size_t n = 0;
            while (n < units && p[n]) ++n;
            text.assign(p, n);
        }
        LocalUnlock(block);
    }
    CloseClipboard();
    if (!text.empty()) replace_selection(e, text);
}

void clear_selection(Edit& e) {
    if (readonly(e) || sel_start(e) == sel_end(e)) return;
    replace_selection(e, u"");
}

bool is_word_char(char16_t c) {
    return c != u' ' && c != u'\t' && c != u'\r' && c != u'\n';
}

size_t word_left(const Edit& e, size_t i) {
    while (i > 0 && !is_word_char(e.text[i - 1])) --i;
    while (i > 0 && is_word_char(e.text[i - 1])) --i;
    return i;
}

size_t word_right(const Edit& e, size_t i) {
    while (i < e.text.size() && is_word_char(e.text[i])) ++i;
    while (i < e.text.size() && !is_word_char(e.text[i])) ++i;
    return i;
}

// One step left or right, a line break (CR LF) counting as one.
size_t step_left(const Edit& e, size_t i) {
    if (i == 0) return 0;
    if (i >= 2 && e.text[i - 1] == u'\n' && e.text[i - 2] == u'\r') return i - 2;
    return i - 1;
}

size_t step_right(const Edit& e, size_t i) {
    if (i >= e.text.size()) return e.text.size();
    if (e.text[i] == u'\r' && i + 1 < e.text.size() && e.text[i + 1] == u'\n') return i + 2;
    return i + 1;
}

void move_caret(Edit& e, size_t to, bool extend) {
    e.caret = std::min(to, e.text.size());
    if (!extend) e.anchor = e.caret;
    caret_moved(e);
}

size_t vertical(const Edit& e, int rows) {
    const auto lines = layout(e);
    const std::u16string shown = shown_text(e);
    const size_t li = line_of(lines, e.caret);
    const long target = long(li) + rows;
    if (target < 0) return 0;
    if (target >= long(lines.size())) return e.text.size();
    const POINT p = caret_point(e, lines);
    const Line& l = lines[size_t(target)];
    const std::vector<int> xs = offsets(e, shown, l.start, l.end);
    const int left = line_left(e, shown, l);
    size_t best = 0;
    for (size_t i = 0; i < xs.size(); ++i)
        if (p.x - left >= (i == 0 ? 0 : (xs[i - 1] + xs[i]) / 2)) best = i;
    return l.start + best;
}

void key_down(Edit& e, WPARAM vk) {
    const bool shift = shift_down(), ctrl = ctrl_down();
    const auto lines = layout(e);
    const Line& line = lines[line_of(lines, e.caret)];
    switch (vk) {
    case VK_LEFT:
        if (!shift && sel_start(e) != sel_end(e) && !ctrl)
            move_caret(e, sel_start(e), false);
        else
            move_caret(e, ctrl ? word_left(e, e.caret) : step_left(e, e.caret), shift);
        return;
    case VK_RIGHT:
        if (!shift && sel_start(e) != sel_end(e) && !ctrl)
            move_caret(e, sel_end(e), false);
        else
            move_caret(e, ctrl ? word_right(e, e.caret) : step_right(e, e.caret), shift);
        return;
    case VK_HOME:
        move_caret(e, ctrl ? 0 : line.start, shift);
        return;
    case VK_END:
        move_caret(e, ctrl ? e.text.size() : line.end, shift);
        return;
    case VK_UP:
        if (multiline(e)) move_caret(e, vertical(e, -1), shift);
        return;
    case VK_DOWN:
        if (multiline(e)) move_caret(e, vertical(e, 1), shift);
        return;
    case VK_PRIOR:
    case VK_NEXT:
        if (multiline(e)) move_caret(e, vertical(e, int(visible_lines(e)) * (vk == VK_PRIOR ? -1 : 1)), shift);
        return;
    case VK_DELETE:
        if (readonly(e)) return;
        if (shift) {  // Shift+Delete cuts
            if (copy_selection(e)) clear_selection(e);
            return;
        }
        if (sel_start(e) == sel_end(e)) {
            if (e.caret >= e.text.size()) return;
            e.anchor = step_right(e, e.caret);
        }
        replace_selection(e, u"");
        return;
    case VK_INSERT:
        if (ctrl)
            copy_selection(e);
        else if (shift)
            paste(e);
        return;
    default:
        break;
    }
    if (!ctrl) return;
    switch (vk) {
    case 'A':
        e.anchor = 0;
        move_caret(e, e.text.size(), true);
        return;
    case 'C':
        copy_selection(e);
        return;
    case 'X':
        if (!readonly(e) && copy_selection(e)) clear_selection(e);
        return;
    case 'V':
        paste(e);
        return;
    default:
        return;
    }
}

void backspace(Edit& e) {
    if (readonly(e)) return;
    if (sel_start(e) == sel_end(e)) {
        if (e.caret == 0) return;
        e.anchor = step_left(e, e.caret);
    }
    replace_selection(e, u"");
}

void character(Edit& e, char16_t c) {
    switch (c) {
    case 8:
        backspace(e);
        return;
    case 1:  // Ctrl+A and friends, when the keyboard makes control characters
        e.anchor = 0;
        move_caret(e, e.text.size(), true);
        return;
    case 3:
        copy_selection(e);
        return;
    case 22:
        paste(e);
        return;
    case 24:
        if (!readonly(e) && copy_selection(e)) clear_selection(e);
        return;
    case 13:
        if (multiline(e) && !readonly(e)) replace_selection(e, u"\r\n");
        return;
    default:
        break;
    }
    // Ctrl with a letter is a command (handled with its key), not text;
    // Ctrl with Alt is how some keyboards type their third characters.
    if (c < 32 || readonly(e) || (ctrl_down() && GetKeyState(int(VK_MENU)) >= 0)) return;
    replace_selection(e, std::u16string(1, c));
}

void paint(Edit& e) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(e.hwnd, &ps);
    if (!dc) return;
    const RECT client = client_of(e);
    const DWORD style = style_of(e);
    const bool enabled = IsWindowEnabled(e.hwnd);
    HBRUSH back = CreateSolidBrush((style & ES_READONLY) || !enabled ? readonly_colour : field_colour);
    FillRect(dc, &client, back);
    DeleteObject(back);
    if (style & WS_BORDER) {
        HBRUSH frame = CreateSolidBrush(border_colour);
        const RECT sides[] = {{client.left, client.top, client.right, client.top + 1},
                              {client.left, client.bottom - 1, client.right, client.bottom},
                              {client.left, client.top, client.left + 1, client.bottom},
                              {client.right - 1, client.top, client.right, client.bottom}};
        for (const RECT& r : sides) FillRect(dc, &r, frame);
        DeleteObject(frame);
    }
    const RECT area = text_area(e);
    IntersectClipRect(dc, area.left, area.top - (multiline(e) ? e.scale : 0), area.right, area.bottom);
    HGDIOBJ old_font = SelectObject(dc, e.font);
    SetBkMode(dc, TRANSPARENT);
    const auto lines = layout(e);
    const std::u16string shown = shown_text(e);
    const int lh = line_height(e);
    const bool show_selection = e.focused || (style & ES_NOHIDESEL);
    const size_t s0 = sel_start(e), s1 = sel_end(e);
    HBRUSH highlight = CreateSolidBrush(selection_colour);
    const size_t rows = multiline(e) ? visible_lines(e) + 1 : 1;
    for (size_t li = e.first_line; li < lines.size() && li < e.first_line + rows; ++li) {
        const Line& l = lines[li];
        const int top = text_top(e) + int(li - e.first_line) * lh;
        const int left = line_left(e, shown, l);
        const std::vector<int> xs = offsets(e, shown, l.start, l.end);
        auto draw_run = [&](size_t a, size_t b, COLORREF colour) {
            if (b <= a) return;
            SetTextColor(dc, colour);
            RECT r{left + xs[a - l.start], top, left + xs[b - l.start] + lh, top + lh};
            DrawTextW(dc, shown.data() + a, int(b - a), &r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_LEFT | DT_TOP);
        };
        draw_run(l.start, l.end, enabled ? text_colour : grey_text_colour);
        if (show_selection && s0 != s1) {
            const size_t a = std::clamp(s0, l.start, l.end), b = std::clamp(s1, l.start, l.end);
            // A selected line break shows as a little band after the line.
            const bool spans_break = multiline(e) && s0 <= l.end && s1 > l.end;
            const int x0 = left + xs[a - l.start];
            const int x1 = left + xs[b - l.start] + (spans_break ? 3 * e.scale : 0);
            if (x1 > x0) {
                const RECT band{x0, top, x1, top + lh};
                FillRect(dc, &band, highlight);
                draw_run(a, b, selected_text_colour);
            }
        }
    }
    DeleteObject(highlight);
    if (e.focused && e.caret_shown) {
        const POINT p = caret_point(e, lines);
        const size_t li = line_of(lines, e.caret);
        if (li >= e.first_line && li < e.first_line + rows) {
            // Inside the area even at its very edge, so it never vanishes.
            const int width = std::max(1, e.scale);
            const int x = std::clamp(int(p.x), int(area.left) - 1, int(area.right) - width);
            // Inverted, as a caret is: black on the field, light on the
            // selection band it borders.
            SelectClipRgn(dc, nullptr);
            BitBlt(dc, x, p.y, width, lh, nullptr, 0, 0, DSTINVERT);
        }
    }
    SelectObject(dc, old_font);
    EndPaint(e.hwnd, &ps);
}

void set_font(Edit& e, HFONT font) {
    e.font = font ? font : e.own_font;
    SelectObject(e.measure, e.font);
    scroll_to_caret(e);
}

LRESULT create(HWND hwnd) {
    auto e = std::make_shared<Edit>();
    e->hwnd = hwnd;
    const int dpi = display_config_from_profile().dpi;
    e->scale = std::max(1, dpi / 96);
    LOGFONTW lf{};
    lf.lfHeight = -(9 * dpi + 36) / 72;  // 9 points
    const char16_t face[] = u"Tahoma";
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    e->own_font = CreateFontIndirectW(&lf);
    e->measure = CreateCompatibleDC(nullptr);
    if (!e->own_font || !e->measure) return -1;
    e->font = e->own_font;
    SelectObject(e->measure, e->font);
    if (GetWindowLong(hwnd, GWL_STYLE) & ES_PASSWORD) e->password = default_password_char;
    // The title given at creation is the starting text.
    std::u16string title;
    const int n = GetWindowTextLength(hwnd);
    if (n > 0) {
        std::vector<char16_t> all(size_t(n) + 1);
        GetWindowText(hwnd, all.data(), n + 1);
        title.assign(all.data(), size_t(n));
    }
    e->text = title;
    {
        std::lock_guard lock(edits_mutex);
        edits()[hwnd] = e;
    }
    return 0;
}

LRESULT handle(Edit& e, UINT message, WPARAM wparam, LPARAM lparam) {
    const HWND hwnd = e.hwnd;
    switch (message) {
    case WM_PAINT:
        paint(e);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        scroll_to_caret(e);
        repaint(e);
        return 0;
    case WM_SETFOCUS:
        e.focused = true;
        caret_moved(e);
        notify(e, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e.focused = false;
        e.caret_shown = false;
        e.dragging = false;
        KillTimer(hwnd, caret_timer);
        repaint(e);
        notify(e, EN_KILLFOCUS);
        return 0;
    case WM_TIMER:
        if (wparam != caret_timer) return 0;
        e.caret_shown = e.focused && !e.caret_shown;
        repaint(e);
        return 0;
    case WM_ENABLE:
        repaint(e);
        return 0;
    case WM_KEYDOWN:
        key_down(e, wparam);
        return 0;
    case WM_CHAR:
        character(e, char16_t(wparam));
        return 0;
    case WM_IME_COMPOSITION: {
        if (!(lparam & GCS_RESULTSTR)) return 0;
        HIMC context = ImmGetContext(hwnd);
        const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
        std::u16string text(size_t(std::max(0L, long(bytes))) / 2, u'\0');
        if (!text.empty()) ImmGetCompositionStringW(context, GCS_RESULTSTR, text.data(), DWORD(text.size() * 2));
        ImmReleaseContext(hwnd, context);
        if (!readonly(e) && !text.empty()) replace_selection(e, text);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        const int x = short(LOWORD(lparam)), y = short(HIWORD(lparam));
        const size_t at = hit(e, x, y);
        if (message == WM_LBUTTONDBLCLK) {
            size_t a = at, b = at;
            while (a > 0 && is_word_char(e.text[a - 1])) --a;
            while (b < e.text.size() && is_word_char(e.text[b])) ++b;
            e.anchor = a;
            move_caret(e, b, true);
            return 0;
        }
        move_caret(e, at, shift_down());
        e.dragging = true;
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (e.dragging) move_caret(e, hit(e, short(LOWORD(lparam)), short(HIWORD(lparam))), true);
        return 0;
    case WM_LBUTTONUP:
        if (e.dragging) {
            e.dragging = false;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        e.dragging = false;
        return 0;
    case WM_SETTEXT: {
        std::u16string text = lparam ? reinterpret_cast<const char16_t*>(lparam) : u"";
        e.text = text;
        e.anchor = e.caret = 0;
        e.scroll_x = 0;
        e.first_line = 0;
        text_changed(e);
        e.modified = false;
        return 1;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char16_t*>(lparam);
        if (!buffer || wparam == 0) return 0;
        const size_t n = std::min(e.text.size(), size_t(wparam) - 1);
        std::copy_n(e.text.data(), n, buffer);
        buffer[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(e.text.size());
    case WM_SETFONT:
        set_font(e, reinterpret_cast<HFONT>(wparam));
        if (lparam) repaint(e);
        return 0;
    case WM_GETFONT:
        return LRESULT(e.font == e.own_font ? nullptr : e.font);
    case WM_CUT:
        if (!readonly(e) && copy_selection(e)) clear_selection(e);
        return 0;
    case WM_COPY:
        copy_selection(e);
        return 0;
    case WM_PASTE:
        paste(e);
        return 0;
    case WM_CLEAR:
        clear_selection(e);
        return 0;
    case EM_GETSEL: {
        const DWORD a = DWORD(sel_start(e)), b = DWORD(sel_end(e));
        if (wparam) *reinterpret_cast<DWORD*>(wparam) = a;
        if (lparam) *reinterpret_cast<DWORD*>(lparam) = b;
        return LRESULT(DWORD(std::min<DWORD>(a, 0xFFFF) | (std::min<DWORD>(b, 0xFFFF) << 16)));
    }
    case EM_SETSEL: {
        const auto start = std::intptr_t(wparam), end = std::intptr_t(lparam);
        const size_t n = e.text.size();
        if (start == -1 || std::int32_t(wparam) == -1) {  // no selection, the caret stays
            e.anchor = e.caret;
        } else {
            e.anchor = std::min(size_t(std::max<std::intptr_t>(0, start)), n);
            e.caret = (end < 0 || std::int32_t(lparam) < 0) ? n : std::min(size_t(end), n);
        }
        caret_moved(e);
        return 0;
    }
    case EM_REPLACESEL:
        if (lparam) replace_selection(e, reinterpret_cast<const char16_t*>(lparam));
        return 0;
    case EM_LIMITTEXT:
        e.limit = wparam == 0 ? edit_max_text : std::min<size_t>(wparam, edit_max_text);
        return 0;
    case EM_GETLIMITTEXT:
        return LRESULT(e.limit);
    case EM_SETPASSWORDCHAR:
        e.password = char16_t(wparam);
        SetWindowLong(hwnd, GWL_STYLE, wparam ? (style_of(e) | ES_PASSWORD) : (style_of(e) & ~ES_PASSWORD));
        scroll_to_caret(e);
        repaint(e);
        return 0;
    case EM_GETPASSWORDCHAR:
        return LRESULT(e.password);
    case EM_SETREADONLY:
        SetWindowLong(hwnd, GWL_STYLE, wparam ? (style_of(e) | ES_READONLY) : (style_of(e) & ~ES_READONLY));
        repaint(e);
        return 1;
    case EM_GETMODIFY:
        return e.modified ? 1 : 0;
    case EM_SETMODIFY:
        e.modified = wparam != 0;
        return 0;
    case EM_GETLINECOUNT:
        return LRESULT(layout(e).size());
    case EM_LINEINDEX: {
        const auto lines = layout(e);
        const size_t li =
            std::intptr_t(wparam) < 0 || std::int32_t(wparam) < 0 ? line_of(lines, e.caret) : size_t(wparam);
        return li < lines.size() ? LRESULT(lines[li].start) : -1;
    }
    case EM_LINEFROMCHAR: {
        const auto lines = layout(e);
        const bool caret = std::intptr_t(wparam) < 0 || std::int32_t(wparam) < 0;
        return LRESULT(line_of(lines, caret ? e.caret : std::min(size_t(wparam), e.text.size())));
    }
    case EM_SCROLLCARET:
        scroll_to_caret(e);
        repaint(e);
        return 1;
    default:
        return DefWindowProc(hwnd, message, wparam, lparam);
    }
}

}  // namespace

LRESULT edit_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CREATE) return create(hwnd);
    if (message == WM_NCDESTROY) {
        KillTimer(hwnd, caret_timer);
        std::lock_guard lock(edits_mutex);
        edits().erase(hwnd);
        return 0;
    }
    auto e = edit_of(hwnd);
    if (!e) return DefWindowProc(hwnd, message, wparam, lparam);
    return handle(*e, message, wparam, lparam);
}

namespace detail {

bool register_edit_class() {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = edit_window_proc;
    wc.lpszClassName = edit_class_name;
    if (RegisterClass(&wc)) return true;
    return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace detail
}  // namespace ce
