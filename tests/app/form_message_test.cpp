// The message forms: which control's name a modal run returns for each way
// a person ends it, and what the form shows.
#include "app/form_message.h"
#include "skin/soft_key_client.h"
#include "tests/app/form_dialogs_fixture.h"

namespace {

using namespace dialogs_testing;

class FormMessageTest : public DialogsTest {
protected:
    FormMessageTest() : dialogs_(open_skin("messages.skinsrc", "dialogs")) {}
    skin::Properties& dialogs_;
};

// Points inside the test skin's controls, in the form's client space.
const Input caption_tap = tap(100, 12);
const Input text_tap = tap(100, 50);
const Input yes_tap = tap(50, 100);
const Input no_tap = tap(150, 100);

TEST_F(FormMessageTest, TheRunReturnsTheNameOfTheControlThatClosedIt) {
    const struct {
        const char* name;
        const char16_t* form;
        std::vector<Input> inputs;
        std::u16string expected;
    } cases[] = {
        {"yes", u"MessageYesNo", {yes_tap}, u"btnYes"},
        {"the other answer", u"MessageYesNo", {no_tap}, u"btnNo"},
        // A tap on the caption or on the text answers nothing: the form stays
        // open for the answer that follows.
        {"caption, then yes", u"MessageYesNo", {caption_tap, text_tap, yes_tap}, u"btnYes"},
        {"caption, then closed", u"MessageYesNo", {caption_tap, close_window()}, u""},
        // Back, the title bar's close and the like end the form without a
        // click: no answer, which every caller reads as no.
        {"closed without a click", u"MessageYesNo", {close_window()}, u""},
        {"the title bar's OK presses the OK button", u"MessageOk", {title_ok()}, u"btnOk"},
        {"the title bar's OK answers yes", u"MessageYesNo", {title_ok()}, u"btnYes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormMessage form(nullptr, dialogs_, u"Delete file", u"Delete \"a.wav\"?", c.form);
        EXPECT_EQ(form.result(), u"");
        post_inputs(form.window(), c.inputs);
        // Ends a run that the inputs failed to end; it comes too late to
        // change a result the inputs gave.
        post_inputs(form.window(), {close_window()});
        EXPECT_EQ(narrow(show_message(form)), narrow(c.expected));
        pump();
    }
}

TEST_F(FormMessageTest, ShowsCaptionAndTextAndKeepsTheFocusOffTheCaption) {
    for (const char16_t* name : {u"MessageOk", u"MessageYesNo"}) {
        SCOPED_TRACE(narrow(name));
        skin::Form parent(nullptr, skin(), u"FormOuter");
        FormMessage form(&parent, dialogs_, u"Move files", u"Move 3 files to \"Card\"?", name);
        auto* caption = child_named<skin::ControlButtonBase>(form, u"btnCaption");
        auto* text = child_named<skin::ControlLabel>(form, u"frmText");
        ASSERT_TRUE(caption && text);
        EXPECT_EQ(narrow(caption->text()), "Move files");
        EXPECT_EQ(narrow(text->text()), "Move 3 files to \"Card\"?");
        EXPECT_FALSE(caption->wants_focus());
        // Moving the focus through the form never lands on the caption.
        for (int i = 0; i < 4; ++i) {
            form.focus_next(true);
            EXPECT_NE(form.focused(), caption);
        }
    }
}

// A Smartphone has no stylus: the answers are its soft keys.
class FormMessageSmartphone : public DialogsTest {
protected:
    FormMessageSmartphone()
        : DialogsTest(form_testing::headless_profile("Smartphone")),
          dialogs_(open_skin("messages.skinsrc", "dialogs")) {}
    skin::Properties& dialogs_;
};

TEST_F(FormMessageSmartphone, TheSoftKeysAnswer) {
    const struct {
        const char* name;
        const char16_t* kind;
        std::u16string expected;
    } cases[] = {
        {"left key", skin::kind_smartphone_ok, u"btnYes"},
        {"right key", skin::kind_smartphone_menu, u"btnNo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormMessage form(nullptr, dialogs_, u"Delete file", u"Delete \"a.wav\"?", u"MessageYesNo");
        skin::SoftKeyClient* key = nullptr;
        for (skin::SoftKeyClient* client : form.soft_keys().clients())
            if (client->kind() == c.kind) key = client;
        ASSERT_NE(key, nullptr);
        // What the menu bar does with the chosen key.
        const skin::MenuItem item = key->menu_item();
        ASSERT_NE(item.owner, nullptr);
        item.owner->on_menu_item_click_broadcast(item.id);
        EXPECT_EQ(narrow(form.result()), narrow(c.expected));
        EXPECT_FALSE(ce::IsWindowVisible(form.window()));
    }
}

}  // namespace
