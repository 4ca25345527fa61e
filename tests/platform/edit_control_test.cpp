// The "edit" window class in one process on a headless screen: editing by
// keys, pointer and input method, the messages programs send it, the
// notifications its parent gets, and what it draws.
#include "platform/window/edit_control.h"
#include "platform/display/virtual_keys.h"
#include "platform/gdi/gdi_surface.h"
#include "platform/system/clock.h"
#include "platform/window/clipboard.h"
#include "platform/window/ime.h"
#include "tests/platform/screen_test_support.h"

#include <cstring>
#include <sstream>

namespace {

using screen_testing::ScreenTest;

std::vector<std::pair<ce::WORD, ce::HWND>> notes;

ce::LRESULT parent_proc(ce::HWND hwnd, ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam) {
    if (message == ce::WM_COMMAND) {
        notes.emplace_back(ce::HIWORD(wparam), reinterpret_cast<ce::HWND>(lparam));
        return 0;
    }
    if (message == ce::WM_PAINT) {
        ce::PAINTSTRUCT ps;
        ce::HDC dc = ce::BeginPaint(hwnd, &ps);
        ce::RECT r;
        ce::GetClientRect(hwnd, &r);
        ce::HBRUSH b = ce::CreateSolidBrush(ce::RGB(0, 128, 0));
        ce::FillRect(dc, &r, b);
        ce::DeleteObject(b);
        ce::EndPaint(hwnd, &ps);
        return 0;
    }
    return ce::DefWindowProc(hwnd, message, wparam, lparam);
}

std::u16string text_of(ce::HWND hwnd) {
    char16_t buffer[256];
    const int n = ce::GetWindowText(hwnd, buffer, 256);
    return std::u16string(buffer, size_t(n));
}

std::pair<ce::DWORD, ce::DWORD> selection(ce::HWND edit) {
    ce::DWORD a = 0, b = 0;
    ce::SendMessage(edit, ce::EM_GETSEL, ce::WPARAM(&a), ce::LPARAM(&b));
    return {a, b};
}

void put_on_clipboard(const std::u16string& text, size_t bytes) {
    ASSERT_TRUE(ce::OpenClipboard(nullptr));
    ce::EmptyClipboard();
    ce::HLOCAL block = ce::LocalAlloc(ce::LMEM_MOVEABLE, bytes);
    std::memcpy(block, text.c_str(), std::min(bytes, (text.size() + 1) * 2));
    ASSERT_NE(ce::SetClipboardData(ce::CF_UNICODETEXT, block), nullptr);
    ce::CloseClipboard();
}

std::u16string clipboard_text() {
    if (!ce::OpenClipboard(nullptr)) return u"<busy>";
    std::u16string out = u"<none>";
    if (ce::HANDLE h = ce::GetClipboardData(ce::CF_UNICODETEXT))
        out.assign(static_cast<const char16_t*>(h), ce::LocalSize(h) / 2);
    ce::CloseClipboard();
    return out;
}

class EditTest : public ScreenTest {
protected:
    EditTest() {
        notes.clear();
        ce::WNDCLASS wc{};
        wc.lpfnWndProc = parent_proc;
        wc.lpszClassName = u"EditTestParent";
        ce::RegisterClass(&wc);
        parent_ = ce::CreateWindowEx(0, u"EditTestParent", u"parent", ce::WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                     nullptr, nullptr);
        made_.push_back(parent_);
    }
    ~EditTest() override {
        if (ce::IsWindow(parent_)) ce::DestroyWindow(parent_);
        pump();
        ce::UnregisterClass(u"EditTestParent", nullptr);
    }

    ce::HWND make_edit(ce::DWORD style, const char16_t* text = u"", int x = 10, int y = 10, int w = 200, int h = 24) {
        ce::HWND e =
            ce::CreateWindowEx(ce::WS_EX_LEFT, u"edit", text, ce::WS_CHILD | ce::WS_VISIBLE | ce::WS_BORDER | style, x,
                               y, w, h, parent_, reinterpret_cast<ce::HMENU>(7), nullptr, nullptr);
        EXPECT_NE(e, nullptr);
        ce::SetFocus(e);
        pump();
        notes.clear();
        return e;
    }

    // Keys as the display gives them: down and up through the input queue,
    // so the held modifiers are known when the key comes.
    void press(ce::HWND target, std::vector<unsigned> keys) {
        for (unsigned k : keys) ce::post_input_message(target, ce::WM_KEYDOWN, k, 1);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            ce::post_input_message(target, ce::WM_KEYUP, *it, ce::LPARAM(0xC0000001u));
        pump();
    }
    void type(ce::HWND target, const std::u16string& text) {
        for (char16_t c : text) ce::post_input_message(target, ce::WM_CHAR, c, 1);
        pump();
    }

    // A script of steps separated by spaces: key names with Shift+, Ctrl+
    // or Alt+ before them, or 'text' typed as characters.
    void run_script(ce::HWND target, const std::string& script) {
        std::istringstream in(script);
        std::string step;
        while (in >> step) {
            if (step.front() == '\'') {
                std::u16string text;
                for (size_t i = 1; i + 1 < step.size(); ++i) text += char16_t(step[i] == '_' ? ' ' : step[i]);
                type(target, text);
                continue;
            }
            std::vector<unsigned> keys;
            for (size_t plus; (plus = step.find('+')) != std::string::npos; step = step.substr(plus + 1))
                keys.push_back(step.substr(0, plus) == "Shift" ? ce::VK_SHIFT
                               : step.substr(0, plus) == "Alt" ? ce::VK_MENU
                                                               : ce::VK_CONTROL);
            static const std::map<std::string, unsigned> names = {
                {"Left", ce::VK_LEFT}, {"Right", ce::VK_RIGHT}, {"Home", ce::VK_HOME},
                {"End", ce::VK_END},   {"Up", ce::VK_UP},       {"Down", ce::VK_DOWN},
                {"Back", ce::VK_BACK}, {"Del", ce::VK_DELETE},  {"Enter", ce::VK_RETURN}};
            auto it = names.find(step);
            keys.push_back(it != names.end() ? it->second : unsigned(step[0]));
            press(target, keys);
        }
    }

    ce::HWND parent_ = nullptr;
};

struct KeyCase {
    const char* name;
    ce::DWORD style;
    const char16_t* text;
    int anchor, caret;  // the selection before the script
    const char* script;
    const char16_t* want_text;
    ce::DWORD want_anchor, want_caret;
};

class EditKeys : public EditTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditKeys, ScriptEditsTextAndSelection) {
    const KeyCase& c = GetParam();
    ce::HWND e = make_edit(c.style, c.text, 10, 10, 200, c.style & ce::ES_MULTILINE ? 100 : 24);
    ce::SendMessage(e, ce::EM_SETSEL, ce::WPARAM(c.anchor), ce::LPARAM(c.caret));
    run_script(e, c.script);
    EXPECT_EQ(text_of(e), std::u16string(c.want_text));
    const auto [a, b] = selection(e);
    EXPECT_EQ(a, std::min(c.want_anchor, c.want_caret));
    EXPECT_EQ(b, std::max(c.want_anchor, c.want_caret));
    // The caret is the end that moved: typing goes there.
    if (c.style & (ce::ES_NUMBER | ce::ES_READONLY)) return;
    type(e, u"|");
    std::u16string expected = c.want_text;
    const size_t lo = std::min(c.want_anchor, c.want_caret), hi = std::max(c.want_anchor, c.want_caret);
    expected = expected.substr(0, lo) + u"|" + expected.substr(hi);
    EXPECT_EQ(text_of(e), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Edit, EditKeys,
    ::testing::Values(
        KeyCase{"TypingInsertsAtTheCaret", 0, u"ad", 1, 1, "'bc'", u"abcd", 3, 3},
        KeyCase{"TypingReplacesTheSelection", 0, u"abcd", 1, 3, "'x'", u"axd", 2, 2},
        KeyCase{"CtrlRightFromTheSpaceGoesToTheNextWord", 0, u"abc def", 3, 3, "Ctrl+Right", u"abc def", 4, 4},
        KeyCase{"CtrlLeftGoesToTheWordStart", 0, u"abc def", 7, 7, "Ctrl+Left", u"abc def", 4, 4},
        KeyCase{"ShiftLeftTwiceThenBackspace", 0, u"abcdef", 6, 6, "Shift+Left Shift+Left Back", u"abcd", 4, 4},
        KeyCase{"ShiftHomeSelectsToTheStart", 0, u"abc", 3, 3, "Shift+Home", u"abc", 3, 0},
        KeyCase{"EndThenShiftLeft", 0, u"abc", 0, 0, "End Shift+Left", u"abc", 3, 2},
        KeyCase{"RightCollapsesASelectionToItsEnd", 0, u"abcd", 1, 3, "Right", u"abcd", 3, 3},
        KeyCase{"DeleteTakesTheNextCharacter", 0, u"abc", 1, 1, "Del", u"ac", 1, 1},
        KeyCase{"BackspaceAtTheStartDoesNothing", 0, u"abc", 0, 0, "Back", u"abc", 0, 0},
        KeyCase{"CtrlASelectsAllAndTypingReplacesIt", 0, u"old", 1, 1, "Ctrl+A 'n'", u"n", 1, 1},
        KeyCase{"CtrlLettersAreNotText", 0, u"ab", 2, 2, "Ctrl+B Ctrl+Q", u"ab", 2, 2},
        KeyCase{"CtrlAltTypesTheCharacter", 0, u"ab", 2, 2, "Ctrl+Alt+E", u"abe", 3, 3},
        KeyCase{"EnterAddsNoLineToASingleLine", 0, u"ab", 2, 2, "Enter", u"ab", 2, 2},
        KeyCase{"NumberStyleTakesDigitsOnly", ce::ES_NUMBER, u"", 0, 0, "'a1b2'", u"12", 2, 2},
        KeyCase{"UppercaseStyleFolds", ce::ES_UPPERCASE, u"", 0, 0, "'ab'", u"AB", 2, 2},
        KeyCase{"ReadOnlyTakesNoText", ce::ES_READONLY, u"ab", 2, 2, "'x' Back Shift+Left", u"ab", 2, 1},
        KeyCase{"MultilineEnterAddsALine", ce::ES_MULTILINE, u"ab", 2, 2, "Enter 'c'", u"ab\r\nc", 5, 5},
        KeyCase{"MultilineUpGoesToTheLineAbove", ce::ES_MULTILINE, u"abc\r\nd", 6, 6, "Up", u"abc\r\nd", 1, 1},
        KeyCase{"MultilineBackspaceJoinsLines", ce::ES_MULTILINE, u"ab\r\ncd", 4, 4, "Back", u"abcd", 2, 2},
        KeyCase{"MultilineRightStepsOverTheBreak", ce::ES_MULTILINE, u"a\r\nb", 1, 1, "Shift+Right", u"a\r\nb", 1, 3}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(EditTest, MessagesSetAndReadTextAndSelection) {
    ce::HWND e = make_edit(0);
    ASSERT_TRUE(ce::SetWindowText(e, u"hello world"));
    EXPECT_EQ(text_of(e), u"hello world");
    EXPECT_EQ(ce::SendMessage(e, ce::WM_GETTEXTLENGTH, 0, 0), 11);
    char16_t small[6];
    EXPECT_EQ(ce::SendMessage(e, ce::WM_GETTEXT, 6, ce::LPARAM(small)), 5);
    EXPECT_EQ(std::u16string(small), u"hello");
    // A new text leaves the caret at its start.
    EXPECT_EQ(selection(e), std::make_pair(ce::DWORD(0), ce::DWORD(0)));

    const struct {
        ce::WPARAM start;
        ce::LPARAM end;
        ce::DWORD want_start, want_end;
    } sels[] = {{6, 11, 6, 11}, {11, 6, 6, 11}, {0, -1, 0, 11}, {3, 400, 3, 11}, {ce::WPARAM(-1), 0, 11, 11}};
    for (const auto& s : sels) {
        ce::SendMessage(e, ce::EM_SETSEL, s.start, s.end);
        EXPECT_EQ(selection(e), std::make_pair(s.want_start, s.want_end)) << s.start << "," << s.end;
    }
    EXPECT_EQ(ce::SendMessage(e, ce::EM_GETSEL, 0, 0), ce::LRESULT(11 | (11 << 16)));

    ce::SendMessage(e, ce::EM_SETSEL, 0, 5);
    ce::SendMessage(e, ce::EM_REPLACESEL, 0, ce::LPARAM(u"goodbye"));
    EXPECT_EQ(text_of(e), u"goodbye world");
    EXPECT_EQ(selection(e), std::make_pair(ce::DWORD(7), ce::DWORD(7)));

    // The limit stops typing and tells the parent; existing text stays.
    ce::SendMessage(e, ce::EM_LIMITTEXT, 14, 0);
    EXPECT_EQ(ce::SendMessage(e, ce::EM_GETLIMITTEXT, 0, 0), 14);
    notes.clear();
    type(e, u"xyz");
    EXPECT_EQ(text_of(e), u"goodbyex world");
    EXPECT_NE(std::find(notes.begin(), notes.end(), std::make_pair(ce::EN_MAXTEXT, e)), notes.end());
    ce::SendMessage(e, ce::EM_LIMITTEXT, 0, 0);
    EXPECT_EQ(ce::SendMessage(e, ce::EM_GETLIMITTEXT, 0, 0), ce::LRESULT(ce::edit_max_text));
}

TEST_F(EditTest, MultilineWrapsAtSpacesAndKeepsBreaks) {
    const std::u16string text = u"alpha beta gamma delta epsilon zeta eta theta\r\n\r\nend";
    ce::HWND e = make_edit(ce::ES_MULTILINE, text.c_str(), 10, 10, 90, 200);
    const auto lines = ce::SendMessage(e, ce::EM_GETLINECOUNT, 0, 0);
    EXPECT_GE(lines, 5);  // wrapped, then an empty line and "end"
    for (ce::LRESULT li = 1; li < lines; ++li) {
        const auto start = size_t(ce::SendMessage(e, ce::EM_LINEINDEX, ce::WPARAM(li), 0));
        ASSERT_LT(start, text.size() + 1);
        // A wrapped line starts a word; no word is cut in two.
        EXPECT_TRUE(text[start - 1] == u' ' || text[start - 1] == u'\n') << li << " at " << start;
        EXPECT_EQ(ce::SendMessage(e, ce::EM_LINEFROMCHAR, ce::WPARAM(start), 0), li);
    }
    EXPECT_EQ(size_t(ce::SendMessage(e, ce::EM_LINEINDEX, ce::WPARAM(lines - 1), 0)), text.size() - 3);
    EXPECT_EQ(ce::SendMessage(e, ce::EM_LINEINDEX, ce::WPARAM(lines), 0), -1);
    // Down from the first line's start goes to the second line's start.
    press(e, {ce::VK_CONTROL, ce::VK_HOME});
    press(e, {ce::VK_DOWN});
    EXPECT_EQ(ce::SendMessage(e, ce::EM_LINEFROMCHAR, ce::WPARAM(-1), 0), 1);
}

TEST_F(EditTest, SetFontChangesWhatItDraws) {
    ce::HWND e = make_edit(0, u"Wg", 10, 10, 200, 60);
    ce::SetFocus(nullptr);
    pump();
    auto ink_height = [&] {
        int top = 1000, bottom = -1;
        for (int y = 12; y < 68; ++y)
            for (int x = 12; x < 100; ++x)
                if (at(x, y) != ce::RGB(255, 255, 255)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom - top;
    };
    const int normal = ink_height();
    ce::LOGFONTW lf{};
    lf.lfHeight = -36;
    ce::HFONT big = ce::CreateFontIndirectW(&lf);
    ce::SendMessage(e, ce::WM_SETFONT, ce::WPARAM(big), 1);
    pump();
    EXPECT_EQ(ce::SendMessage(e, ce::WM_GETFONT, 0, 0), ce::LRESULT(big));
    EXPECT_GT(ink_height(), normal * 2);
    ce::SendMessage(e, ce::WM_SETFONT, 0, 1);  // back to its own
    pump();
    EXPECT_EQ(ink_height(), normal);
    ce::DestroyWindow(e);
    ce::DeleteObject(big);
}

TEST_F(EditTest, ParentHearsFocusAndEveryChange) {
    ce::HWND other = make_edit(0, u"", 10, 50);
    ce::HWND e = make_edit(0, u"", 10, 10);
    notes.clear();
    type(e, u"ab");
    press(e, {ce::VK_LEFT});  // moving changes nothing
    ce::SetFocus(other);
    const std::vector<std::pair<ce::WORD, ce::HWND>> want = {{ce::EN_UPDATE, e},    {ce::EN_CHANGE, e},
                                                             {ce::EN_UPDATE, e},    {ce::EN_CHANGE, e},
                                                             {ce::EN_KILLFOCUS, e}, {ce::EN_SETFOCUS, other}};
    EXPECT_EQ(notes, want);
    // SetFocus on the focus window again sends nothing.
    notes.clear();
    ce::SetFocus(other);
    EXPECT_TRUE(notes.empty());
}

TEST_F(EditTest, ClipboardCutCopyAndPaste) {
    ce::HWND e = make_edit(0, u"one two");
    ce::SendMessage(e, ce::EM_SETSEL, 4, 7);
    press(e, {ce::VK_CONTROL, 'C'});
    EXPECT_EQ(clipboard_text(), std::u16string(u"two\0", 4));  // with its terminator
    press(e, {ce::VK_CONTROL, 'X'});
    EXPECT_EQ(text_of(e), u"one ");
    press(e, {ce::VK_HOME});
    press(e, {ce::VK_CONTROL, 'V'});
    EXPECT_EQ(text_of(e), u"twoone ");
    ce::SendMessage(e, ce::EM_SETSEL, 0, 3);
    ce::SendMessage(e, ce::WM_CLEAR, 0, 0);
    EXPECT_EQ(text_of(e), u"one ");

    const struct {
        const char16_t* clip;
        size_t bytes;
        const char16_t* want;
    } pastes[] = {
        {u"a\tb", 8, u"ab"},                 // no tabs in a single line
        {u"first\r\nsecond", 28, u"first"},  // a single line ends at the break
        {u"xy", 5, u"xy"},                   // an odd size still gives whole characters
        {u"", 0, u""},
    };
    for (const auto& p : pastes) {
        ce::SetWindowText(e, u"");
        put_on_clipboard(p.clip, p.bytes);
        ce::SendMessage(e, ce::WM_PASTE, 0, 0);
        EXPECT_EQ(text_of(e), std::u16string(p.want)) << "bytes " << p.bytes;
    }
}

TEST_F(EditTest, PasswordShowsItsCharacterAndKeepsTheTextOffTheClipboard) {
    ce::HWND secret = make_edit(ce::ES_PASSWORD, u"abc", 10, 10);
    make_edit(0, u"***", 10, 50);
    ce::SetFocus(nullptr);
    pump();
    EXPECT_EQ(ce::SendMessage(secret, ce::EM_GETPASSWORDCHAR, 0, 0), ce::LRESULT(u'*'));
    // The two fields look the same.
    int inked = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x) {
            ASSERT_EQ(at(10 + x, 10 + y), at(10 + x, 50 + y)) << x << "," << y;
            inked += at(10 + x, 10 + y) != ce::RGB(255, 255, 255) && y > 2 && y < 21 && x > 2 && x < 197;
        }
    EXPECT_GT(inked, 10);
    put_on_clipboard(u"before", 14);
    ce::SendMessage(secret, ce::EM_SETSEL, 0, -1);
    ce::SendMessage(secret, ce::WM_COPY, 0, 0);
    EXPECT_EQ(clipboard_text(), std::u16string(u"before\0", 7));
    // Without a password character the text shows as it is.
    ce::SendMessage(secret, ce::EM_SETPASSWORDCHAR, 0, 0);
    pump();
    bool differs = false;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x) differs = differs || at(10 + x, 10 + y) != at(10 + x, 50 + y);
    EXPECT_TRUE(differs);
}

TEST_F(EditTest, TapPlacesTheCaretDragSelectsDoubleTapTakesAWord) {
    ce::HWND e = make_edit(0, u"abc def ghi", 0, 0, 240, 24);
    auto stylus = [&](ce::UINT message, int x) {
        ce::post_input_message(e, message, message == ce::WM_LBUTTONUP ? 0 : 1, ce::MAKELPARAM(x, 12));
        pump();
    };
    // Far right of the text: the end; far left: the start.
    stylus(ce::WM_LBUTTONDOWN, 230);
    stylus(ce::WM_LBUTTONUP, 230);
    EXPECT_EQ(selection(e), std::make_pair(ce::DWORD(11), ce::DWORD(11)));
    stylus(ce::WM_LBUTTONDOWN, 0);
    stylus(ce::WM_MOUSEMOVE, 230);
    stylus(ce::WM_LBUTTONUP, 230);
    EXPECT_EQ(selection(e), std::make_pair(ce::DWORD(0), ce::DWORD(11)));
    EXPECT_EQ(ce::GetCapture(), nullptr);
    // A double tap inside "def", wherever the font puts it, takes the word.
    int x = 0;
    while (x < 240 && selection(e).first < 5) {
        stylus(ce::WM_LBUTTONDOWN, ++x);
        stylus(ce::WM_LBUTTONUP, x);
    }
    stylus(ce::WM_LBUTTONDBLCLK, x);
    stylus(ce::WM_LBUTTONUP, x);
    EXPECT_EQ(selection(e), std::make_pair(ce::DWORD(4), ce::DWORD(7)));
    // After the text shrank, a tap still lands inside it.
    ce::SetWindowText(e, u"x");
    stylus(ce::WM_LBUTTONDOWN, 200);
    stylus(ce::WM_LBUTTONUP, 200);
    EXPECT_EQ(selection(e), std::make_pair(ce::DWORD(1), ce::DWORD(1)));
    type(e, u"y");
    EXPECT_EQ(text_of(e), u"xy");
}

TEST_F(EditTest, CompositionResultGoesToTheFocusEdit) {
    ce::HWND e = make_edit(0, u"ab");
    ce::SendMessage(e, ce::EM_SETSEL, 2, 2);
    // Typed before, composed after: they arrive in that order.
    ce::post_input_message(e, ce::WM_CHAR, u'-', 1);
    ASSERT_TRUE(ce::detail::deliver_composition(parent_, u"日本"));
    ASSERT_TRUE(ce::detail::deliver_composition(parent_, u"語"));
    pump();
    EXPECT_EQ(text_of(e), u"ab-日本語");
    // An empty result leaves the text alone.
    ASSERT_TRUE(ce::detail::deliver_composition(parent_, u""));
    pump();
    EXPECT_EQ(text_of(e), u"ab-日本語");
    // The result stays readable until the next one.
    ce::HIMC context = ce::ImmGetContext(e);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(ce::ImmGetCompositionStringW(context, ce::GCS_RESULTSTR, nullptr, 0), 0);
    EXPECT_EQ(ce::ImmGetCompositionStringW(nullptr, ce::GCS_RESULTSTR, nullptr, 0), ce::IMM_ERROR_GENERAL);
    EXPECT_TRUE(ce::ImmReleaseContext(e, context));
}

class EditCaret : public EditTest {
protected:
    EditCaret() { ce::set_clock(&clock_); }
    ~EditCaret() override { ce::set_clock(nullptr); }
    ce::StepClock clock_{1000};
};

TEST_F(EditCaret, CaretBlinksOnTheTimerAndStaysOnWhileTyping) {
    ce::HWND e = make_edit(0, u"", 10, 10, 200, 24);
    // The empty field's caret is at the text area's left edge.
    auto caret_dark = [&] {
        int dark = 0;
        for (int y = 12; y < 32; ++y)
            for (int x = 11; x < 16; ++x) dark += at(x, y) == ce::RGB(0, 0, 0);
        return dark;
    };
    EXPECT_GT(caret_dark(), 8);
    clock_.advance(ce::edit_caret_blink_ms);
    pump();
    EXPECT_EQ(caret_dark(), 0);
    clock_.advance(ce::edit_caret_blink_ms);
    pump();
    EXPECT_GT(caret_dark(), 8);
    clock_.advance(ce::edit_caret_blink_ms);
    pump();
    ASSERT_EQ(caret_dark(), 0);
    // Typing shows it at once, and no blink is due before a full period.
    ce::SendMessage(e, ce::EM_SETSEL, 0, 0);
    pump();
    EXPECT_GT(caret_dark(), 8);
    clock_.advance(ce::edit_caret_blink_ms - 1);
    pump();
    EXPECT_GT(caret_dark(), 8);
    // Without the focus there is no caret.
    ce::SetFocus(nullptr);
    pump();
    EXPECT_EQ(caret_dark(), 0);
}

}  // namespace

namespace {

// Where the caret is: the columns that change when it blinks off.
std::pair<int, int> caret_columns(ce::StepClock& clock, int left, int right, int top, int bottom,
                                  ce::COLORREF (*at)(int, int)) {
    std::vector<ce::COLORREF> on;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) on.push_back(at(x, y));
    clock.advance(ce::edit_caret_blink_ms);
    ce::MSG m;
    while (ce::PeekMessage(&m, nullptr, 0, 0, ce::PM_REMOVE)) ce::DispatchMessage(&m);
    int first = right, last = left - 1;
    size_t i = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x, ++i)
            if (at(x, y) != on[i]) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    clock.advance(ce::edit_caret_blink_ms);  // on again
    while (ce::PeekMessage(&m, nullptr, 0, 0, ce::PM_REMOVE)) ce::DispatchMessage(&m);
    return {first, last};
}

TEST_F(EditCaret, LongTextScrollsSoTheCaretStaysInside) {
    // A 100-pixel field at x 10: its text lies within 13..107.
    ce::HWND e = make_edit(ce::ES_AUTOHSCROLL, u"", 10, 10, 100, 24);
    type(e, std::u16string(30, u'm'));
    const auto end = caret_columns(clock_, 10, 110, 11, 33, &at);
    EXPECT_GE(end.first, 100);
    EXPECT_LE(end.second, 106);
    press(e, {ce::VK_HOME});
    const auto start = caret_columns(clock_, 10, 110, 11, 33, &at);
    EXPECT_GE(start.first, 12);
    EXPECT_LE(start.second, 14);
}

}  // namespace
