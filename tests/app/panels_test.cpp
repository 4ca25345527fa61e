// The main form's panels on their own: keys and taps become commands and
// position requests for the form above them; the volume keys step and stop
// at the ends; a held seek key repeats until it is let go or the focus goes.
#include "tests/app/form_main_fixture.h"

#include <functional>

namespace {

using namespace mainform_testing;

// The skin's main form without the main form's logic: notes what climbs.
class NotingForm : public skin::Form {
public:
    explicit NotingForm(skin::Properties& properties) : Form(nullptr, properties, u"FormMain") {}
    void on_menu_item_click_broadcast(const std::u16string& id) override { events.push_back(narrow(id)); }
    void on_position_request_broadcast(skin::Control& sender, double position) override {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", position);
        events.push_back("request " + narrow(sender.name()) + " " + text);
    }
    void on_state_changed_broadcast(skin::Control& sender) override {
        if (sender.name() == u"pbVolume") events.push_back("state pbVolume");
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    std::vector<std::string> events;
};

class Panels : public MainFormTest {
protected:
    void make() {
        noting = std::make_unique<NotingForm>(*properties_);
        play = std::make_unique<PlayPanel>(*noting, u"panelPlay");
        record = std::make_unique<RecordPanel>(*noting, u"panelRecord");
        noting->relayout();
        noting->take();
    }
    ~Panels() override {
        record.reset();
        play.reset();
        noting.reset();
    }
    std::unique_ptr<NotingForm> noting;
    std::unique_ptr<PlayPanel> play;
    std::unique_ptr<RecordPanel> record;
};

TEST_F(Panels, TheChildrenAreBuiltInsideTheirPanels) {
    make();
    EXPECT_EQ(&play->display().container(), play->embedded());
    EXPECT_EQ(&play->display().clock().container(), play->display().embedded());
    EXPECT_EQ(&record->boost().container(), record->embedded());
    EXPECT_TRUE(play->display().show_elapsed());
    for (skin::Control* c :
         {static_cast<skin::Control*>(&play->display().clock()), static_cast<skin::Control*>(&play->levels().left()),
          static_cast<skin::Control*>(&play->levels().volume()),
          static_cast<skin::Control*>(&play->levels().volume_check()),
          static_cast<skin::Control*>(&play->position().back()),
          static_cast<skin::Control*>(&play->position().position_bar())}) {
        SCOPED_TRACE(narrow(c->name()));
        EXPECT_FALSE(c->wants_focus());
    }
    EXPECT_FALSE(play->levels().volume_check().own_enabled());
    // Each kind shows its own indicator, also after a reload.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(play->levels().volume_check().own_visible());
        EXPECT_FALSE(play->levels().vas_check().own_visible());
        EXPECT_FALSE(record->levels().volume_check().own_visible());
        EXPECT_TRUE(record->levels().vas_check().own_visible());
        noting->reload();
    }
}

TEST_F(Panels, TheDisplayTurnsKeysAndTheClockIntoCommands) {
    make();
    DisplayPanel& display = play->display();
    const struct {
        const char* what;
        std::function<bool()> act;
        bool handled;
        std::vector<std::string> events;
    } rows[] = {
        {"Enter", [&] { return display.on_keydown(skin::KEY_ENTER); }, true, {"DisplayEnter"}},
        {"Left", [&] { return display.on_keydown(skin::KEY_LEFT); }, true, {"DisplayLeft"}},
        {"Right", [&] { return display.on_keydown(skin::KEY_RIGHT); }, true, {"DisplayRight"}},
        {"Up passes on", [&] { return display.on_keydown(skin::KEY_UP); }, false, {}},
        {"a tap on the clock",
         [&] {
             display.clock().click();
             return true;
         },
         true,
         {"DisplayEnter"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.act(), r.handled);
        EXPECT_EQ(noting->take(), r.events);
    }
}

TEST_F(Panels, TheClockMarksAZeroOnlyWhenCountingDown) {
    make();
    DisplayPanel& display = play->display();
    const struct {
        bool elapsed;
        double seconds;
        const char* text;
    } rows[] = {{true, 0, "00:00:00"},     {false, 0, "-00:00:00"},     {true, 3725, "01:02:05"},
                {false, 3725, "01:02:05"}, {false, -1000, "-00:16:40"}, {true, -1000, "-00:16:40"}};
    for (const auto& r : rows) {
        display.set_show_elapsed(r.elapsed);
        display.set_time_text(r.seconds);
        EXPECT_EQ(narrow(display.clock().text()), r.text) << r.seconds << (r.elapsed ? " elapsed" : " left");
    }
}

TEST_F(Panels, VolumeKeysStepAndStopAtTheEnds) {
    make();
    for (LevelsPanel* levels : {&play->levels(), &record->levels()}) {
        SCOPED_TRACE(levels->recording() ? "record" : "play");
        levels->volume().set_position(0.1);
        noting->take();
        const struct {
            skin::KeyCode key;
            int times;
            double position;
        } rows[] = {{skin::KEY_LEFT, 1, 0.05},
                    {skin::KEY_LEFT, 3, 0.0},
                    {skin::KEY_RIGHT, 1, 0.05},
                    {skin::KEY_RIGHT, 25, 1.0},
                    {skin::KEY_LEFT, 1, 0.95}};
        for (const auto& r : rows) {
            for (int i = 0; i < r.times; ++i) EXPECT_TRUE(levels->on_keydown(r.key));
            EXPECT_NEAR(levels->volume().position(), r.position, 1e-9);
        }
        EXPECT_FALSE(levels->on_keydown(skin::KEY_ENTER)) << "other keys pass on";
        // Each step that moved reaches the form as the bar's state.
        const auto events = noting->take();
        EXPECT_FALSE(events.empty());
        for (const auto& e : events) EXPECT_EQ(e, "state pbVolume");
        // A drag of the volume bar moves it; the level bars are not the user's.
        levels->on_position_request_broadcast(levels->volume(), 0.4);
        levels->on_position_request_broadcast(levels->left(), 0.9);
        EXPECT_DOUBLE_EQ(levels->volume().position(), 0.4);
        EXPECT_DOUBLE_EQ(levels->left().position(), 0.0);
        EXPECT_TRUE(std::find(noting->events.begin(), noting->events.end(), "request pbLeft 0.90") ==
                    noting->events.end());
    }
}

TEST_F(Panels, SeekKeysClickOnReleaseAndRepeatWhileHeld) {
    make();
    PositionPanel& position = play->position();
    position.position_bar().set_position(0.5);
    noting->take();
    // A short press seeks once, at the release.
    EXPECT_TRUE(position.on_keydown(skin::KEY_RIGHT));
    EXPECT_TRUE(noting->take().empty());
    EXPECT_TRUE(position.on_keyup(skin::KEY_RIGHT));
    EXPECT_EQ(noting->take(), std::vector<std::string>{"request pbPosition 0.55"});
    EXPECT_TRUE(position.on_keydown(skin::KEY_LEFT));
    EXPECT_TRUE(position.on_keyup(skin::KEY_LEFT));
    EXPECT_EQ(noting->take(), std::vector<std::string>{"request pbPosition 0.45"});
    EXPECT_FALSE(position.on_keydown(skin::KEY_UP));

    // Held, it repeats after half a second, then faster.
    ASSERT_TRUE(position.on_keydown(skin::KEY_RIGHT));
    wait(450);
    EXPECT_TRUE(noting->take().empty());
    wait(100);
    EXPECT_EQ(noting->take().size(), 1u);
    wait(300);
    EXPECT_EQ(noting->take().size(), 1u) << "the next a quarter second later";
    // The focus going releases the button; nothing repeats after that.
    position.on_focus_lost();
    EXPECT_FALSE(position.forward().is_pressed());
    noting->take();
    wait(1000);
    EXPECT_TRUE(noting->take().empty());
    // A seek button tapped near the start asks for a little before it.
    position.position_bar().set_position(0.02);
    position.back().click();
    EXPECT_EQ(noting->take(), std::vector<std::string>{"request pbPosition -0.03"});
}

}  // namespace
