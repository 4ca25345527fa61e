// A container's children on forms of the test skin: anchors, z-order and
// hit tests, focus order with Tab, Up and Down, pointer capture, and the
// container's own visible and enabled flags.
#include "platform/display/virtual_keys.h"
#include "tests/skin/form_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/host_files.h"

#include <memory>

namespace {

using form_testing::events;
using form_testing::FormTest;
using form_testing::Probe;
using skin::Point;

struct Bounds {
    int x, y, w, h;
    bool operator==(const Bounds&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Bounds& b) {
    return out << "(" << b.x << "," << b.y << " " << b.w << "x" << b.h << ")";
}
Bounds bounds_of(const skin::Control& c) {
    return {c.position().x, c.position().y, c.size().x, c.size().y};
}

class Containers : public FormTest {};

TEST_F(Containers, ChildrenFollowTheirAnchorsWhenTheFormIsResized) {
    skin::Form form(nullptr, skin(), u"FormAnchors");
    // Placed by the skin: the work area's width at its origin, designed height.
    EXPECT_EQ(form.size(), (Point{240, 100}));
    ce::RECT window{};
    ce::GetWindowRect(form.window(), &window);
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 26);
    const std::u16string names[] = {u"Min", u"Both", u"Max", u"Ratio", u"Center", u"Unknown"};
    std::vector<std::unique_ptr<Probe>> probes;
    for (const auto& name : names) probes.push_back(std::make_unique<Probe>(form, name));

    const struct {
        Point position, size;
        Bounds expected[6];
    } cases[] = {
        {{0, 0},
         {240, 100},
         {{20, 10, 100, 10},
          {20, 20, 100, 10},
          {180, 30, 40, 10},
          {60, 40, 60, 20},
          {100, 60, 40, 20},
          {20, 80, 10, 10}}},
        {{0, 0},
         {320, 150},
         {{20, 10, 100, 10},
          {20, 20, 180, 60},
          {260, 80, 40, 10},
          {80, 60, 80, 30},
          {140, 95, 40, 20},
          {20, 80, 10, 10}}},
        {{5, 7},
         {200, 80},
         {{25, 17, 100, 10},
          {25, 27, 60, -10},
          {145, 17, 40, 10},
          {55, 39, 50, 16},
          {85, 53, 40, 20},
          {25, 87, 10, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y);
        form.set_bounds(c.position, c.size);
        for (size_t i = 0; i < probes.size(); ++i)
            EXPECT_EQ(bounds_of(*probes[i]), c.expected[i]) << form_testing::narrow(names[i]);
    }
    // The window's own size change lays the children out as well.
    ce::MoveWindow(form.window(), 0, 26, 320, 150, TRUE);
    EXPECT_EQ(bounds_of(*probes[1]), (Bounds{20, 20, 180, 60}));
    // A BOTH_SIDE child that wants more makes the form need more.
    EXPECT_EQ(form.minimum_size(), (Point{240, 100}));
}

TEST_F(Containers, WithoutADesignSizeCentredAndScaledChildrenStayWhereTheSkinPutsThem) {
    skin::Form form(nullptr, skin(), u"FormNoSize");
    EXPECT_EQ(form.size(), (Point{0, 0}));
    Probe center(form, u"Center");
    EXPECT_EQ(bounds_of(center), (Bounds{30, 40, 20, 10}));
    form.set_bounds({0, 0}, {100, 100});
    EXPECT_EQ(bounds_of(center), (Bounds{30, 40, 20, 10}));
}

TEST_F(Containers, TheTopmostChildTakesThePressAndEqualZOrdersStackNewestLowest) {
    skin::Form form(nullptr, skin(), u"FormFocus");
    Probe low(form, u"Low"), high(form, u"High"), low_again(form, u"Low");
    ASSERT_EQ(form.children().size(), 3u);
    EXPECT_EQ(form.children()[0], &low_again);  // same z-order as low: below it
    EXPECT_EQ(form.children()[1], &low);
    EXPECT_EQ(form.children()[2], &high);
    form.sort_by_z_order();
    EXPECT_EQ(form.children()[0], &low_again);  // a stable sort keeps them
    const struct {
        Point point;
        const char* expected;  // the press's record, or "" when dropped
    } cases[] = {
        {{120, 10}, "down 120,10 Low"},
        {{100, 0}, "down 100,0 Low"},
        {{160, 60}, "down 160,60 High"},
        {{229, 129}, "down 229,129 High"},
        {{230, 60}, ""},
        {{200, 10}, ""},
        {{99, 50}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        events.clear();
        form.on_pointer_down(c.point, false);
        form.on_pointer_up(c.point, false);
        std::vector<std::string> downs;
        for (const auto& e : events)
            if (e.rfind("down", 0) == 0) downs.push_back(e);
        EXPECT_EQ(downs,
                  std::string(c.expected).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected});
        EXPECT_EQ(form.captured(), nullptr);
    }
    low.set_enabled(false);
    events.clear();
    form.on_pointer_down({120, 10}, false);  // on a disabled child: dropped
    EXPECT_EQ(form.hovered(), nullptr);
    EXPECT_EQ(form.captured(), nullptr);
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](auto& e) { return e.rfind("down", 0) == 0; }), 0);
}

TEST_F(Containers, TheCaptureKeepsThePointerUntilEveryButtonIsUp) {
    skin::Form form(nullptr, skin(), u"FormFocus");
    Probe low(form, u"Low"), high(form, u"High");
    form.on_pointer_down({120, 10}, true);
    form.on_alternative_pointer_down({300, 300}, false);  // captured: Low gets it wherever
    form.on_alternative_pointer_up({-5, -5}, false);
    EXPECT_EQ(form.captured(), &low);  // the first button is still down
    form.on_pointer_move({160, 60});
    EXPECT_EQ(form.hovered(), &low);  // no hover change under the capture
    form.on_pointer_up({-7, 400}, true);
    EXPECT_EQ(form.captured(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"enter Low", "down 120,10 dbl Low", "altdown 300,300 Low",
                                                "altup -5,-5 Low", "up -7,400 dbl Low"}));
    events.clear();
    form.on_pointer_move({160, 60});
    EXPECT_EQ(form.hovered(), &high);
    form.on_pointer_leave();
    EXPECT_EQ(events, (std::vector<std::string>{"leave Low", "enter High", "leave High"}));
}

TEST_F(Containers, DisablingTheContainerReleasesOnlyTheButtonsThatAreDown) {
    const struct {
        const char* name;
        bool tap, alternative;
        std::vector<std::string> ups;
    } cases[] = {
        {"tap held", true, false, {"up 120,10 Low"}},
        {"context press held", false, true, {"altup 120,10 Low"}},
        {"both held", true, true, {"up 120,10 Low", "altup 120,10 Low"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        skin::Form form(nullptr, skin(), u"FormFocus");
        Probe low(form, u"Low");
        if (c.tap) form.on_pointer_down({120, 10}, false);
        if (c.alternative) form.on_alternative_pointer_down({120, 10}, false);
        events.clear();
        form.set_enabled(false);
        std::vector<std::string> ups;
        for (const auto& e : events)
            if (e.find("up ") != std::string::npos) ups.push_back(e);
        EXPECT_EQ(ups, c.ups);
        EXPECT_EQ(form.captured(), nullptr);
        EXPECT_FALSE(form.button_down());
        EXPECT_FALSE(form.alternative_down());
        EXPECT_FALSE(low.is_enabled());
        EXPECT_NE(std::find(events.begin(), events.end(), "disabled Low"), events.end());
    }
}

class FocusOrder : public FormTest {
protected:
    void SetUp() override {
        form_ = std::make_unique<skin::Form>(nullptr, skin(), u"FormFocus");
        for (const char16_t* name : {u"A", u"B", u"C", u"Bound"})
            probes_.push_back(std::make_unique<Probe>(*form_, name));
        bound().set_want_focus(false);
        bound().bound = skin::KEY_UP;
        form_->set_active(true);
    }
    void TearDown() override {
        probes_.clear();
        form_.reset();
    }
    Probe& probe(int i) { return *probes_[size_t(i)]; }
    Probe& bound() { return *probes_[3]; }
    std::string focused() const { return form_->focused() ? form_testing::narrow(form_->focused()->name()) : "-"; }

    std::unique_ptr<skin::Form> form_;
    std::vector<std::unique_ptr<Probe>> probes_;
};

TEST_F(FocusOrder, TabUpAndDownWalkTheTabOrderAndWrapInAForm) {
    EXPECT_EQ(focused(), "B");                                           // tab order 1 comes first
    EXPECT_EQ(std::count(events.begin(), events.end(), "focus+ B"), 2);  // focused by activation: twice
    const struct {
        skin::KeyCode key;
        const char* after;
    } steps[] = {
        {skin::KEY_TAB, "C"}, {skin::KEY_TAB, "A"}, {skin::KEY_TAB, "B"},  // wraps to the first
        {skin::KEY_UP, "A"},  {skin::KEY_UP, "C"},  {skin::KEY_DOWN, "A"}, {skin::KEY_DOWN, "B"},
    };
    for (const auto& s : steps) {
        events.clear();
        EXPECT_TRUE(form_->on_keydown(s.key));
        EXPECT_EQ(focused(), s.after);
    }
    // Up was never offered to the child bound to it.
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](auto& e) { return e == "keydown Up Bound"; }), 0);
}

// Held modifiers as the form's window saw their keys come.
TEST_F(FocusOrder, ShiftTabGoesBackAndCtrlOrAltTabGoesToTheChildren) {
    const struct {
        unsigned modifier;
        const char* after;      // focus after Tab from B
        bool offered_to_bound;  // Tab reached the child bound to it
    } cases[] = {
        {ce::VK_SHIFT, "A", false},  // backwards from the first wraps to the last
        {ce::VK_CONTROL, "B", true},
        {ce::VK_MENU, "B", true},
    };
    bound().bound = skin::KEY_TAB;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modifier);
        form_->set_focus(&probe(1));
        ce::post_input_message(form_->window(), ce::WM_KEYDOWN, c.modifier, 1);
        pump();
        ASSERT_TRUE(form_->is_modifier_down(c.modifier == ce::VK_SHIFT     ? skin::KEY_SHIFT
                                            : c.modifier == ce::VK_CONTROL ? skin::KEY_CTRL
                                                                           : skin::KEY_ALT));
        events.clear();
        form_->on_keydown(skin::KEY_TAB);
        EXPECT_EQ(focused(), c.after);
        EXPECT_EQ(std::count(events.begin(), events.end(), "keydown Tab Bound"), c.offered_to_bound ? 1 : 0);
        ce::post_input_message(form_->window(), ce::WM_KEYUP, c.modifier, ce::LPARAM(0xC0000001u));
        pump();
        EXPECT_FALSE(form_->is_modifier_down(skin::KEY_SHIFT));
    }
    EXPECT_FALSE(form_->is_modifier_down(skin::KEY_TAB));  // not a modifier
}

TEST_F(FocusOrder, TheFocusedChildAndBoundChildrenGetKeysFirst) {
    probe(1).takes_keys = true;  // B has the focus and takes every key
    events.clear();
    EXPECT_TRUE(form_->on_keydown(skin::KEY_TAB));
    EXPECT_EQ(focused(), "B");
    EXPECT_EQ(events, std::vector<std::string>{"keydown Tab B"});
    probe(1).takes_keys = false;
    bound().bound = skin::KEY_ENTER;
    bound().takes_keys = true;
    events.clear();
    EXPECT_TRUE(form_->on_keydown(skin::KEY_ENTER));
    EXPECT_TRUE(form_->on_keyup(skin::KEY_ENTER));
    EXPECT_EQ(events, (std::vector<std::string>{"keydown Enter B", "keydown Enter Bound", "keyup Enter B",
                                                "keyup Enter Bound"}));
    bound().set_enabled(false);  // a disabled child is offered nothing
    events.clear();
    EXPECT_FALSE(form_->on_keydown(skin::KEY_ENTER));
    EXPECT_EQ(events, std::vector<std::string>{"keydown Enter B"});
}

TEST_F(FocusOrder, UpAndDownAreFinalEvenWhenNothingCanTakeTheFocus) {
    for (int i = 0; i < 3; ++i) probe(i).set_want_focus(false);
    EXPECT_EQ(focused(), "-");
    events.clear();
    EXPECT_FALSE(form_->on_keydown(skin::KEY_UP));
    EXPECT_FALSE(form_->on_keydown(skin::KEY_DOWN));
    EXPECT_TRUE(events.empty()) << events.front();
}

TEST_F(FocusOrder, HidingOrRemovingTheFocusedChildMovesOrDropsTheFocus) {
    form_->on_keydown(skin::KEY_TAB);
    ASSERT_EQ(focused(), "C");
    probe(2).set_visible(false);  // starts again from the first in tab order
    EXPECT_EQ(focused(), "B");
    probe(2).set_visible(true);
    probe(1).set_enabled(false);
    EXPECT_EQ(focused(), "C");
    probe(0).set_want_focus(false);
    events.clear();
    probes_[2].reset();  // C goes while it has the focus: no focus event
    EXPECT_EQ(focused(), "-");
    EXPECT_TRUE(events.empty());
    probe(1).set_enabled(true);
    EXPECT_EQ(focused(), "-");  // enabling alone does not take the focus
    probe(1).set_visible(false);
    probe(1).set_visible(true);  // showing a focusable child with no focus around takes it
    EXPECT_EQ(focused(), "B");
}

TEST_F(FocusOrder, AnInactiveFormKeepsItsFocusSilently) {
    form_->set_active(false);
    EXPECT_EQ(events.back(), "focus- B");
    events.clear();
    form_->on_keydown(skin::KEY_TAB);
    EXPECT_EQ(focused(), "C");
    EXPECT_EQ(events, std::vector<std::string>{"keydown Tab B"});  // no focus event
    EXPECT_FALSE(probe(2).has_focus());
    events.clear();
    form_->set_active(true);
    EXPECT_EQ(events, std::vector<std::string>{"focus+ C"});
    EXPECT_TRUE(probe(2).has_focus());
}

TEST_F(Containers, AHiddenContainerTellsItsChildrenOnlyWhenShown) {
    skin::Form form(nullptr, skin(), u"FormFocus");
    Probe a(form, u"A"), b(form, u"B");
    b.set_visible(false);
    form.set_visible(false);
    events.clear();
    a.set_visible(false);
    a.set_visible(true);  // inside a hidden container: no event
    EXPECT_FALSE(a.is_visible());
    EXPECT_TRUE(events.empty());
    form.set_visible(true);
    EXPECT_EQ(events, std::vector<std::string>{"shown A"});  // B's own flag is clear
    EXPECT_TRUE(a.is_visible());
}

// A skin must not set "Visible", "Enabled", "Gestures" or "WantFocus":
// one box says which, and the control is made as if it had not.
TEST_F(Containers, APropertyTheSkinMustNotSetIsReportedOnceAndIgnored) {
    skin::Form form(nullptr, skin(), u"FormFocus");
    ce::PostQuitMessage(0);  // answers the box at once; the quit is posted again
    Probe shown(form, u"Shown");
    pump();
    EXPECT_TRUE(shown.is_visible());
    const std::string log = testing_support::read_file(device_.host(".device/shell.log"));
    const std::string box =
        "caption=\"Unsupported\" text=\"Form {FormFocus}\\x0aControl {Shown}\\x0aCount Property {Visible}\\x0a\"";
    EXPECT_NE(log.find(box), std::string::npos) << log << "\n" << box;
    EXPECT_EQ(log.find("Unsupported", log.find("Unsupported") + 12), std::string::npos) << "one box only";
}

TEST_F(Containers, HitTestsIncludeTheLeftAndTopEdgesOnly) {
    skin::Form form(nullptr, skin(), u"FormFocus");
    Probe a(form, u"A");  // 0,0 50 x 20
    const struct {
        Point p;
        bool inside;
    } cases[] = {{{0, 0}, true}, {{49, 19}, true}, {{50, 10}, false}, {{10, 20}, false}, {{-1, 5}, false}};
    for (const auto& c : cases) EXPECT_EQ(a.hit_test(c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_EQ(form.hit_test({10, 10}), true);
    a.set_visible(false);
    EXPECT_EQ(form.hit_test({10, 10}), false);
}

TEST_F(Containers, TimersReachOnlyTheirControl) {
    skin::Form form(nullptr, skin(), u"FormFocus");
    Probe a(form, u"A"), b(form, u"B");
    a.set_timer(10);
    b.set_timer(10);
    ASSERT_NE(a.timer_id(), b.timer_id());
    events.clear();
    form.on_timer(b.timer_id());
    EXPECT_EQ(events, std::vector<std::string>{"timer " + std::to_string(b.timer_id()) + " B"});
    a.dispatch_timer(b.timer_id());
    EXPECT_EQ(events.size(), 1u);
    const int32_t id = a.timer_id();
    a.kill_timer();
    EXPECT_EQ(a.timer_id(), 0);
    form.on_timer(id);
    EXPECT_EQ(events.size(), 1u);
}

}  // namespace
