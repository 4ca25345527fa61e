// Edit fields on a Pocket PC, which edit by themselves: caret keys and
// selections, typed text, the pointer, the clipboard, the context menu,
// the caret's blink and visibility, and password characters.
#include "skin/edit.h"

#include "platform/display/virtual_keys.h"
#include "platform/kernel/local_memory.h"
#include "platform/system/clock.h"
#include "platform/window/clipboard.h"
#include "platform/window/key_state.h"
#include "skin/edit_clipboard.h"
#include "skin/menu_item.h"
#include "tests/skin/drawing_support.h"
#include "tests/skin/label_fixture.h"
#include "tests/support/host_files.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

using label_testing::LabelSkinTest;
using label_testing::narrow;
using skin::ControlEdit;
using skin::KeyCode;
using skin::Point;

enum Mods { NONE = 0, SHIFT = 1, CTRL = 2 };

void set_key(unsigned vk, bool down) {
    ce::MSG m{};
    m.message = down ? ce::WM_KEYDOWN : ce::WM_KEYUP;
    m.wParam = vk;
    ce::detail::note_input_taken(m);
}

// Holds Shift and Ctrl as asked while it lives.
class Held {
public:
    explicit Held(int mods) {
        set_key(ce::VK_SHIFT, mods & SHIFT);
        set_key(ce::VK_CONTROL, mods & CTRL);
    }
    ~Held() {
        set_key(ce::VK_SHIFT, false);
        set_key(ce::VK_CONTROL, false);
    }
};

KeyCode letter(char c) {
    return KeyCode(skin::KEY_A + (c - 'A'));
}

// The clipboard's Unicode text bytes as they are, or "-" when there is none.
std::string clipboard_bytes() {
    if (!ce::OpenClipboard(nullptr)) return "(not open)";
    ce::HANDLE h = ce::GetClipboardData(ce::CF_UNICODETEXT);
    std::string out = "-";
    if (h) out.assign(static_cast<const char*>(ce::LocalLock(h)), ce::LocalSize(h));
    ce::CloseClipboard();
    return out;
}

void put_clipboard_bytes(const std::string& bytes) {
    ASSERT_TRUE(ce::OpenClipboard(nullptr));
    ce::EmptyClipboard();
    if (!bytes.empty()) {
        ce::HANDLE h = ce::LocalAlloc(ce::LMEM_MOVEABLE, bytes.size());
        std::memcpy(ce::LocalLock(h), bytes.data(), bytes.size());
        ASSERT_TRUE(ce::SetClipboardData(ce::CF_UNICODETEXT, h));
    }
    ce::CloseClipboard();
}

// UTF-16 code units as the clipboard holds them (little-endian, ASCII).
std::string units(const std::string& ascii, bool terminated = true) {
    std::string out;
    for (char c : ascii) out += std::string{c, '\0'};
    if (terminated) out += std::string(2, '\0');
    return out;
}

// Another thread of the process holds the clipboard open while it lives.
class ClipboardHeldElsewhere {
public:
    ClipboardHeldElsewhere()
        : thread_([this] {
              std::unique_lock lock(m_);
              opened_ = ce::OpenClipboard(nullptr) != 0;
              ready_ = true;
              cv_.notify_all();
              cv_.wait(lock, [this] { return done_; });
              if (opened_) ce::CloseClipboard();
          }) {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return ready_; });
    }
    ~ClipboardHeldElsewhere() {
        {
            std::lock_guard lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    bool opened() const { return opened_; }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool ready_ = false, done_ = false, opened_ = false;
    std::thread thread_;
};

class EditFields : public LabelSkinTest {
protected:
    EditFields() : form(controls(), u"FormEdits") {
        field = std::make_unique<ControlEdit>(form, u"Field", skin::MODE_NORMAL);
        cw = field->get_font(u"Normal", skin::FontRef()).text_extent(u"a").x;
    }
    ~EditFields() override {
        skin::set_edit_menu_runner(nullptr);
        field.reset();
    }

    void prepare(const std::u16string& text, int anchor, int caret) {
        field->set_text(text);
        field->set_selection(anchor, caret);
        form.events.clear();
    }
    // The window point in the middle of character i of the field's text.
    Point middle_of(int i) const { return {10 + 2 + i * cw + cw / 2, 20}; }
    Point boundary(int i) const { return {10 + 2 + i * cw, 20}; }

    label_testing::RecordingForm form;
    std::unique_ptr<ControlEdit> field;
    int cw = 0;
};

TEST_F(EditFields, ThePocketPcFieldEditsByItself) {
    EXPECT_TRUE(field->self_editing());
    EXPECT_NE(field->timer_id(), 0) << "the caret's timer";
    EXPECT_EQ(field->get_text(), u"");
    EXPECT_GT(cw, 0);
    EXPECT_TRUE(field->hit_test({12, 12})) << "the white field picture is opaque";
    EXPECT_FALSE(field->hit_test({9, 12}));
}

TEST_F(EditFields, KeysMoveTheCaretAndEditTheText) {
    const struct {
        const char16_t* text;
        int anchor, caret;
        int mods;
        KeyCode key;
        bool handled;
        int to_anchor, to_caret;
        const char16_t* to_text;
    } cases[] = {
        // Words: blanks, then the word, backwards; the word, then blanks, forwards.
        {u"abc def", 7, 7, CTRL, skin::KEY_LEFT, true, 4, 4, u"abc def"},
        {u"abc def", 4, 4, CTRL, skin::KEY_LEFT, true, 0, 0, u"abc def"},
        {u"abc def", 0, 0, CTRL, skin::KEY_RIGHT, true, 4, 4, u"abc def"},
        {u"abc def", 3, 3, CTRL, skin::KEY_RIGHT, true, 4, 4, u"abc def"},
        {u"abc def", 4, 4, CTRL, skin::KEY_RIGHT, true, 7, 7, u"abc def"},
        {u"abc def", 7, 7, CTRL | SHIFT, skin::KEY_LEFT, true, 7, 4, u"abc def"},
        // One character; Shift moves the caret alone.
        {u"abc", 3, 3, SHIFT, skin::KEY_LEFT, true, 3, 2, u"abc"},
        {u"abc", 3, 2, SHIFT, skin::KEY_LEFT, true, 3, 1, u"abc"},
        {u"abc", 1, 3, NONE, skin::KEY_LEFT, true, 2, 2, u"abc"},
        {u"abc", 0, 0, NONE, skin::KEY_LEFT, true, 0, 0, u"abc"},
        {u"abc", 3, 3, NONE, skin::KEY_RIGHT, true, 3, 3, u"abc"},
        {u"abc", 0, 0, SHIFT, skin::KEY_RIGHT, true, 0, 1, u"abc"},
        {u"abc", 2, 2, SHIFT, skin::KEY_HOME, true, 2, 0, u"abc"},
        {u"abc", 1, 1, NONE, skin::KEY_END, true, 3, 3, u"abc"},
        // Deleting.
        {u"abc", 3, 1, NONE, skin::KEY_BACKSPACE, true, 1, 1, u"a"},
        {u"abc", 2, 2, NONE, skin::KEY_BACKSPACE, true, 1, 1, u"ac"},
        {u"abc", 0, 0, NONE, skin::KEY_BACKSPACE, true, 0, 0, u"abc"},
        {u"abc", 1, 1, NONE, skin::KEY_DEL, true, 1, 1, u"ac"},
        {u"abc", 3, 3, NONE, skin::KEY_DEL, true, 3, 3, u"abc"},
        {u"abc", 0, 2, NONE, skin::KEY_DEL, true, 0, 0, u"c"},
        // Keys the field leaves to others.
        {u"abc", 1, 1, NONE, skin::KEY_INSERT, false, 1, 1, u"abc"},
        {u"abc", 1, 1, NONE, skin::KEY_ESC, false, 1, 1, u"abc"},
        {u"abc", 1, 1, NONE, skin::KEY_ENTER, false, 1, 1, u"abc"},
        {u"abc", 1, 1, CTRL, letter('A'), false, 1, 1, u"abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << narrow(c.text) << " " << c.anchor << "," << c.caret << " mods " << c.mods
                                        << " " << narrow(skin::key_name(c.key)));
        prepare(c.text, c.anchor, c.caret);
        Held held(c.mods);
        EXPECT_EQ(field->on_keydown(c.key), c.handled);
        EXPECT_EQ(field->anchor(), c.to_anchor);
        EXPECT_EQ(field->caret(), c.to_caret);
        EXPECT_EQ(field->get_text(), c.to_text);
        const bool changed = std::u16string(c.text) != c.to_text;
        EXPECT_EQ(form.events, changed ? std::vector<std::string>{"text Field"} : std::vector<std::string>{});
    }
}

TEST_F(EditFields, TypedTextReplacesTheSelection) {
    const struct {
        const char* what;
        const char16_t* text;
        int anchor, caret;
        std::u16string typed;
        const char16_t* to_text;
        int to_caret;
    } cases[] = {
        {"over a selection", u"abc", 1, 2, u"XY", u"aXYc", 3},
        {"at the caret", u"abc", 3, 3, u"d", u"abcd", 4},
        {"a selection made backwards", u"abcd", 3, 1, u"-", u"a-d", 2},
        // An input method that gave up hands over nothing: nothing changes.
        {"an empty text", u"abc", 0, 3, u"", u"abc", 3},
        {"an empty text at the caret", u"abc", 1, 1, u"", u"abc", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prepare(c.text, c.anchor, c.caret);
        EXPECT_TRUE(field->on_text(c.typed));
        EXPECT_EQ(field->get_text(), c.to_text);
        EXPECT_EQ(field->caret(), c.to_caret);
        const bool changed = std::u16string(c.text) != c.to_text;
        EXPECT_EQ(form.events, changed ? std::vector<std::string>{"text Field"} : std::vector<std::string>{});
    }
    // While the pointer selects, typing and keys are ignored.
    prepare(u"abc", 0, 0);
    field->on_pointer_down(middle_of(0), false);
    EXPECT_TRUE(field->on_text(u"x"));
    EXPECT_FALSE(field->on_keydown(skin::KEY_DEL));
    EXPECT_EQ(field->get_text(), u"abc");
}

TEST_F(EditFields, TextsSetFromOutsideKeepCaretAndAnchorInside) {
    const struct {
        const char16_t* text;
        int anchor, caret;
        const char16_t* to_text;
        int to_anchor, to_caret;
    } cases[] = {
        {u"abcdef", 6, 6, u"abcdefgh", 8, 8},                                  // at the end: stays at the end
        {u"abcdef", 2, 6, u"xyz", 2, 3},      {u"abcdef", 5, 5, u"ab", 2, 2},  // past the new end: limited
        {u"abcdef", 5, 4, u"ab", 2, 2},       {u"abcdef", 1, 4, u"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << narrow(c.text) << " " << c.anchor << "," << c.caret << " to "
                                        << narrow(c.to_text));
        prepare(c.text, c.anchor, c.caret);
        field->set_text(c.to_text);
        EXPECT_EQ(field->anchor(), c.to_anchor);
        EXPECT_EQ(field->caret(), c.to_caret);
        EXPECT_EQ(form.events, std::vector<std::string>{"text Field"});
    }
}

TEST_F(EditFields, TheCaretFollowsThePointer) {
    prepare(u"abc def ghi", 0, 0);
    // A tap puts the caret on the nearest boundary; the release clicks.
    field->on_pointer_down(middle_of(1) + Point{1, 0}, false);
    EXPECT_EQ(field->caret(), 2);
    EXPECT_TRUE(field->selecting());
    field->on_pointer_move(boundary(5));
    EXPECT_EQ(field->anchor(), 2);
    EXPECT_EQ(field->caret(), 5);
    field->on_pointer_up(boundary(6), false);
    EXPECT_FALSE(field->selecting());
    EXPECT_EQ(field->caret(), 6);
    EXPECT_EQ(form.events, std::vector<std::string>{"click Field " + std::to_string(boundary(6).x) + ",20"});
    // A double tap on the middle letter of the second word selects it and
    // the blank after it.
    field->on_pointer_down(middle_of(5), true);
    field->on_pointer_up(middle_of(5), true);
    EXPECT_EQ(field->anchor(), 4);
    EXPECT_EQ(field->caret(), 8);
    // Left of the text, and far right of it.
    field->on_pointer_down({0, 20}, false);
    field->on_pointer_up({0, 20}, false);
    EXPECT_EQ(field->caret(), 0);
    field->on_pointer_down({200, 20}, false);
    field->on_pointer_up({200, 20}, false);
    EXPECT_EQ(field->caret(), 11);
}

TEST_F(EditFields, ATapBeforeThePaintStaysInsideAShorterText) {
    // Everything selected and deleted; a tap at the old end comes before
    // the field is painted again.
    prepare(u"abcdef", 0, 6);
    EXPECT_TRUE(field->on_keydown(skin::KEY_BACKSPACE));
    ASSERT_EQ(field->get_text(), u"");
    field->on_pointer_down(boundary(6), false);
    field->on_pointer_up(boundary(6), false);
    EXPECT_EQ(field->anchor(), 0);
    EXPECT_EQ(field->caret(), 0);
    EXPECT_TRUE(field->on_text(u"x"));
    EXPECT_EQ(field->get_text(), u"x");
}

TEST_F(EditFields, PasteTakesTheFirstLineOfUnicodeText) {
    const struct {
        const char* what;
        std::string clipboard;  // bytes; empty: an empty clipboard
        const char16_t* to_text;
    } cases[] = {
        {"a text", units("xyz"), u"a[xyz]"},
        {"up to a tab", units("x\ty"), u"a[x]"},
        {"up to a line break", units("x\r\ny"), u"a[x]"},
        {"a lone terminator", units(""), u"a[]"},
        {"a tab first", units("\tx"), u"a[]"},
        // Data the field does not take: nothing changes.
        {"an odd size", units("xyz") + "!", u"a[-]"},
        {"one byte", "x", u"a[-]"},
        {"nothing", "", u"a[-]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prepare(u"a[-]", 2, 3);
        put_clipboard_bytes(c.clipboard);
        Held held(CTRL);
        EXPECT_TRUE(field->on_keydown(letter('V')));
        EXPECT_EQ(field->get_text(), c.to_text);
    }
    // A clipboard another program has open: nothing is pasted.
    put_clipboard_bytes(units("xyz"));
    prepare(u"a[-]", 2, 3);
    ClipboardHeldElsewhere other;
    ASSERT_TRUE(other.opened());
    field->paste();
    EXPECT_EQ(field->get_text(), u"a[-]");
}

TEST_F(EditFields, CopyAndCutPutTheSelectionOnTheClipboard) {
    const struct {
        const char* what;
        int mods;
        KeyCode key;
        std::string clipboard;
        const char16_t* to_text;
    } cases[] = {
        {"Ctrl+C", CTRL, letter('C'), units("bc"), u"abcd"},
        {"Ctrl+Insert", CTRL, skin::KEY_INSERT, units("bc"), u"abcd"},
        {"Ctrl+X", CTRL, letter('X'), units("bc"), u"ad"},
        {"Shift+Del", SHIFT, skin::KEY_DEL, units("bc"), u"ad"},
        {"Shift+Insert pastes", SHIFT, skin::KEY_INSERT, units("old"), u"aoldd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put_clipboard_bytes(units("old"));
        prepare(u"abcd", 3, 1);
        Held held(c.mods);
        EXPECT_TRUE(field->on_keydown(c.key));
        EXPECT_EQ(clipboard_bytes(), c.clipboard);
        EXPECT_EQ(field->get_text(), c.to_text);
    }
    // An empty selection copies an empty text: the terminator alone.
    prepare(u"abcd", 2, 2);
    field->copy();
    EXPECT_EQ(clipboard_bytes(), units(""));
}

TEST_F(EditFields, ACopyTheClipboardDoesNotTakeIsFreed) {
    // The clipboard open elsewhere, or open here but unable to store.
    for (const bool open_elsewhere : {true, false}) {
        SCOPED_TRACE(open_elsewhere ? "open elsewhere" : "cannot store");
        std::unique_ptr<ClipboardHeldElsewhere> other;
        const auto store = device_.host(".device/clipboard");
        std::filesystem::remove_all(store);
        if (open_elsewhere) {
            other = std::make_unique<ClipboardHeldElsewhere>();
            ASSERT_TRUE(other->opened());
        } else {
            std::filesystem::create_directories(store / "in the way");
        }
        ce::HANDLE memory = nullptr;
        {
            skin::ClipboardWriter writer(skin::CLIPBOARD_UNICODE_TEXT, 8, true);
            memory = writer.handle();
            if (writer.data()) std::memset(writer.data(), 0, 8);
        }
        EXPECT_EQ(memory ? ce::LocalSize(memory) : 0u, 0u) << "the block is no longer live";
        other.reset();
        std::filesystem::remove_all(store);
    }
    // A clipboard that takes it keeps it.
    {
        skin::ClipboardWriter writer(skin::CLIPBOARD_UNICODE_TEXT, 4, true);
        ASSERT_NE(writer.data(), nullptr);
        std::memcpy(writer.data(), units("k").data(), 4);
    }
    EXPECT_EQ(clipboard_bytes(), units("k"));
}

TEST_F(EditFields, TheContextMenuOffersWhatTheSelectionAllows) {
    std::vector<std::string> offered;
    Point shown_at;
    std::u16string choice;
    skin::set_edit_menu_runner([&](skin::Form&, const skin::MenuItem& root, Point at) {
        offered.clear();
        for (const auto& item : root.children)
            offered.push_back(narrow(item.id) + (item.enabled ? "" : " off") + (item.separator_after ? " |" : ""));
        shown_at = at;
        return choice;
    });
    const struct {
        const char* what;
        const char16_t* text;
        int anchor, caret;
        const char16_t* choice;
        std::vector<std::string> offered;
        const char16_t* to_text;
        int to_anchor, to_caret;
    } cases[] = {
        {"a selection, Cut",
         u"abcd",
         1,
         3,
         u"menuCut",
         {"menuCut", "menuCopy", "menuPaste", "menuDelete |", "menuSelectAll"},
         u"ad",
         1,
         1},
        {"nothing selected, Select All",
         u"abcd",
         2,
         2,
         u"menuSelectAll",
         {"menuCut off", "menuCopy off", "menuPaste", "menuDelete off |", "menuSelectAll"},
         u"abcd",
         0,
         4},
        {"all selected, Delete",
         u"abcd",
         0,
         4,
         u"menuDelete",
         {"menuCut", "menuCopy", "menuPaste", "menuDelete |", "menuSelectAll off"},
         u"",
         0,
         0},
        {"an empty text, Paste",
         u"",
         0,
         0,
         u"menuPaste",
         {"menuCut off", "menuCopy off", "menuPaste", "menuDelete off |", "menuSelectAll off"},
         u"clip",
         4,
         4},
        {"dismissed",
         u"abcd",
         1,
         3,
         u"",
         {"menuCut", "menuCopy", "menuPaste", "menuDelete |", "menuSelectAll"},
         u"abcd",
         1,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put_clipboard_bytes(units("clip"));
        prepare(c.text, c.anchor, c.caret);
        choice = c.choice;
        field->on_alternative_pointer_up({30, 20}, false);
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(shown_at, (Point{30, 20}));
        EXPECT_EQ(field->get_text(), c.to_text);
        EXPECT_EQ(field->anchor(), c.to_anchor);
        EXPECT_EQ(field->caret(), c.to_caret);
    }
    // The context-menu key opens it at the caret, in the middle of the box.
    prepare(u"abcd", 2, 2);
    choice = u"";
    EXPECT_TRUE(field->on_keydown(skin::KEY_CONTEXT_MENU));
    EXPECT_EQ(shown_at, (Point{10 + 2 + 2 * cw, 10 + 2 + (24 - 4) / 2}));
}

TEST_F(EditFields, TheCaretStaysVisibleInTheLastColumn) {
    form.set_active(true);
    field->take_focus();
    ASSERT_TRUE(field->has_focus());
    skin_testing::Offscreen out(240, 60, 0xFFFFFF);
    const int box_left = 10 + 2;
    const int box_width = 120 - 4;
    const struct {
        const char* what;
        std::u16string text;
        int caret;
        int offset;
        int band_x, band_width;
    } cases[] = {
        {"a short text never scrolls", u"abc", 3, 0, box_left + 3 * cw, 1},
        {"the caret at the start of a short text", u"abc", 0, 0, box_left, 1},
        // 20 characters are wider than the box: the caret, 1 pixel wide,
        // stands in the box's last column.
        {"typed past the right edge", std::u16string(20, u'm'), 20, box_width - 1 - 20 * cw, box_left + box_width - 1,
         1},
        {"back at the start", std::u16string(20, u'm'), 0, 0, box_left, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        field->set_text(c.text);
        field->set_selection(c.caret, c.caret);
        field->paint(out.canvas(), {0, 0}, {240, 60});
        EXPECT_EQ(field->text_offset(), c.offset);
        EXPECT_EQ(field->band_position().x, c.band_x);
        EXPECT_EQ(field->band_size().x, c.band_width);
        // The box's top row, above the glyphs.
        EXPECT_EQ(out.pixel(c.band_x, 12), 0xFF0000u) << "the blue caret";
    }
    // A selection with the caret at its right end reaches one pixel
    // beyond it; with the caret at its left end it leaves one pixel.
    field->set_text(u"abcd");
    field->set_selection(1, 3);
    field->paint(out.canvas(), {0, 0}, {240, 60});
    EXPECT_EQ(field->band_position().x, box_left + cw);
    EXPECT_EQ(field->band_size().x, 2 * cw + 1);
    field->set_selection(3, 1);
    field->paint(out.canvas(), {0, 0}, {240, 60});
    EXPECT_EQ(field->band_position().x, box_left + cw + 1);
    EXPECT_EQ(field->band_size().x, 2 * cw - 1);
}

TEST_F(EditFields, TheCaretBlinksOnTheFormsTimerWhileFocused) {
    ce::StepClock clock(1000);
    ce::set_clock(&clock);
    {
        label_testing::RecordingForm timed(controls(), u"FormEdits");
        ControlEdit edit(timed, u"Field", skin::MODE_NORMAL);
        const auto tick = [&] {
            clock.advance(50);
            pump();
        };
        // Unfocused the phase stands still.
        for (int i = 0; i < 3; ++i) tick();
        EXPECT_EQ(edit.blink_phase(), 0);
        timed.set_active(true);
        edit.take_focus();
        const struct {
            int phase;
            bool shown;
        } steps[] = {{1, true},  {2, true},  {3, true},  {4, true}, {5, false}, {6, false},
                     {7, false}, {8, false}, {9, false}, {0, true}, {1, true}};
        for (const auto& s : steps) {
            SCOPED_TRACE(s.phase);
            tick();
            EXPECT_EQ(edit.blink_phase(), s.phase);
            EXPECT_EQ(edit.caret_shown(), s.shown);
        }
        // Typing shows the caret at once; losing the focus resets it.
        for (int i = 0; i < 5; ++i) tick();
        ASSERT_FALSE(edit.caret_shown());
        edit.on_text(u"x");
        EXPECT_TRUE(edit.caret_shown());
        tick();
        edit.on_focus_lost();
        EXPECT_EQ(edit.blink_phase(), 0);
    }
    ce::set_clock(nullptr);
}

TEST_F(EditFields, APasswordFieldShowsItsCharacterAndKeepsTheTextToItself) {
    ControlEdit secret(form, u"Secret", skin::MODE_NORMAL);
    ControlEdit twin(form, u"Twin", skin::MODE_NORMAL);
    EXPECT_EQ(secret.password_char(), u'*');
    EXPECT_EQ(twin.password_char(), 0);
    // Drawn as the same number of stars would be.
    secret.set_text(u"abc");
    twin.set_text(u"***");
    for (const auto& [anchor, caret] : {std::pair{1, 3}, std::pair{0, 0}}) {
        SCOPED_TRACE(caret);
        secret.set_selection(anchor, caret);
        twin.set_selection(anchor, caret);
        skin_testing::Offscreen a(240, 80, 0xFFFFFF), b(240, 80, 0xFFFFFF);
        secret.paint(a.canvas(), {0, 0}, {240, 80});
        twin.paint(b.canvas(), {0, 0}, {240, 80});
        EXPECT_EQ(a.rgb(), b.rgb()) << skin_testing::differences(a.rgb(), b.rgb(), 240);
    }
    // Neither copy nor cut lets the text out; the text stays.
    put_clipboard_bytes(units("old"));
    secret.set_selection(0, 3);
    {
        Held held(CTRL);
        EXPECT_TRUE(secret.on_keydown(letter('C')));
        EXPECT_TRUE(secret.on_keydown(letter('X')));
    }
    EXPECT_EQ(clipboard_bytes(), units("old"));
    EXPECT_EQ(secret.get_text(), u"abc");
    // Pasting and typing go in as usual.
    secret.set_selection(3, 3);
    {
        Held held(CTRL);
        EXPECT_TRUE(secret.on_keydown(letter('V')));
    }
    EXPECT_EQ(secret.get_text(), u"abcold");
    // There are no words to find: the whole text is one.
    secret.set_text(u"ab cd");
    secret.set_selection(5, 5);
    {
        Held held(CTRL);
        secret.on_keydown(skin::KEY_LEFT);
    }
    EXPECT_EQ(secret.caret(), 0);
    secret.on_pointer_down({10 + 2 + cw / 2 + 3 * cw, 50}, true);
    secret.on_pointer_up({10 + 2 + cw / 2 + 3 * cw, 50}, true);
    EXPECT_EQ(secret.anchor(), 0);
    EXPECT_EQ(secret.caret(), 5);
    // The application may mask a field itself.
    twin.set_password_char(u'#');
    twin.set_text(u"xy");
    twin.set_selection(0, 2);
    twin.copy();
    EXPECT_EQ(clipboard_bytes(), units("old"));
}

}  // namespace

namespace {

// One character masks; the sentinel, no property or an empty text leaves
// the text plain; anything longer is a skin mistake: one box, no mask.
TEST_F(EditFields, OnlyOneCharacterIsAPasswordCharacter) {
    const struct {
        const char* property;  // null: not in the skin
        char16_t mask;
        bool box;
    } cases[] = {
        {"\"#\"", u'#', false}, {nullptr, 0, false}, {"\"\"", 0, false}, {"Iary", 0, false}, {"\"ab\"", 0, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property ? c.property : "none");
        const std::string name = "pw" + std::to_string(n++);
        const std::string source = std::string("version \"Voxtrel_1.01\"\nlayout 240 320\nform FormPw {\n") +
                                   "point Size = 240 260\ncontrol P {\npoint Size = 100 20\n" +
                                   (c.property ? std::string("string PasswordChar = ") + c.property + "\n" : "") +
                                   "}\n}\n";
        const auto file = device_.host("Temp/" + name + ".skinsrc");
        std::ofstream(file) << source;
        form_testing::compile_into(device_, file.string(), name);
        skin::Properties props(u"\\Temp\\" + std::u16string(name.begin(), name.end()) + u".skin",
                               skin::get_screen_size(), {0, 0});
        skin::Form pw_form(nullptr, props, u"FormPw");
        const auto log_file = device_.host(".device/shell.log");
        const std::string before = testing_support::read_file(log_file);
        if (c.box) ce::PostQuitMessage(0);  // answers the box at once
        ControlEdit edit(pw_form, u"P", skin::MODE_NORMAL);
        pump();
        EXPECT_EQ(edit.password_char(), c.mask);
        EXPECT_TRUE(edit.self_editing()) << "loading went on";
        const std::string log = testing_support::read_file(log_file).substr(before.size());
        EXPECT_EQ(log.find("caption=\"Unsupported\" text=\"PasswordChar\"") != std::string::npos, c.box) << log;
    }
}

}  // namespace

namespace {

// Without a runner of its own the field shows the shell's popup menu;
// keys queued before it opens choose from it.
TEST_F(EditFields, TheShellsPopupMenuIsTheDefault) {
    const struct {
        const char* what;
        int anchor, caret;
        std::vector<unsigned> keys;
        const char16_t* to_text;
        int to_anchor, to_caret;
    } cases[] = {
        {"Enter takes Cut", 1, 3, {ce::VK_RETURN}, u"ad", 1, 1},
        {"Up wraps to Select All", 2, 2, {ce::VK_UP, ce::VK_RETURN}, u"abcd", 0, 4},
        {"Esc dismisses", 1, 3, {ce::VK_ESCAPE}, u"abcd", 1, 3},
    };
    form.set_active(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prepare(u"abcd", c.anchor, c.caret);
        for (unsigned vk : c.keys) ce::PostMessage(form.window(), ce::WM_KEYDOWN, vk, 1);
        field->on_alternative_pointer_up({30, 20}, false);
        pump();
        EXPECT_EQ(field->get_text(), c.to_text);
        EXPECT_EQ(field->anchor(), c.to_anchor);
        EXPECT_EQ(field->caret(), c.to_caret);
    }
}

}  // namespace
