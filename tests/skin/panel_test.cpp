// Panels built from form templates, and the factory of the skin's own
// control kinds, on the forms of the button tests' skin.
#include "skin/panel.h"
#include "skin/control_factory.h"
#include "skin/picture_control.h"
#include "tests/skin/buttons_fixture.h"
#include "tests/skin/drawing_support.h"

namespace {

using button_testing::ButtonTest;
using button_testing::events;
using button_testing::RecordingForm;
using skin::Point;
using Events = std::vector<std::string>;

class Panels : public ButtonTest {
protected:
    Panels() : form_(buttons(), u"FormAuto") { form_.set_active(true); }

    skin::Control* made(const std::u16string& name) const {
        for (const auto& c : form_.created_controls())
            if (c->name() == name) return c.get();
        return nullptr;
    }
    skin::ControlPanel& panel(const std::u16string& name) const {
        auto* p = dynamic_cast<skin::ControlPanel*>(made(name));
        if (!p) ADD_FAILURE() << "no panel " << form_testing::narrow(name);
        return *p;
    }
    static skin::Control* child(skin::ControlPanel& panel, const std::u16string& name) {
        for (skin::Control* c : panel.embedded()->children())
            if (c->name() == name) return c;
        return nullptr;
    }

    RecordingForm form_;
};

std::string kind_of(const skin::Control* control) {
    if (!control) return "none";
    if (dynamic_cast<const skin::ControlPicture*>(control)) return "picture";
    if (dynamic_cast<const skin::ControlButton*>(control)) return "button";
    if (dynamic_cast<const skin::ControlPanel*>(control)) return "panel";
    return "other";
}

TEST_F(Panels, TheFactoryKnowsItsKindsByTheirExactNames) {
    const struct {
        const char16_t* kind;
        const char* made;
    } cases[] = {
        {u"Auto.Button", "button"}, {u"Auto.Picture", "picture"}, {u"Auto.Panel", "panel"},
        {u"auto.button", "none"},   {u"Auto.Buttons", "none"},    {u"", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(form_testing::narrow(c.kind));
        const auto control = skin::create_control(c.kind, form_, u"Go", skin::MODE_NORMAL);
        EXPECT_EQ(kind_of(control.get()), c.made);
    }
}

TEST_F(Panels, TheFormMakesTheControlsOfKnownKindsAndNoneOther) {
    const struct {
        const char16_t* name;
        const char* made;
    } cases[] = {
        {u"Go", "button"}, {u"Logo", "picture"}, {u"Lower", "none"},
        {u"Own", "none"},  {u"PanelA", "panel"}, {u"PanelE", "panel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(form_testing::narrow(c.name));
        EXPECT_EQ(kind_of(made(c.name)), c.made);
        // What the factory makes never asks for the focus.
        if (skin::Control* control = made(c.name)) {
            EXPECT_FALSE(control->wants_focus());
        }
    }
}

TEST_F(Panels, ARegisteredMakerStandsInForABuiltInOneUntilRemoved) {
    skin::register_control_kind(u"Auto.Button",
                                [](skin::Container& c, const std::u16string& name, skin::ControlMode mode) {
                                    return std::make_unique<skin::ControlPanel>(c, name, mode);
                                });
    EXPECT_EQ(kind_of(skin::create_control(u"Auto.Button", form_, u"Go", skin::MODE_NORMAL).get()), "panel");
    skin::register_control_kind(u"Auto.Button", nullptr);
    EXPECT_EQ(kind_of(skin::create_control(u"Auto.Button", form_, u"Go", skin::MODE_NORMAL).get()), "button");
}

TEST_F(Panels, BackgroundsComeFromTheTemplateThenThePanel) {
    const struct {
        const char16_t* panel;
        int background, focus;  // the picture rectangle's side; 0: none
    } cases[] = {
        {u"PanelA", 8, 9},  // the template's only
        {u"PanelB", 4, 4},  // its own; the focus one falls back to it
        {u"PanelC", 8, 9},  // both: the template wins
        {u"PanelD", 0, 0}, {u"PanelE", 0, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(form_testing::narrow(c.panel));
        const skin::ControlPanel& p = panel(c.panel);
        EXPECT_EQ(p.background().picture() != nullptr, c.background != 0);
        EXPECT_EQ(p.background().outer_max(), (Point{c.background, c.background}));
        EXPECT_EQ(p.background_focus().picture() != nullptr, c.focus != 0);
        EXPECT_EQ(p.background_focus().outer_max(), (Point{c.focus, c.focus}));
    }
}

TEST_F(Panels, TheTemplatesControlsFollowThePanelsBounds) {
    skin::ControlPanel& a = panel(u"PanelA");  // at 10,100, 200 x 60, as its template
    const struct {
        const char* name;
        Point panel_size;
        Point inner_position, inner_size, stretch_position, stretch_size;
    } cases[] = {
        {"as designed", {200, 60}, {20, 110}, {50, 30}, {110, 110}, {90, 30}},
        {"wider: the stretching one grows", {240, 60}, {20, 110}, {50, 30}, {110, 110}, {130, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a.set_bounds({10, 100}, c.panel_size);
        skin::Control* inner = child(a, u"Inner");
        skin::Control* stretch = child(a, u"Stretch");
        ASSERT_TRUE(inner && stretch);
        EXPECT_EQ(inner->position(), c.inner_position);
        EXPECT_EQ(inner->size(), c.inner_size);
        EXPECT_EQ(stretch->position(), c.stretch_position);
        EXPECT_EQ(stretch->size(), c.stretch_size);
    }
    EXPECT_EQ(a.form_template(), u"TemplateFull");
    EXPECT_EQ(panel(u"PanelE").embedded()->children().size(), 0u);
}

TEST_F(Panels, InputReachesTheTemplatesControlsAndTheirEventsClimb) {
    skin::ControlPanel& a = panel(u"PanelA");
    const struct {
        const char* name;
        bool focus_panel;
        std::function<void(RecordingForm&)> act;
        Events expected;
    } cases[] = {
        {"a tap on a template button",
         false,
         [](RecordingForm& f) {
             f.on_pointer_down({25, 115}, false);
             f.on_pointer_up({26, 116}, false);
         },
         {"state Inner", "state Inner", "click Inner 26,116"}},
        {"a bound key inside the focused panel",
         true,
         [](RecordingForm& f) {
             f.on_keydown(skin::KEY_SOFT_RIGHT);
             f.on_keyup(skin::KEY_SOFT_RIGHT);
         },
         {"state Stretch", "state Stretch", "click Stretch 155,125"}},
        {"the same key while the panel is not focused",
         false,
         [](RecordingForm& f) {
             f.on_keydown(skin::KEY_SOFT_RIGHT);
             f.on_keyup(skin::KEY_SOFT_RIGHT);
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form_.set_focus(c.focus_panel ? &a : nullptr);
        events.clear();
        c.act(form_);
        EXPECT_EQ(events, c.expected);
    }
}

TEST_F(Panels, APanelIsHitThroughItsChildrenOrItsOpaqueBackground) {
    const struct {
        const char* name;
        const char16_t* panel;
        Point point;
        bool hit;
    } cases[] = {
        {"no background: on a child", u"PanelD", {25, 230}, true},
        {"no background: beside the children", u"PanelD", {80, 250}, false},
        {"an opaque background", u"PanelB", {80, 200}, true},
        {"outside", u"PanelB", {111, 200}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(panel(c.panel).hit_test(c.point), c.hit);
    }
}

TEST_F(Panels, APanelPaintsItsBackgroundThenItsChildren) {
    skin_testing::Offscreen screen(240, 260, 0xFFFFFF);
    panel(u"PanelB").paint(screen.canvas(), {0, 0}, {240, 260});
    panel(u"PanelD").paint(screen.canvas(), {0, 0}, {240, 260});
    EXPECT_EQ(screen.pixel(100, 200), ce::RGB(0, 128, 255));
    EXPECT_EQ(screen.pixel(100, 250), 0xFFFFFFu);
}

TEST_F(Panels, FocusVisibilityAndEnabledStateReachTheEmbeddedControls) {
    skin::ControlPanel& a = panel(u"PanelA");
    skin::Control* inner = child(a, u"Inner");
    ASSERT_NE(inner, nullptr);
    // A child taking the focus brings its panel the focus of the form.
    inner->take_focus();
    EXPECT_EQ(form_.focused(), &a);
    EXPECT_TRUE(a.embedded()->is_active());
    EXPECT_TRUE(inner->has_focus());
    form_.set_focus(nullptr);
    EXPECT_FALSE(a.embedded()->is_active());
    EXPECT_FALSE(inner->has_focus());
    a.set_enabled(false);
    EXPECT_FALSE(inner->is_enabled());
    a.set_enabled(true);
    a.set_visible(false);
    EXPECT_FALSE(inner->is_visible());
    a.set_visible(true);
    EXPECT_TRUE(inner->is_visible());
}

TEST_F(Panels, AReloadMakesTheTemplatesControlsAnew) {
    const struct {
        const char* name;
        bool whole_form;  // else the panel alone
    } cases[] = {{"the panel's reload", false}, {"the form's, which makes the panel anew", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.whole_form)
            form_.reload();
        else
            panel(u"PanelA").reload();
        skin::ControlPanel& a = panel(u"PanelA");
        ASSERT_EQ(a.embedded()->children().size(), 2u);
        skin::Control* inner = child(a, u"Inner");
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->position(), (Point{20, 110}));
        EXPECT_EQ(a.background().outer_max(), (Point{8, 8}));
        EXPECT_EQ(a.preferred_size(), (Point{200, 60}));
        events.clear();
        form_.on_pointer_down({25, 115}, false);
        form_.on_pointer_up({25, 115}, false);
        EXPECT_EQ(events, (Events{"state Inner", "state Inner", "click Inner 25,115"}));
    }
}

}  // namespace
