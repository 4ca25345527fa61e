// Spin selectors: the index wraps or stops at the ends, the arrows are
// enabled where they lead somewhere, keys press the buttons, and a held
// arrow repeats without change events until the clicks that end the run.
#include "skin/spin.h"
#include "platform/system/clock.h"
#include "tests/skin/label_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using label_testing::LabelSkinTest;
using label_testing::narrow;
using skin::ControlSpin;

// The events of a recording form without the buttons' pressed-state
// reports.
std::vector<std::string> reported(label_testing::RecordingForm& form) {
    std::vector<std::string> out;
    for (const auto& e : form.events)
        if (e.rfind("state ", 0) != 0) out.push_back(e);
    form.events.clear();
    return out;
}

class Spins : public LabelSkinTest {
protected:
    void make() {
        form = std::make_unique<label_testing::RecordingForm>(controls(), u"FormSpins");
        spin = std::make_unique<ControlSpin>(*form, u"Spin", skin::MODE_NORMAL);
    }
    ~Spins() override {
        spin.reset();
        form.reset();
    }
    void fill(int n, bool cyclic, int index) {
        spin->items().clear();
        for (int i = 0; i < n; ++i) spin->items().push_back(u"item " + std::u16string(1, char16_t(u'0' + i)));
        spin->set_cyclic(cyclic);
        spin->set_index(index);
        spin->update();
        form->events.clear();
    }

    std::unique_ptr<label_testing::RecordingForm> form;
    std::unique_ptr<ControlSpin> spin;
};

TEST_F(Spins, TheSpinIsMadeWithItsThreeButtons) {
    make();
    EXPECT_EQ(spin->index(), 0);
    EXPECT_TRUE(spin->cyclic());
    EXPECT_TRUE(spin->items().empty());
    EXPECT_EQ(spin->form_template(), u"TemplateSpin");
    for (skin::ControlButtonBase* b : {static_cast<skin::ControlButtonBase*>(&spin->left_button()),
                                       static_cast<skin::ControlButtonBase*>(&spin->right_button()),
                                       static_cast<skin::ControlButtonBase*>(&spin->item_button())}) {
        SCOPED_TRACE(narrow(b->name()));
        EXPECT_EQ(&b->container(), spin->embedded());
        EXPECT_FALSE(b->wants_focus());
    }
    // Placed by the template inside the spin's rectangle.
    EXPECT_EQ(spin->right_button().position(), (skin::Point{10 + 96, 10}));
    EXPECT_EQ(spin->item_button().size(), (skin::Point{72, 24}));
}

TEST_F(Spins, IndicesWrapOrStopAtTheEnds) {
    make();
    enum Act { LEFT, RIGHT, SET };
    const struct {
        const char* what;
        int items;
        bool cyclic;
        int index;
        Act act;
        int value;  // for SET
        int to_index;
        bool left_enabled, right_enabled;
        bool changed;
    } cases[] = {
        {"cyclic: left from the first", 4, true, 0, LEFT, 0, 3, true, true, true},
        {"cyclic: right from the last", 4, true, 3, RIGHT, 0, 0, true, true, true},
        {"cyclic: right in the middle", 4, true, 1, RIGHT, 0, 2, true, true, true},
        {"a negative index counts back from the end", 4, true, 0, SET, -5, 3, true, true, true},
        {"a whole number of rounds back", 4, true, 1, SET, -4, 0, true, true, true},
        {"past the end wraps", 4, true, 0, SET, 6, 2, true, true, true},
        {"the same index raises nothing", 4, true, 2, SET, 2, 2, true, true, false},
        {"not cyclic: left is off at the first", 4, false, 0, LEFT, 0, 0, false, true, false},
        {"not cyclic: right is off at the last", 4, false, 3, RIGHT, 0, 3, true, false, false},
        {"not cyclic: right from the first", 4, false, 0, RIGHT, 0, 1, true, true, true},
        {"not cyclic: far past the end stops there", 4, false, 0, SET, 9, 3, true, false, true},
        {"not cyclic: below the start", 4, false, 2, SET, -3, 0, false, true, true},
        {"one item, cyclic", 1, true, 0, RIGHT, 0, 0, true, true, true},
        {"one item, not cyclic", 1, false, 0, SET, 5, 0, false, false, true},
        {"no items: nothing to choose", 0, true, 0, SET, 3, 0, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fill(c.items, c.cyclic, c.index);
        if (c.act == LEFT)
            spin->left_button().click();
        else if (c.act == RIGHT)
            spin->right_button().click();
        else
            spin->set_index(c.value);
        EXPECT_EQ(spin->index(), c.to_index);
        const std::u16string shown =
            c.items ? u"item " + std::u16string(1, char16_t(u'0' + c.to_index)) : std::u16string();
        EXPECT_EQ(spin->item_button().text(), shown);
        EXPECT_EQ(spin->left_button().own_enabled(), c.left_enabled);
        EXPECT_EQ(spin->right_button().own_enabled(), c.right_enabled);
        EXPECT_EQ(reported(*form), c.changed ? std::vector<std::string>{"change Spin"} : std::vector<std::string>{});
    }
}

TEST_F(Spins, KeysPressTheButtonsAndTheItemClickIsTheSpins) {
    make();
    fill(3, true, 0);
    const struct {
        const char* what;
        std::function<bool()> act;
        bool handled;
        int index;
        std::vector<std::string> events;
    } steps[] = {
        {"Right down presses the right arrow", [&] { return spin->on_keydown(skin::KEY_RIGHT); }, true, 0, {}},
        {"Right up clicks it", [&] { return spin->on_keyup(skin::KEY_RIGHT); }, true, 1, {"change Spin"}},
        {"Left down and up",
         [&] { return spin->on_keydown(skin::KEY_LEFT) && spin->on_keyup(skin::KEY_LEFT); },
         true,
         0,
         {"change Spin"}},
        {"Enter clicks the item, as the spin",
         [&] { return spin->on_keydown(skin::KEY_ENTER) && spin->on_keyup(skin::KEY_ENTER); },
         true,
         0,
         {"click Spin " + std::to_string(10 + 24 + 36) + ",22"}},
        {"other keys are not the spin's",
         [&] { return spin->on_keydown(skin::KEY_UP) || spin->on_keyup(skin::KEY_UP); },
         false,
         0,
         {}},
        {"a held Enter is let go when the focus goes",
         [&] {
             spin->on_keydown(skin::KEY_ENTER);
             spin->on_focus_lost();
             return true;
         },
         true,
         0,
         {"click Spin " + std::to_string(10 + 24 + 36) + ",22"}},
        {"a disabled spin takes no keys",
         [&] {
             spin->set_enabled(false);
             const bool taken = spin->on_keydown(skin::KEY_RIGHT);
             spin->on_keyup(skin::KEY_RIGHT);
             spin->set_enabled(true);
             return taken;
         },
         false,
         0,
         {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.act(), s.handled);
        EXPECT_EQ(spin->index(), s.index);
        EXPECT_EQ(reported(*form), s.events);
    }
    // A click of the item button by the pointer passes on with its point.
    spin->item_button().on_pointer_down({40, 15}, false);
    spin->item_button().on_pointer_up({40, 15}, false);
    EXPECT_EQ(reported(*form), std::vector<std::string>{"click Spin 40,15"});
}

TEST_F(Spins, AHeldArrowRepeatsAndTheRunEndsWithTwoChanges) {
    ce::StepClock clock(5000);
    ce::set_clock(&clock);
    make();
    fill(10, true, 0);
    const auto wait = [&](std::uint32_t ms) {
        clock.advance(ms);
        pump();
    };
    ASSERT_TRUE(spin->on_keydown(skin::KEY_RIGHT));
    const struct {
        std::uint32_t ms;
        int index;
    } steps[] = {
        {499, 0},  // the first repeat comes half a second after the press
        {1, 1},    // no change event while repeating
        {250, 2},  // then at halving intervals
        {125, 3},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.ms);
        wait(s.ms);
        EXPECT_EQ(spin->index(), s.index);
        EXPECT_EQ(reported(*form), std::vector<std::string>{});
    }
    // Letting go clicks twice: the end of the run and the release itself.
    ASSERT_TRUE(spin->on_keyup(skin::KEY_RIGHT));
    EXPECT_EQ(spin->index(), 5);
    EXPECT_EQ(reported(*form), (std::vector<std::string>{"change Spin", "change Spin"}));
    wait(1000);
    EXPECT_EQ(spin->index(), 5);
    spin.reset();
    form.reset();
    ce::set_clock(nullptr);
}

}  // namespace
