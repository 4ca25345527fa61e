// Buttons of the test skin on a Pocket PC: presses by pointer, keys and
// other controls and the clicks they make, the six looks and their
// fallbacks, the state a button is painted in, its properties, the hit
// test by picture, check boxes and picture fitting.
#include "skin/check.h"
#include "skin/picture_control.h"
#include "tests/skin/buttons_fixture.h"
#include "tests/skin/drawing_support.h"

#include <functional>

namespace {

using button_testing::ButtonTest;
using button_testing::events;
using button_testing::RecordingForm;
using skin::KeyCode;
using skin::Point;
using Events = std::vector<std::string>;

class Buttons : public ButtonTest {
protected:
    Buttons() : form_(buttons(), u"FormButtons") { form_.set_active(true); }
    RecordingForm form_;
};

struct Step {
    enum Op { Down, DoubleDown, Up, DoubleUp, KeyDown, KeyUp, Outside, Release, FocusOther, Disable, Click } op;
    Point point{};
    KeyCode key = skin::KEY_NONE;
};

TEST_F(Buttons, PressesAndTheClicksTheyMake) {
    using S = Step;
    const struct {
        const char* name;
        bool focused;
        std::vector<Step> steps;
        Events expected;
    } cases[] = {
        {"a tap inside clicks at the release point",
         false,
         {{S::Down, {20, 20}}, {S::Up, {30, 25}}},
         {"state Plain", "state Plain", "click Plain 30,25"}},
        {"a double tap's release carries its flag",
         false,
         {{S::DoubleDown, {20, 20}}, {S::DoubleUp, {20, 20}}},
         {"state Plain", "state Plain", "click Plain 20,20 dbl"}},
        {"a release outside raises no click",
         false,
         {{S::Down, {20, 20}}, {S::Up, {200, 200}}},
         {"state Plain", "state Plain"}},
        {"the action key of the focused button clicks at its centre",
         true,
         {{S::KeyDown, {}, skin::KEY_ENTER}, {S::KeyDown, {}, skin::KEY_ENTER}, {S::KeyUp, {}, skin::KEY_ENTER}},
         {"state Plain", "state Plain", "click Plain 60,30"}},
        {"the key still holds it when the pointer lets go: the key's release clicks",
         true,
         {{S::Down, {20, 20}}, {S::KeyDown, {}, skin::KEY_ENTER}, {S::Up, {20, 20}}, {S::KeyUp, {}, skin::KEY_ENTER}},
         {"state Plain", "state Plain", "click Plain 60,30"}},
        {"Enter belongs to the focused button, not this one",
         false,
         {{S::FocusOther}, {S::KeyDown, {}, skin::KEY_ENTER}, {S::KeyUp, {}, skin::KEY_ENTER}},
         {"state Sparse", "state Sparse", "click Sparse 170,30"}},
        {"the bound key clicks without the focus",
         false,
         {{S::FocusOther}, {S::KeyDown, {}, skin::KEY_ESC}, {S::KeyUp, {}, skin::KEY_ESC}},
         {"state Plain", "state Plain", "click Plain 60,30"}},
        {"an unrelated key is not taken", false, {{S::KeyDown, {}, skin::KEY_SPACE}}, {}},
        {"pressed from outside: the release clicks",
         false,
         {{S::Outside}, {S::Release}},
         {"state Plain", "state Plain", "click Plain 60,30"}},
        {"an outside release while the pointer holds it does not click",
         false,
         {{S::Down, {20, 20}}, {S::Outside}, {S::Release}, {S::Up, {20, 20}}},
         {"state Plain", "state Plain", "click Plain 20,20"}},
        {"losing the focus ends a key press without a click",
         true,
         {{S::KeyDown, {}, skin::KEY_ENTER}, {S::FocusOther}, {S::KeyUp, {}, skin::KEY_ENTER}},
         {"state Plain", "state Plain"}},
        {"a disabled button ignores click", false, {{S::Disable}, {S::Click}}, {}},
        {"a disabled button's release raises no click",
         false,
         {{S::Disable}, {S::Outside}, {S::Release}},
         {"state Plain", "state Plain"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        skin::ControlButton plain(form_, u"Plain", skin::MODE_NORMAL);
        skin::ControlButton sparse(form_, u"Sparse", skin::MODE_NORMAL);
        form_.set_focus(c.focused ? &plain : nullptr);
        events.clear();
        for (const Step& s : c.steps) {
            switch (s.op) {
            case S::Down:
                form_.on_pointer_down(s.point, false);
                break;
            case S::DoubleDown:
                form_.on_pointer_down(s.point, true);
                break;
            case S::Up:
                form_.on_pointer_up(s.point, false);
                break;
            case S::DoubleUp:
                form_.on_pointer_up(s.point, true);
                break;
            case S::KeyDown:
                form_.on_keydown(s.key);
                break;
            case S::KeyUp:
                form_.on_keyup(s.key);
                break;
            case S::Outside:
                plain.set_key_pressed(true);
                break;
            case S::Release:
                plain.set_key_pressed(false);
                break;
            case S::FocusOther:
                form_.set_focus(&sparse);
                break;
            case S::Disable:
                plain.set_enabled(false);
                break;
            case S::Click:
                plain.click();
                break;
            }
        }
        EXPECT_EQ(events, c.expected);
        EXPECT_FALSE(plain.is_pressed());
    }
}

TEST_F(Buttons, KeysAreTakenOnlyWhenTheyBelongToTheButton) {
    skin::ControlButton plain(form_, u"Plain", skin::MODE_NORMAL);
    const struct {
        const char* name;
        bool focused;
        KeyCode key;
        bool taken;
    } cases[] = {
        {"bound key, unfocused", false, skin::KEY_ESC, true},
        {"bound key, focused", true, skin::KEY_ESC, true},
        {"action key, focused", true, skin::KEY_ENTER, true},
        {"action key, unfocused", false, skin::KEY_ENTER, false},
        {"another key, focused", true, skin::KEY_SPACE, false},
        {"no key is never bound", true, skin::KEY_NONE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form_.set_focus(c.focused ? &plain : nullptr);
        EXPECT_EQ(plain.on_keydown(c.key), c.taken);
        EXPECT_EQ(plain.on_keyup(c.key), c.taken);
        EXPECT_EQ(plain.is_bound_key(c.key), c.key == skin::KEY_ESC);
    }
}

TEST_F(Buttons, EachStateHasItsLookOrFallsBack) {
    using skin::ButtonState;
    const struct {
        const char16_t* control;
        int normal, normal_focus, pressed, highlighted, highlighted_focus, disabled;
    } cases[] = {
        {u"Plain", 1, 2, 3, 4, 5, 6},
        // Pressed, Highlighted and Disabled fall back to Normal,
        // HighlightedFocus to NormalFocus.
        {u"Sparse", 7, 8, 7, 7, 8, 7},
        {u"Bare", 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(form_testing::narrow(c.control));
        skin::ControlButton b(form_, c.control, skin::MODE_NORMAL);
        const skin::ButtonLooks& looks = b.looks();
        const int expected[] = {c.normal, c.normal_focus, c.pressed, c.highlighted, c.highlighted_focus, c.disabled};
        for (int state = skin::STATE_NORMAL; state <= skin::STATE_DISABLED; ++state) {
            const skin::Color color = looks.of(ButtonState(state)).color;
            EXPECT_EQ(color.red, expected[state]) << "state " << state;
            EXPECT_EQ(color.alpha, 255) << "state " << state;
        }
    }
}

TEST_F(Buttons, TheStateFollowsEnabledPressedHoverAndFocus) {
    const struct {
        bool enabled, pressed, hovered, focused;
        skin::ButtonState expected;
    } cases[] = {
        {true, false, false, false, skin::STATE_NORMAL},     {true, false, false, true, skin::STATE_NORMAL_FOCUS},
        {true, false, true, false, skin::STATE_HIGHLIGHTED}, {true, false, true, true, skin::STATE_HIGHLIGHTED_FOCUS},
        {true, true, true, true, skin::STATE_PRESSED},       {true, true, false, false, skin::STATE_PRESSED},
        {false, true, true, true, skin::STATE_DISABLED},     {false, false, false, false, skin::STATE_DISABLED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.pressed << c.hovered << c.focused);
        skin::ControlButton b(form_, u"Plain", skin::MODE_NORMAL);
        if (c.focused) form_.set_focus(&b);
        if (c.hovered) form_.set_hovered(&b);
        if (c.pressed) b.set_key_pressed(true);
        b.set_enabled(c.enabled);
        EXPECT_EQ(b.state(), c.expected);
        form_.set_hovered(nullptr);
    }
}

TEST_F(Buttons, PropertiesAndTheirDefaults) {
    const struct {
        const char16_t* control;
        Point border_min, border_max;
        int h, v, action;
        KeyCode bind;
        Point bind_size;
        int bind_green, bind_blue;
    } cases[] = {
        {u"Plain", {0, 0}, {0, 0}, 1, 1, 0, skin::KEY_ESC, {20, 12}, 0, 200},
        // BorderMax defaults to BorderMin.
        {u"Props", {3, 4}, {3, 4}, 2, 0, int(skin::Action::BUTTON_NO_MENU), skin::KEY_ENTER, {0, 0}, 0, 0},
        // Names compare with their case; a Bind that is no key still reads
        // the Bind look and size.
        {u"Odd", {2, 2}, {5, 6}, 1, 1, 0, skin::KEY_NONE, {9, 9}, 200, 0},
        {u"Bare", {0, 0}, {0, 0}, 1, 1, 0, skin::KEY_NONE, {0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(form_testing::narrow(c.control));
        skin::ControlButton b(form_, c.control, skin::MODE_NORMAL);
        EXPECT_EQ(b.border_min(), c.border_min);
        EXPECT_EQ(b.border_max(), c.border_max);
        EXPECT_EQ(b.h_alignment(), c.h);
        EXPECT_EQ(b.v_alignment(), c.v);
        EXPECT_EQ(b.action(), c.action);
        EXPECT_EQ(b.bind_key(), c.bind);
        EXPECT_EQ(b.bind_size(), c.bind_size);
        EXPECT_EQ(b.bind_look().color.green, c.bind_green);
        EXPECT_EQ(b.bind_look().color.blue, c.bind_blue);
    }
}

TEST_F(Buttons, HitsCountWhereTheLooksPictureIsOpaque) {
    skin::ControlButton holed(form_, u"Holed", skin::MODE_NORMAL);  // at 120,110, 40 x 20
    skin::ControlButton solid(form_, u"Solid", skin::MODE_NORMAL);  // at 170,110
    skin::ControlButton bare(form_, u"Bare", skin::MODE_NORMAL);    // at 10,60, no picture
    const struct {
        const char* name;
        skin::ControlButton& button;
        Point point;
        bool hit;
    } cases[] = {
        {"the mask's transparent half", holed, {125, 115}, false},
        {"the mask's opaque half", holed, {150, 115}, true},
        {"a solid picture", solid, {171, 111}, true},
        {"right and bottom edges lie outside", solid, {210, 130}, false},
        {"no picture: the whole box", bare, {10, 60}, true},
        {"no picture, outside", bare, {9, 60}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.button.hit_test(c.point), c.hit);
    }
    // A tap on the transparent half falls through to what lies below.
    events.clear();
    form_.on_pointer_down({125, 115}, false);
    form_.on_pointer_up({125, 115}, false);
    EXPECT_EQ(events, Events{});
}

TEST_F(Buttons, SetTextStoresAndRepaintsOnlyAChange) {
    skin::ControlButton b(form_, u"Plain", skin::MODE_NORMAL);
    EXPECT_EQ(b.text(), u"Plain");
    b.set_text(u"Other");
    EXPECT_EQ(b.text(), u"Other");
    // Reloading reads "Text" again, which the skin has.
    b.reload();
    EXPECT_EQ(b.text(), u"Plain");
    skin::ControlButton bare(form_, u"Bare", skin::MODE_NORMAL);
    bare.set_text(u"Kept");
    bare.reload();
    EXPECT_EQ(bare.text(), u"Kept");
}

TEST_F(Buttons, AMenuItemWithTheButtonsNameClicksIt) {
    skin::ControlButton b(form_, u"Plain", skin::MODE_NORMAL);
    events.clear();
    b.on_menu_item_click_broadcast(u"Other");
    b.on_menu_item_click_broadcast(u"Plain");
    EXPECT_EQ(events, Events{"click Plain 60,30"});
}

// A button whose subclass has not made its implementation yet, as while
// its properties load.
class Unbuilt : public skin::ControlButtonBase {
public:
    using ControlButtonBase::ControlButtonBase;
};

TEST_F(Buttons, WithoutAnImplementationNothingIsPaintedHitOrFocused) {
    Unbuilt b(form_, u"Solid", skin::MODE_NORMAL);
    skin_testing::Offscreen screen(240, 268, 0xFFFFFF);
    b.paint(screen.canvas(), {0, 0}, {240, 268});
    EXPECT_EQ(screen.pixel(180, 115), 0xFFFFFFu);
    EXPECT_FALSE(b.hit_test({180, 115}));
    EXPECT_FALSE(b.wants_focus());
    // Everything else a button passes on is dropped as well.
    b.set_text(u"x");
    b.on_visible_changed(false);
    b.on_enabled_changed(false);
    b.on_pointer_down({180, 115}, false);
    b.on_pointer_move({181, 115});
    b.on_pointer_up({180, 115}, false);
    events.clear();
    b.click();
    EXPECT_EQ(events, Events{"click Solid 190,120"});
}

// --- Check boxes.

TEST_F(Buttons, CheckBoxesToggleTheirStateTextAndLooks) {
    const struct {
        const char16_t* control;
        bool checked_at_start;
        const char16_t* text_at_start;
        const char16_t* text_after_click;
        Events events;
        const char16_t* text_after_reload;
    } cases[] = {
        {u"Check", false, u"Off", u"On", {"change Check", "click Check 60,170"}, u"On"},
        // The skin checks it: the checked text shows from the start, and
        // again after a reload, which checks it anew.
        {u"CheckSet", true, u"On", u"Off", {"change CheckSet", "click CheckSet 170,170"}, u"On"},
        {u"CheckSame", false, u"Same", u"Same", {"change CheckSame", "click CheckSame 60,200"}, u"Same"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(form_testing::narrow(c.control));
        skin::ControlCheck check(form_, c.control, skin::MODE_NORMAL);
        EXPECT_EQ(check.is_checked(), c.checked_at_start);
        EXPECT_EQ(check.text(), c.text_at_start);
        events.clear();
        check.click();
        EXPECT_EQ(check.is_checked(), !c.checked_at_start);
        EXPECT_EQ(check.text(), c.text_after_click);
        EXPECT_EQ(events, c.events);
        // A reload keeps the state unless the skin sets it, and shows the
        // state's text.
        check.reload();
        EXPECT_EQ(check.text(), c.text_after_reload);
    }
}

TEST_F(Buttons, CheckedBoxesPaintWithTheCheckedLooks) {
    skin::ControlCheck check(form_, u"Check", skin::MODE_NORMAL);
    EXPECT_EQ(check.looks().of(skin::STATE_NORMAL).color.red, 1);
    check.set_checked(true);
    EXPECT_EQ(check.looks().of(skin::STATE_NORMAL).color.red, 9);
    EXPECT_EQ(check.looks().of(skin::STATE_PRESSED).color.red, 10);
    EXPECT_EQ(check.looks().of(skin::STATE_DISABLED).color.red, 9);  // CheckedNormal
}

TEST_F(Buttons, CheckTextsAndStateChanges) {
    skin::ControlCheck check(form_, u"Check", skin::MODE_NORMAL);
    events.clear();
    check.set_checked(false);  // no change, no event
    EXPECT_EQ(events, Events{});
    check.set_text(u"Unticked", false);
    EXPECT_EQ(check.text(), u"Unticked");
    check.set_text(u"Ticked", true);
    EXPECT_EQ(check.text(), u"Unticked");
    check.set_checked(true);
    EXPECT_EQ(check.text(), u"Ticked");
    EXPECT_EQ(events, Events{"change Check"});
    check.set_text(u"Both");
    EXPECT_EQ(check.unchecked_text(), u"Both");
    EXPECT_EQ(check.checked_text(), u"Both");
    EXPECT_EQ(check.text(), u"Both");
}

// --- Pictures.

TEST_F(Buttons, PicturesShrinkToFitAndAlign) {
    const struct {
        const char16_t* control;
        Point position, size;
    } cases[] = {
        {u"PictureWide", {0, 25}, {100, 50}},   // 200 x 100 halves, centred
        {u"PictureSmall", {25, 25}, {50, 50}},  // never enlarged
        {u"PictureCorner", {70, 80}, {50, 50}},
        {u"PictureLeft", {0, 0}, {100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(form_testing::narrow(c.control));
        skin::ControlPicture picture(form_, c.control, skin::MODE_NORMAL);
        Point at, size;
        picture.fitted_rect(at, size);
        EXPECT_EQ(at, c.position);
        EXPECT_EQ(size, c.size);
        EXPECT_FALSE(picture.hit_test(c.position));
        EXPECT_FALSE(picture.wants_focus());
    }
}

// The whole picture, scaled down: its blue right half shows in the right
// half of the fitted rect, not cut off by it.
TEST_F(Buttons, APictureIsDrawnWholeOnlyInItsFittedRect) {
    skin::ControlPicture picture(form_, u"PictureWide", skin::MODE_NORMAL);
    skin_testing::Offscreen screen(100, 100, 0xFFFFFF);
    picture.paint(screen.canvas(), {0, 0}, {100, 100});
    EXPECT_EQ(screen.pixel(50, 24), 0xFFFFFFu);
    EXPECT_EQ(screen.pixel(0, 25), ce::RGB(10, 200, 10));
    EXPECT_EQ(screen.pixel(48, 50), ce::RGB(10, 200, 10));
    EXPECT_EQ(screen.pixel(52, 50), ce::RGB(10, 10, 200));
    EXPECT_EQ(screen.pixel(99, 74), ce::RGB(10, 10, 200));
    EXPECT_EQ(screen.pixel(50, 75), 0xFFFFFFu);
    // No picture, nothing drawn.
    picture.set_picture(skin::PictureRef());
    skin_testing::Offscreen empty(100, 100, 0xFFFFFF);
    picture.paint(empty.canvas(), {0, 0}, {100, 100});
    EXPECT_EQ(empty.pixel(50, 50), 0xFFFFFFu);
}

}  // namespace

namespace {

TEST_F(Buttons, PaintingShowsTheStatesPictureAndTheBoundKey) {
    const ce::COLORREF white = 0xFFFFFF, solid = ce::RGB(0, 128, 255), pressed = ce::RGB(200, 10, 10),
                       disabled = ce::RGB(10, 200, 10), bind = ce::RGB(255, 128, 0);
    const struct {
        const char* name;
        const char16_t* control;
        int left;  // of the control; 40 x 20 at y 210
        bool press, disable;
        ce::COLORREF body, bind_corner;
    } cases[] = {
        {"normal, with its key's picture", u"Painted", 10, false, false, solid, bind},
        {"pressed", u"Painted", 10, true, false, pressed, bind},
        {"disabled: no bound key drawn", u"Painted", 10, false, true, disabled, disabled},
        {"a Bind that names no key draws nothing of it", u"Unbound", 60, false, false, solid, solid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        skin::ControlButton b(form_, c.control, skin::MODE_NORMAL);
        if (c.press) b.set_key_pressed(true);
        if (c.disable) b.set_enabled(false);
        skin_testing::Offscreen screen(240, 260, white);
        b.paint(screen.canvas(), {0, 0}, {240, 260});
        EXPECT_EQ(screen.pixel(c.left + 2, 228), c.body);
        // BindSize 10 x 8 at the top right corner.
        EXPECT_EQ(screen.pixel(c.left + 31, 211), c.bind_corner);
        EXPECT_EQ(screen.pixel(c.left + 29, 211), c.body);
        EXPECT_EQ(screen.pixel(c.left + 31, 219), c.body);
        EXPECT_EQ(screen.pixel(c.left + 40, 215), white);
        if (c.press) b.set_key_pressed(false);
    }
}

}  // namespace
