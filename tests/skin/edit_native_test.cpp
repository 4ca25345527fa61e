// Edit fields on a Smartphone: the native edit window over the field does
// the editing, and the field follows its text, focus, place and keys.
#include "platform/display/virtual_keys.h"
#include "platform/window/edit_control.h"
#include "skin/edit.h"
#include "tests/skin/label_fixture.h"

#include <gtest/gtest.h>

namespace {

using form_testing::Probe;
using label_testing::LabelSkinTest;
using skin::ControlEdit;
using skin::Point;

std::u16string text_of(ce::HWND hwnd) {
    char16_t buffer[256] = {};
    ce::GetWindowText(hwnd, buffer, 256);
    return buffer;
}

class NativeEditFields : public LabelSkinTest {
protected:
    NativeEditFields() : LabelSkinTest(form_testing::headless_profile("Smartphone")), form(controls(), u"FormEdits") {
        hooks_before = skin::SubclassedWindow::hook_count(form.window());
        field = std::make_unique<ControlEdit>(form, u"Field", skin::MODE_NORMAL);
        native = dynamic_cast<skin::ControlEditNativeImpl*>(field->impl());
    }

    label_testing::RecordingForm form;
    int hooks_before = 0;
    std::unique_ptr<ControlEdit> field;
    skin::ControlEditNativeImpl* native = nullptr;
};

TEST_F(NativeEditFields, TheNativeWindowLiesOverTheField) {
    ASSERT_NE(native, nullptr);
    EXPECT_FALSE(field->self_editing());
    EXPECT_EQ(field->timer_id(), 0) << "no caret of its own";
    const ce::HWND edit = native->window();
    ASSERT_TRUE(ce::IsWindow(edit));
    EXPECT_EQ(ce::GetParent(edit), form.window());
    char16_t class_name[16] = {};
    ce::GetClassName(edit, class_name, 16);
    EXPECT_EQ(std::u16string(class_name), u"edit");
    const ce::DWORD style = ce::DWORD(ce::GetWindowLong(edit, ce::GWL_STYLE));
    for (const ce::DWORD s : {ce::WS_CHILD, ce::WS_BORDER, ce::WS_TABSTOP, ce::ES_AUTOHSCROLL}) EXPECT_TRUE(style & s);

    const struct { Point position, size; } places[] = {{{10, 10}, {120, 24}}, {{30, 50}, {100, 30}}};
    for (const auto& p : places) {
        field->set_bounds(p.position, p.size);
        ce::RECT r{};
        ce::GetWindowRect(edit, &r);
        ce::POINT origin{0, 0};
        ce::ClientToScreen(form.window(), &origin);
        EXPECT_EQ(r.left - origin.x, p.position.x);
        EXPECT_EQ(r.top - origin.y, p.position.y);
        EXPECT_EQ(r.right - r.left, p.size.x);
        EXPECT_EQ(r.bottom - r.top, p.size.y);
    }
    field->set_visible(false);
    EXPECT_FALSE(ce::IsWindowVisible(edit));
    field->set_visible(true);
    EXPECT_TRUE(ce::IsWindowVisible(edit));
}

TEST_F(NativeEditFields, TextGoesBothWaysAndEachChangeIsRaisedOnce) {
    const ce::HWND edit = native->window();
    const struct {
        const char* what;
        std::function<void()> act;
        const char16_t* text;
        int raised;
    } steps[] = {
        {"set by the program", [&] { field->set_text(u"abc"); }, u"abc", 1},
        {"the same again", [&] { field->set_text(u"abc"); }, u"abc", 0},
        {"typed in the window", [&] { ce::SendMessage(edit, ce::WM_CHAR, 'x', 0); }, u"abcx", 1},
        {"erased in the window", [&] { ce::SendMessage(edit, ce::WM_CHAR, 8, 0); }, u"abc", 1},
        {"the window's text replaced", [&] { ce::SetWindowText(edit, u"new"); }, u"new", 1},
        {"set back by the program", [&] { field->set_text(u""); }, u"", 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        form.events.clear();
        s.act();
        EXPECT_EQ(field->get_text(), s.text);
        EXPECT_EQ(text_of(edit), s.text);
        EXPECT_EQ(form.events, std::vector<std::string>(size_t(s.raised), "text Field"));
    }
    // The field leaves typing and keys to the window.
    EXPECT_FALSE(field->on_text(u"y"));
    EXPECT_FALSE(field->on_keydown(skin::KEY_LEFT));
    EXPECT_EQ(field->get_text(), u"");
}

TEST_F(NativeEditFields, FocusAndKeysPassBetweenWindowAndForm) {
    Probe other(form, u"Twin");
    other.takes_keys = true;
    other.bound = skin::KEY_ENTER;
    form.set_active(true);
    field->set_text(u"abcd");
    // Focusing the field focuses the window, everything selected.
    field->take_focus();
    const ce::HWND edit = native->window();
    EXPECT_EQ(ce::GetFocus(), edit);
    ce::DWORD from = 0, to = 0;
    ce::SendMessage(edit, ce::EM_GETSEL, ce::WPARAM(&from), ce::LPARAM(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 4u);
    // Selections set by the program reach the window.
    field->set_selection(1, 3);
    ce::SendMessage(edit, ce::EM_GETSEL, ce::WPARAM(&from), ce::LPARAM(&to));
    EXPECT_EQ(from, 1u);
    EXPECT_EQ(to, 3u);
    // Keys typed in the window reach the form too: Enter reaches the
    // control bound to it.
    form_testing::events.clear();
    ce::SendMessage(edit, ce::WM_KEYDOWN, ce::VK_RETURN, 0);
    ce::SendMessage(edit, ce::WM_KEYUP, ce::VK_RETURN, 0);
    EXPECT_EQ(form_testing::events, (std::vector<std::string>{"keydown Enter Twin", "keyup Enter Twin"}));
    // The focus given to the window from outside makes the field the
    // form's focused control.
    form.set_focus(nullptr);
    ce::SetFocus(form.window());
    ce::SetFocus(edit);
    EXPECT_EQ(form.focused(), field.get());
    // Losing it hands the keyboard back to the form's window.
    form.set_focus(&other);
    EXPECT_EQ(ce::GetFocus(), form.window());
}

TEST_F(NativeEditFields, AReloadMakesANewWindowAndTheFieldTakesItsHooksAlong) {
    const ce::HWND first = native->window();
    field->set_text(u"kept");
    field->reload();
    auto* again = dynamic_cast<skin::ControlEditNativeImpl*>(field->impl());
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(ce::IsWindow(first));
    EXPECT_TRUE(ce::IsWindow(again->window()));
    EXPECT_EQ(text_of(again->window()), u"kept");
    const ce::HWND last = again->window();
    field.reset();
    EXPECT_FALSE(ce::IsWindow(last));
    EXPECT_EQ(skin::SubclassedWindow::hook_count(form.window()), hooks_before);
}

TEST_F(NativeEditFields, APasswordFieldMasksTheNativeWindow) {
    ControlEdit secret(form, u"Secret", skin::MODE_NORMAL);
    auto* impl = dynamic_cast<skin::ControlEditNativeImpl*>(secret.impl());
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(ce::SendMessage(impl->window(), ce::EM_GETPASSWORDCHAR, 0, 0), u'*');
    EXPECT_EQ(ce::SendMessage(native->window(), ce::EM_GETPASSWORDCHAR, 0, 0), 0);
    secret.set_password_char(0);
    EXPECT_EQ(ce::SendMessage(impl->window(), ce::EM_GETPASSWORDCHAR, 0, 0), 0);
}

}  // namespace
