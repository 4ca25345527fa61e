// The form window: keys and text on both kinds of device, forwarded command
// lines, the pointer capture, the work area, painting, the title bar's OK
// button and bringing a form to the front.
#include "foundation/registry.h"
#include "platform/display/virtual_keys.h"
#include "platform/gdi/gdi.h"
#include "platform/window/ime.h"
#include "tests/skin/form_fixture.h"

namespace {

using form_testing::events;
using form_testing::FormTest;
using form_testing::Probe;
using skin::Point;

ce::InputEvent input(ce::InputEvent::Kind kind, unsigned key = 0, char16_t ch = 0, int x = 0, int y = 0) {
    ce::InputEvent e;
    e.kind = kind;
    e.key = key;
    e.ch = ch;
    e.x = x;
    e.y = y;
    return e;
}

// What the device's keypad and text entry send.
struct Typing {
    const char* name;
    std::vector<ce::InputEvent> input;
    bool takes_text;
    std::vector<std::string> pocket_pc;
    std::vector<std::string> smartphone;
};

using K = ce::InputEvent::Kind;

const Typing typing_cases[] = {
    {"a letter key taken as text",
     {input(K::key_down, 'Q'), input(K::character, 0, u'q'), input(K::key_up, 'Q')},
     true,
     {"text q B", "keyup Q B"},
     {"keydown Q B", "text q B", "keyup Q B"}},
    {"a letter key nobody takes as text",
     {input(K::key_down, 'Q'), input(K::key_up, 'Q')},
     false,
     {"text q B", "keydown Q B", "keyup Q B"},
     {"keydown Q B", "text q B", "keyup Q B"}},
    {"a key without a character",
     {input(K::key_down, ce::VK_LEFT), input(K::key_up, ce::VK_LEFT)},
     true,
     {"keydown Left B", "keyup Left B"},
     {"keydown Left B", "keyup Left B"}},
    {"the action key: Enter, its character not typed",
     {input(K::key_down, ce::VK_RETURN), input(K::key_up, ce::VK_RETURN)},
     false,
     {"keydown Enter B", "keyup Enter B"},
     {"keydown Enter B", "keyup Enter B"}},
    {"a character without its key is typed once", {input(K::character, 0, u'x')}, true, {"text x B"}, {"text x B"}},
    {"a character is never read as a virtual key ('a' is the number pad's 1)",
     {input(K::character, 0, u'a'), input(K::character, 0, u'(')},
     false,
     {"text a B", "text ( B"},
     {"text a B", "text ( B"}},
    {"a lone control character is its key, down and up",
     {input(K::character, 0, u'\r'), input(K::character, 0, u'\b')},
     false,
     {"keydown Enter B", "keyup Enter B", "keydown Backspace B", "keyup Backspace B"},
     {"keydown Enter B", "keyup Enter B", "keydown Backspace B", "keyup Backspace B"}},
};

class Typed : public FormTest {
protected:
    explicit Typed(const std::string& platform) : FormTest(form_testing::headless_profile(platform)) {}
    void run_cases(bool smartphone) {
        ASSERT_EQ(is_smartphone(), smartphone);
        skin::Form form(nullptr, skin(), u"FormFocus");
        Probe b(form, u"B");
        form.set_active(true);
        ce::SetForegroundWindow(form.window());
        ce::SetFocus(form.window());
        pump();  // the first paint makes this thread the display's input thread
        for (const auto& c : typing_cases) {
            SCOPED_TRACE(c.name);
            b.takes_text = c.takes_text;
            events.clear();
            for (const auto& e : c.input) ce::display().post_event(e);
            pump();
            EXPECT_EQ(events, smartphone ? c.smartphone : c.pocket_pc);
        }
    }
};

class TypedPocketPC : public Typed {
protected:
    TypedPocketPC() : Typed("PocketPC") {}
};
class TypedSmartphone : public Typed {
protected:
    TypedSmartphone() : Typed("Smartphone") {}
};

TEST_F(TypedPocketPC, KeysAndTextReachTheFocusedControlOnce) {
    run_cases(false);
}
TEST_F(TypedSmartphone, KeysAndTextReachTheFocusedControlOnce) {
    run_cases(true);
}

// A finished composition is typed once; an empty one types nothing (it
// would empty a field that takes text as a whole).
TEST_F(TypedPocketPC, ACompositionResultIsTypedOnceAndAnEmptyOneIgnored) {
    skin::Form form(nullptr, skin(), u"FormFocus");
    Probe b(form, u"B");
    b.takes_text = true;
    form.set_active(true);
    ce::SetForegroundWindow(form.window());
    ce::SetFocus(form.window());
    pump();
    for (const std::u16string& text : {std::u16string(u"ni hao"), std::u16string()}) {
        events.clear();
        ce::detail::deliver_composition(form.window(), text);
        pump();
        EXPECT_EQ(events, text.empty() ? std::vector<std::string>{} : std::vector<std::string>{"text ni hao B"});
    }
}

// Tap and hold on a control that wants the gesture is its context press;
// a tap that lifts at once is an ordinary press.
TEST_F(TypedPocketPC, HoldingTheStylusOnAControlThatWantsItIsAContextPress) {
    skin::Form form(nullptr, skin(), u"FormFocus");
    Probe low(form, u"Low");
    low.set_context_gesture(true);
    pump();
    const struct {
        bool lifted_at_once;
        std::vector<std::string> expected;
    } cases[] = {
        {false, {"enter Low", "altdown 120,4 Low", "altup 120,4 Low"}},
        {true, {"down 120,4 Low", "up 120,4 Low"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lifted_at_once);
        events.clear();
        if (c.lifted_at_once) ce::post_input_message(form.window(), ce::WM_LBUTTONUP, 0, ce::MAKELPARAM(120, 4));
        ce::SendMessage(form.window(), ce::WM_LBUTTONDOWN, 1, ce::MAKELPARAM(120, 4));
        pump();
        EXPECT_EQ(events, c.expected);
    }
}

// --- Command lines of a second start.

class Listening : public skin::Form {
public:
    using Form::Form;
    void on_other_instance_started(const std::u16string& text) override {
        received.push_back(form_testing::narrow(text));
        Form::on_other_instance_started(text);
    }
    std::vector<std::string> received;
};

class CommandLines : public FormTest {
protected:
    static void send(ce::HWND hwnd, const std::u16string& text, ce::ULONG_PTR kind = 0, ce::DWORD bytes = ~0u) {
        ce::COPYDATASTRUCT data{kind, bytes == ~0u ? ce::DWORD(text.size() * 2) : bytes,
                                const_cast<char16_t*>(text.data())};
        ce::SendMessage(hwnd, ce::WM_COPYDATA, 0, reinterpret_cast<ce::LPARAM>(&data));
    }
};

TEST_F(CommandLines, AreDeliveredFirstInFirstOut) {
    Listening form(nullptr, skin(), u"FormOuter");
    send(form.window(), u"record");
    send(form.window(), u"stop");
    send(form.window(), u"call");
    EXPECT_EQ(form.impl().received_command_lines().size(), 3u);
    pump();
    EXPECT_EQ(form.received, (std::vector<std::string>{"record", "stop", "call"}));
}

TEST_F(CommandLines, EmptyForeignAndOverlongTexts) {
    Listening form(nullptr, skin(), u"FormOuter");
    const std::u16string longest(16 * 1024, u'x'), too_long(16 * 1024 + 1, u'y');
    send(form.window(), u"", 0, 0);
    send(form.window(), u"other", 1);
    send(form.window(), too_long);
    send(form.window(), longest);
    pump();
    ASSERT_EQ(form.received.size(), 2u);
    EXPECT_EQ(form.received[0], "");
    EXPECT_EQ(form.received[1].size(), longest.size());
    ce::PostMessage(form.window(), skin::WM_FORM_COMMAND_LINE, 0, 0);  // with nothing received
    pump();
    EXPECT_EQ(form.received.size(), 2u);
}

// --- The pointer.

class Pointer : public FormTest {};

TEST_F(Pointer, AReleaseOutsideTheWindowStillReachesThePressedControl) {
    skin::Form form(nullptr, skin(), u"FormFocus");  // at the work area's origin, 240 x 200
    Probe low(form, u"Low");
    pump();
    ASSERT_EQ(ce::GetParent(form.window()), nullptr);
    events.clear();
    ce::display().post_event(input(K::stylus_down, 0, 0, 120, 30));
    pump();  // the press takes the capture before the stylus moves on
    ce::display().post_event(input(K::stylus_move, 0, 0, 60, 310));
    ce::display().post_event(input(K::stylus_up, 0, 0, 120, 300));  // below the window
    pump();
    EXPECT_EQ(events, (std::vector<std::string>{"enter Low", "down 120,4 Low", "up 120,274 Low"}));
    EXPECT_EQ(ce::GetCapture(), nullptr);
    EXPECT_EQ(form.captured(), nullptr);
}

TEST_F(Pointer, ACaptureTakenAwayEndsThePressAtMinusOne) {
    skin::Form form(nullptr, skin(), u"FormFocus");
    skin::Form other(nullptr, skin(), u"FormInner");
    Probe low(form, u"Low");
    pump();
    events.clear();
    ce::SendMessage(form.window(), ce::WM_LBUTTONDOWN, 1, ce::MAKELPARAM(120, 4));
    EXPECT_EQ(ce::GetCapture(), form.window());
    ce::SetCapture(other.window());
    ce::SendMessage(form.window(), ce::WM_LBUTTONUP, 0, ce::MAKELPARAM(120, 4));  // too late: no second up
    EXPECT_EQ(events, (std::vector<std::string>{"enter Low", "down 120,4 Low", "up -1,-1 Low"}));
    ce::ReleaseCapture();
}

// --- Work area.

TEST(WorkArea, FollowsTheBarsOfEachKindOfDevice) {
    const struct {
        const char* platform;
        int width, height, dpi;
        skin::WorkArea expected;
    } cases[] = {
        {"Smartphone", 176, 220, 96, {{0, 20}, {176, 180}}},  {"Smartphone", 240, 320, 96, {{0, 27}, {240, 266}}},
        {"Smartphone", 320, 240, 96, {{0, 27}, {320, 186}}},  {"Smartphone", 352, 416, 96, {{0, 40}, {352, 336}}},
        {"Smartphone", 480, 640, 192, {{0, 54}, {480, 532}}}, {"Smartphone", 300, 400, 96, {{0, 0}, {300, 400}}},
        {"PocketPC", 240, 320, 96, {{0, 26}, {240, 268}}},    {"PocketPC", 240, 320, 127, {{0, 26}, {240, 268}}},
        {"PocketPC", 480, 640, 128, {{0, 35}, {480, 570}}},   {"PocketPC", 480, 640, 192, {{0, 52}, {480, 536}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.platform << " " << c.width << "x" << c.height << " " << c.dpi);
        ce::DeviceProfile profile = form_testing::headless_profile(c.platform, c.width, c.height);
        profile.set("screen_dpi", std::to_string(c.dpi));
        testing_support::TempDevice device(profile);
        ce::shutdown_display();
        skin::release_screen_dc();
        forget_platform_detection_for_testing();
        for (bool consider : {false, true}) {  // no input panel is up
            const skin::WorkArea area = skin::get_work_area(consider);
            EXPECT_EQ(area.origin, c.expected.origin);
            EXPECT_EQ(area.size, c.expected.size);
        }
        skin::release_screen_dc();
        ce::shutdown_display();
    }
    forget_platform_detection_for_testing();
}

// --- Painting.

class Painting : public FormTest {
protected:
    static ce::COLORREF screen_at(int x, int y) {
        auto& d = ce::display();
        std::lock_guard lock(d.screen_mutex());
        return ce::gdi::colorref_from_pixel(d.screen()->pixel(x, y) & 0xFFFFFF);
    }
};

TEST_F(Painting, UnpaintedPartsShowTheBufferOrTheFlickerColour) {
    const struct {
        std::uint32_t flicker;
        ce::COLORREF expected;
    } cases[] = {{0, 0xFFFF00}, {1, 0xFF00FF}};  // 0x00BBGGRR: cyan, magenta
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flicker);
        write_registry_dword(u"HKEY_CURRENT_USER\\Software\\QUARN", u"Flicker", c.flicker);
        skin::Form form(nullptr, skin(), u"FormFocus");
        EXPECT_EQ(form.impl().flicker(), c.flicker != 0);
        pump();
        EXPECT_EQ(screen_at(10, 30), c.expected);
        EXPECT_EQ(form.impl().invalid_size(), (Point{0, 0}));
    }
}

TEST_F(Painting, InvalidAreasAddUpToTheirUnion) {
    skin::Form form(nullptr, skin(), u"FormFocus");
    pump();
    form.invalidate_rect({10, 20}, {5, 5});
    form.invalidate_rect({40, 2}, {10, 10});
    EXPECT_EQ(form.impl().invalid_position(), (Point{10, 2}));
    EXPECT_EQ(form.impl().invalid_size(), (Point{40, 23}));
    ce::RECT update{};
    ASSERT_TRUE(ce::GetUpdateRect(form.window(), &update, FALSE));
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.top, 2);
    EXPECT_EQ(update.right, 50);
    EXPECT_EQ(update.bottom, 25);
    pump();
    EXPECT_EQ(form.impl().invalid_size(), (Point{0, 0}));
}

// --- The title bar's OK button.

class OkProbe : public Probe, public skin::OkButton {
public:
    OkProbe(skin::Container& c, const std::u16string& name) : Probe(c, name) {}
    Control& ok_control() override { return *this; }
    void click() override { note("click"); }
};

TEST_F(FormTest, TheOkButtonClicksTheFirstUsableRegisteredButton) {
    skin::Form form(nullptr, skin(), u"FormFocus");
    OkProbe a(form, u"A"), b(form, u"B");
    form.impl().register_button_ok(a);
    form.impl().register_button_ok(b);
    const struct {
        bool a_enabled, a_visible;
        std::vector<std::string> clicks;
    } cases[] = {{true, true, {"click A"}}, {false, true, {"click B"}}, {true, false, {"click B"}}};
    for (const auto& c : cases) {
        a.set_enabled(c.a_enabled);
        a.set_visible(c.a_visible);
        events.clear();
        ce::SendMessage(form.window(), ce::WM_COMMAND, ce::IDOK, 0);
        std::vector<std::string> clicks;
        for (const auto& e : events)
            if (e.rfind("click", 0) == 0) clicks.push_back(e);
        EXPECT_EQ(clicks, c.clicks);
    }
    b.set_visible(false);
    events.clear();
    ce::SendMessage(form.window(), ce::WM_COMMAND, ce::IDOK, 0);
    EXPECT_TRUE(std::none_of(events.begin(), events.end(), [](auto& e) { return e.rfind("click", 0) == 0; }));
    form.impl().unregister_button_ok(a);
    form.impl().unregister_button_ok(b);
}

// --- Bringing a form to the front.

TEST_F(FormTest, ADisabledFormBringsItsShownModalFormToTheFront) {
    skin::Form outer(nullptr, skin(), u"FormOuter");
    skin::Form shown(&outer, skin(), u"FormInner");
    skin::Form hidden(&outer, skin(), u"FormInner");  // made last: first among the owned windows
    hidden.show(false);
    ce::SetForegroundWindow(outer.window());
    ce::EnableWindow(outer.window(), FALSE);
    outer.impl().bring_to_front();
    EXPECT_FALSE(ce::IsWindowVisible(hidden.window()));
    EXPECT_EQ(ce::GetForegroundWindow(), shown.window());
    ce::EnableWindow(outer.window(), TRUE);
    outer.impl().bring_to_front();
    EXPECT_EQ(ce::GetForegroundWindow(), outer.window());
}

// A modal form that notes which window was in front once its loop runs.
class FrontProbe : public skin::Form {
public:
    FrontProbe(skin::Form* parent, skin::Properties& p) : skin::Form(parent, p, u"FormInner") {}
    void run() {
        timer_ = set_timer(0.01);
        do_modal();
    }
    void on_timer(int32_t id) override {
        if (id != timer_) return Form::on_timer(id);
        kill_timer(id);
        front = ce::GetForegroundWindow();
        close();
    }
    ce::HWND front = nullptr;

private:
    int32_t timer_ = 0;
};

// The box that asks "Delete?" after a menu closed must get the keys, not
// the form behind it, whether the owner or nothing was in front.
TEST_F(FormTest, AShownModalFormTakesTheFrontFromItsOwnProgram) {
    const struct {
        const char* name;
        bool owner_in_front;
        bool shown;
        bool takes_front;
    } cases[] = {
        {"owner in front", true, true, true},
        {"nothing in front", false, true, true},
        {"hidden modal form", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        skin::Form outer(nullptr, skin(), u"FormOuter");
        FrontProbe inner(&outer, skin());
        inner.show(c.shown);
        ce::SetForegroundWindow(c.owner_in_front ? outer.window() : nullptr);
        inner.run();
        EXPECT_EQ(inner.front == inner.window(), c.takes_front);
        // Closing gives the front back to the owner.
        if (c.takes_front) {
            EXPECT_EQ(ce::GetForegroundWindow(), outer.window());
        }
        pump();
    }
}

}  // namespace

namespace {

// --- Activation, screen changes and the menu bar's messages.

class MenuRecorder : public skin::MenuManager {
public:
    explicit MenuRecorder(std::vector<std::string>& log) : log_(log) {}
    void on_command(skin::Form&, ce::WPARAM w, ce::LPARAM) override { log_.push_back("command " + std::to_string(w)); }
    void on_init_popup(skin::Form&, ce::WPARAM, ce::LPARAM) override { log_.push_back("popup"); }
    void on_hotkey(skin::Form&, ce::WPARAM, ce::LPARAM) override { log_.push_back("hotkey"); }
    void invalidate() override { log_.push_back("invalidate"); }
    void update(skin::Form&) override { log_.push_back("update"); }
    void set_visible(skin::Form&, bool visible) override { log_.push_back(visible ? "bar shown" : "bar hidden"); }

private:
    std::vector<std::string>& log_;
};

class Announced : public skin::Form {
public:
    using Form::Form;
    void on_menu_item_click_broadcast(const std::u16string& id) override {
        menu_log.push_back("item " + form_testing::narrow(id));
    }
    void layout() override {
        menu_log.push_back("layout");
        Form::layout();
    }
    std::vector<std::string> menu_log;
};

TEST_F(FormTest, TheWindowsMessagesReachTheFormAndItsMenuBar) {
    std::vector<std::string>* log = nullptr;
    skin::set_menu_manager_maker([&] { return std::make_unique<MenuRecorder>(*log); });
    std::vector<std::string> bar;
    log = &bar;
    {
        Announced form(nullptr, skin(), u"FormFocus");
        Probe menu(form, u"A");
        const struct {
            ce::UINT message;
            ce::WPARAM wparam;
            std::vector<std::string> form_calls, bar_calls;
        } cases[] = {
            {ce::WM_SETTINGCHANGE, skin::SETTING_WORK_AREA, {"item #ScreenResolution#", "layout"}, {}},
            {ce::WM_SETTINGCHANGE, skin::SETTING_WORK_AREA_OLD, {"item #ScreenResolution#", "layout"}, {}},
            {skin::WM_FORM_SETTINGS, skin::SETTING_INPUT_PANEL, {"layout"}, {}},
            {ce::WM_SETTINGCHANGE, 99, {}, {}},
            {ce::WM_ACTIVATE, ce::WA_ACTIVE, {"layout"}, {"bar shown"}},
            {ce::WM_COMMAND, 105, {}, {"command 105"}},
            {ce::WM_HOTKEY, 0, {}, {"hotkey"}},
            {ce::WM_INITMENUPOPUP, 0, {}, {"popup"}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.message << " " << c.wparam);
            form.menu_log.clear();
            bar.clear();
            ce::SendMessage(form.window(), c.message, c.wparam, 0);
            EXPECT_EQ(form.menu_log, c.form_calls);
            EXPECT_EQ(bar, c.bar_calls);
        }
        EXPECT_TRUE(form.is_active());
        ce::SendMessage(form.window(), ce::WM_ACTIVATE, ce::WA_INACTIVE, 0);
        EXPECT_FALSE(form.is_active());
        // With a main-menu control the bar is brought up to date after each
        // message, and a change of the soft keys marks it for a rebuild.
        form.register_menu_main(menu);
        bar.clear();
        ce::SendMessage(form.window(), ce::WM_COMMAND, 105, 0);
        EXPECT_EQ(bar, (std::vector<std::string>{"command 105", "update"}));
        bar.clear();
        EXPECT_EQ(ce::SendMessage(form.window(), ce::WM_ERASEBKGND, 0, 0), 1);  // no update after this one
        EXPECT_EQ(bar, std::vector<std::string>{});
        form.update_soft_keys();
        EXPECT_EQ(bar, std::vector<std::string>{"invalidate"});
        form.unregister_menu_main(menu);
    }
    skin::set_menu_manager_maker(nullptr);
}

TEST_F(FormTest, AFormOnAWindowMadeBeforehandStartsHidden) {
    auto impl = skin::FormImpl::create(nullptr, skin(), u"FormOuter", false);
    const ce::HWND hwnd = impl->hwnd();
    skin::Form form(nullptr, std::move(impl), skin(), u"FormOuter");
    EXPECT_EQ(form.window(), hwnd);
    EXPECT_FALSE(ce::IsWindowVisible(hwnd));
    EXPECT_EQ(form.size(), (Point{240, 268}));
    form.show(true);
    EXPECT_TRUE(ce::IsWindowVisible(hwnd));
    form.show(false);
    EXPECT_FALSE(ce::IsWindowVisible(hwnd));
}

}  // namespace
