// Forms of the test skin: placement by the start-position rules, timers,
// modal runs nested three deep with closes in every order, and what a form
// touches while it goes.
#include "platform/system/clock.h"
#include "skin/control_factory.h"
#include "skin/subclassed_window.h"
#include "tests/skin/form_fixture.h"

#include <algorithm>
#include <functional>
#include <map>

namespace {

using form_testing::events;
using form_testing::FormTest;
using form_testing::Probe;
using skin::Point;

class Forms : public FormTest {};

struct Rect {
    int x, y, w, h;
    bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << "," << r.y << " " << r.w << "x" << r.h << ")";
}
Rect window_rect(ce::HWND hwnd) {
    ce::RECT r{};
    ce::GetWindowRect(hwnd, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

TEST_F(Forms, StartPositionsPlaceTheWindow) {
    // Work area: origin (0, 26), 240 x 268. The parent sits at (10, 40), 200 x 150.
    const struct {
        const char* name;
        std::string properties;
        bool with_parent;
        Rect expected;  // x -1: left where it was made
    } cases[] = {
        {"0: the skin's position", "int StartPosition = 0", false, {7, 9, 100, 80}},
        {"1: centred in the work area on both axes", "int StartPosition = 1", false, {70, 120, 100, 80}},
        {"2 without a parent: as 1", "int StartPosition = 2", false, {70, 120, 100, 80}},
        {"2: centred on the parent", "int StartPosition = 2", true, {60, 75, 100, 80}},
        {"3: the whole work area", "int StartPosition = 3", false, {0, 26, 240, 268}},
        {"4: the work area's origin", "int StartPosition = 4", false, {0, 26, 100, 80}},
        {"5: the work area's far edges", "int StartPosition = 5", false, {140, 214, 100, 80}},
        {"axes apart", "int StartPositionX = 5\nint StartPositionY = 1", false, {140, 120, 100, 80}},
        {"X 6 leaves the window, whatever Y says",
         "int StartPositionX = 6\nint StartPositionY = 4",
         false,
         {-1, 0, 0, 0}},
        {"Y 6 as well", "int StartPositionX = 4\nint StartPositionY = 6", false, {-1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source =
            "version \"Voxtrel_1.01\"\nlayout 240 320\n"
            "form FormPlace {\npoint Size = 100 80\npoint Position = 7 9\n" +
            c.properties + "\n}\nform FormParent {\npoint Size = 200 150\npoint Position = 10 40\n}\n";
        const auto file = device_.host("Temp/place.skinsrc");
        std::ofstream(file) << source;
        form_testing::compile_into(device_, file.string(), "place");
        skin::Properties place(u"\\Temp\\place.skin", skin::get_screen_size(), {0, 0});
        skin::Form parent(nullptr, place, u"FormParent");
        ASSERT_EQ(window_rect(parent.window()), (Rect{10, 40, 200, 150}));
        skin::Form form(c.with_parent ? &parent : nullptr, place, u"FormPlace");
        if (c.expected.x >= 0) {
            EXPECT_EQ(window_rect(form.window()), c.expected);
        } else {
            // Not placed: as the window system made it, and the form
            // keeps its designed size.
            const Rect made = window_rect(form.window());
            EXPECT_NE(made.w, 100);
            EXPECT_EQ(form.size(), (Point{100, 80}));
        }
    }
}

TEST_F(Forms, AFormWithoutASizeIsNotMoved) {
    skin::Form form(nullptr, skin(), u"FormNoSize");
    EXPECT_EQ(form.size(), (Point{0, 0}));
    EXPECT_NE(window_rect(form.window()).w, 0);  // the window system's default, untouched
}

TEST_F(Forms, TimersHaveConsecutiveIdsAndWholeMilliseconds) {
    ce::StepClock clock(1000);
    ce::set_clock(&clock);
    {
        skin::Form form(nullptr, skin(), u"FormFocus");
        Probe a(form, u"A"), b(form, u"B");
        a.set_timer(0.25);
        b.set_timer(0.0019);
        EXPECT_EQ(b.timer_id(), a.timer_id() + 1);
        const auto step = [&](std::uint32_t ms) {
            clock.advance(ms);
            pump();
        };
        events.clear();
        step(1);  // 1 ms: only B
        EXPECT_EQ(events, std::vector<std::string>{"timer " + std::to_string(b.timer_id()) + " B"});
        b.kill_timer();
        events.clear();
        step(248);
        EXPECT_TRUE(events.empty());
        step(1);  // 250 ms
        EXPECT_EQ(events, std::vector<std::string>{"timer " + std::to_string(a.timer_id()) + " A"});
        step(250);  // periodic
        EXPECT_EQ(events.size(), 2u);
        form.kill_timer(0);  // id 0 is no timer
    }
    ce::set_clock(nullptr);
}

// --- Modal runs.

// A form that records when its modal run returns.
class Recorded : public skin::Form {
public:
    Recorded(Form* parent, skin::Properties& p, const std::u16string& name, std::vector<std::string>& log,
             std::string tag)
        : Form(parent, p, name), log_(log), tag_(std::move(tag)) {}
    void run() {
        do_modal();
        log_.push_back(tag_ + " returned");
    }
    bool can_close() override { return closable; }
    bool closable = true;

private:
    std::vector<std::string>& log_;
    std::string tag_;
};

// Runs posted steps: a hook on a window that calls the next step for each
// step message it gets, wherever the loop that dispatches it runs.
class Script : public skin::SubclassedWindow {
public:
    static constexpr ce::UINT step_message = ce::WM_USER + 300;
    ce::LRESULT window_proc(ce::UINT message, ce::WPARAM wparam, ce::LPARAM, bool& pass_on) override {
        if (message != step_message) return 0;
        pass_on = false;
        if (wparam < steps.size()) steps[wparam]();
        return 0;
    }
    void post(size_t step) const { ce::PostMessage(hwnd(), step_message, step, 0); }
    std::vector<std::function<void()>> steps;
};

TEST_F(Forms, NestedModalRunsEndOnlyWithTheirOwnFormInEveryOrderOfCloses) {
    std::vector<int> order{0, 1, 2};  // 0 outer, 1 middle, 2 inner
    do {
        SCOPED_TRACE(testing::Message() << "closes " << order[0] << order[1] << order[2]);
        std::vector<std::string> log;
        Recorded outer(nullptr, skin(), u"FormOuter", log, "outer");
        Recorded middle(&outer, skin(), u"FormInner", log, "middle");
        Recorded inner(&middle, skin(), u"FormInner", log, "inner");
        Recorded* forms[] = {&outer, &middle, &inner};
        Script script;
        script.attach(outer.window());
        std::vector<bool> closed(3, false);
        // A run has returned once its form and every form inside it closed.
        const auto expected_returns = [&] {
            std::vector<std::string> expected;
            for (int f = 2; f >= 0; --f) {
                bool all = true;
                for (int g = f; g < 3; ++g) all = all && closed[size_t(g)];
                if (!all) break;
                expected.push_back(std::string(f == 0 ? "outer" : f == 1 ? "middle" : "inner") + " returned");
            }
            return expected;
        };
        script.steps = {
            [&] { middle.run(); },
            [&] {
                EXPECT_EQ(skin::current_modal_form(), &middle);
                inner.run();
            },
            [&] {
                EXPECT_EQ(skin::current_modal_form(), &inner);
                // The inner run disables the other forms' windows.
                EXPECT_FALSE(ce::IsWindowEnabled(outer.window()));
                EXPECT_FALSE(ce::IsWindowEnabled(middle.window()));
                closed[size_t(order[0])] = true;
                forms[order[0]]->close();
                script.post(3);
            },
            [&] {
                EXPECT_EQ(log, expected_returns());
                closed[size_t(order[1])] = true;
                forms[order[1]]->close();
                script.post(4);
            },
            [&] {
                EXPECT_EQ(log, expected_returns());
                closed[size_t(order[2])] = true;
                forms[order[2]]->close();
            },
        };
        script.post(0);
        script.post(1);
        script.post(2);
        outer.run();
        EXPECT_EQ(log, (std::vector<std::string>{"inner returned", "middle returned", "outer returned"}));
        EXPECT_EQ(skin::current_modal_form(), nullptr);
        for (Recorded* f : forms) {
            EXPECT_FALSE(f->in_modal());
            EXPECT_FALSE(f->is_active());
            EXPECT_FALSE(ce::IsWindowVisible(f->window()));
            EXPECT_TRUE(ce::IsWindowEnabled(f->window()));
        }
        script.detach();
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(Forms, ARefusedCloseKeepsTheRunAndAClosedFormRunsAgain) {
    std::vector<std::string> log;
    Recorded form(nullptr, skin(), u"FormOuter", log, "form");
    Script script;
    script.attach(form.window());
    script.steps = {
        [&] {
            form.closable = false;
            form.close();
            script.post(1);
        },
        [&] {
            EXPECT_TRUE(log.empty());
            EXPECT_TRUE(ce::IsWindowVisible(form.window()));
            form.closable = true;
            form.close();
        },
    };
    script.post(0);
    form.run();
    EXPECT_EQ(log, std::vector<std::string>{"form returned"});
    // A close while no run is going on is not kept for the next run.
    form.show(true);
    form.close();
    pump();
    form.show(true);
    script.steps = {[&] { form.close(); }};
    script.post(0);
    form.run();
    EXPECT_EQ(log, (std::vector<std::string>{"form returned", "form returned"}));
    script.detach();
}

// The skin's own controls go first when a form goes, while its window and
// what hangs on it still exist.
TEST_F(Forms, SkinMadeControlsGoWhileTheWindowStillExists) {
    skin::register_control_kind(u"Demo.Box", [](skin::Container& c, const std::u16string& name, skin::ControlMode m) {
        return std::make_unique<Probe>(c, name, m);
    });
    Probe::window_alive_at_end = false;
    {
        skin::Form form(nullptr, skin(), u"FormOuter");
        // Made in the skin's order and not focusable; z-order sorted.
        ASSERT_EQ(form.created_controls().size(), 5u);
        EXPECT_EQ(form.children().front()->name(), u"Backdrop");  // z-order -1
        for (const auto& c : form.created_controls()) EXPECT_FALSE(c->wants_focus());
        for (const auto& c : form.created_controls()) c->set_timer(1.0);
    }
    EXPECT_TRUE(Probe::window_alive_at_end);
    skin::register_control_kind(u"Demo.Box", nullptr);
    skin::Form plain(nullptr, skin(), u"FormOuter");  // an unknown kind makes nothing
    EXPECT_TRUE(plain.created_controls().empty());
}

TEST_F(Forms, FormsListInConstructionOrder) {
    auto a = std::make_unique<skin::Form>(nullptr, skin(), u"FormFocus");
    auto b = std::make_unique<skin::Form>(a.get(), skin(), u"FormInner");
    auto c = std::make_unique<skin::Form>(nullptr, skin(), u"FormOuter");
    EXPECT_EQ(skin::all_forms(), (std::vector<skin::Form*>{a.get(), b.get(), c.get()}));
    b.reset();
    EXPECT_EQ(skin::all_forms(), (std::vector<skin::Form*>{a.get(), c.get()}));
}

TEST_F(Forms, TheTitleComesFromTheLanguageElseTheApplication) {
    skin::Form form(nullptr, skin(), u"FormFocus");
    char16_t title[64] = {};
    ce::GetWindowText(form.window(), title, 64);
    EXPECT_EQ(std::u16string(title), u"FormTest");
    const auto lng = device_.host("Temp/test.lng");
    std::ofstream(lng, std::ios::binary) << "\xFF\xFE";
    {
        std::ofstream out(lng, std::ios::binary | std::ios::app);
        for (char ch : std::string("FormFocus_caption=Focus order\n")) out.put(ch).put('\0');
    }
    ASSERT_TRUE(skin().load_language(u"\\Temp\\test.lng"));  // reloads the form
    ce::GetWindowText(form.window(), title, 64);
    EXPECT_EQ(std::u16string(title), u"Focus order");
}

using FormDeath = Forms;

void register_twice(skin::Properties& skin) {
    skin::Form form(nullptr, skin, u"FormFocus");
    Probe a(form, u"A");
    Probe b(form, u"B");
    form.register_menu_main(a);
    form.register_menu_main(b);
}

void unregister_another(skin::Properties& skin) {
    skin::Form form(nullptr, skin, u"FormFocus");
    Probe a(form, u"A");
    Probe b(form, u"B");
    form.register_menu_main(a);
    form.unregister_menu_main(b);
}

TEST_F(FormDeath, AMainMenuRegisteredTwiceOrAnotherUnregisteredIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(register_twice(skin()), testing::ExitedWithCode(fatal_exit_status), "");
    EXPECT_EXIT(unregister_another(skin()), testing::ExitedWithCode(fatal_exit_status), "");
}

}  // namespace
