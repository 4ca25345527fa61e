// The small forms of the recorder on a fresh headless device: a test skin
// from tests/app/data/dialogs compiled into the device's "\Temp", and a way
// to feed a modal run the taps and messages a person would give it.
#pragma once

#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "skin/button.h"
#include "skin/label.h"
#include "tests/skin/form_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace dialogs_testing {

using form_testing::narrow;

inline std::string dialogs_data(const std::string& name) {
    return std::string(VOXTREL_SOURCE_DIR) + "/tests/app/data/dialogs/" + name;
}

// One thing a person does to a form's window, posted before its modal run.
struct Input {
    enum Kind { TAP, KEY, CLOSE, OK } kind;
    int x = 0, y = 0;  // client point of a tap; x is the virtual key of a KEY
};
inline Input tap(int x, int y) {
    return {Input::TAP, x, y};
}
inline Input key(unsigned vk) {
    return {Input::KEY, int(vk), 0};
}
inline Input close_window() {
    return {Input::CLOSE};
}
inline Input title_ok() {
    return {Input::OK};
}

template <class Deliver>
void deliver_inputs(const std::vector<Input>& inputs, Deliver deliver) {
    for (const Input& in : inputs) {
        switch (in.kind) {
        case Input::TAP:
            deliver(ce::WM_LBUTTONDOWN, 1, ce::MAKELPARAM(in.x, in.y));
            deliver(ce::WM_LBUTTONUP, 0, ce::MAKELPARAM(in.x, in.y));
            break;
        case Input::KEY:
            deliver(ce::WM_KEYDOWN, ce::WPARAM(in.x), 1);
            deliver(ce::WM_KEYUP, ce::WPARAM(in.x), 1);
            break;
        case Input::CLOSE:
            deliver(ce::WM_CLOSE, 0, 0);
            break;
        case Input::OK:
            deliver(ce::WM_COMMAND, ce::IDOK, 0);
            break;
        }
    }
}

// For a modal run that follows: the loop handles them in order.
inline void post_inputs(ce::HWND window, const std::vector<Input>& inputs) {
    deliver_inputs(inputs, [&](ce::UINT m, ce::WPARAM w, ce::LPARAM l) { ce::PostMessage(window, m, w, l); });
}

// Handled at once, without a modal run, by the loop's own translation
// (keys of a Pocket PC reach the form through it).
inline void send_inputs(ce::HWND window, const std::vector<Input>& inputs) {
    post_inputs(window, inputs);
    ce::MSG m;
    while (ce::PeekMessage(&m, nullptr, 0, 0, ce::PM_REMOVE)) skin::pretranslate_message(m);
}

// A child of a container by name, of the wanted class; null when missing.
template <class T>
T* child_named(skin::Container& container, const std::u16string& name) {
    for (skin::Control* c : container.children())
        if (c->name() == name)
            if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

class DialogsTest : public form_testing::FormTest {
protected:
    explicit DialogsTest(const ce::DeviceProfile& profile = form_testing::headless_profile()) : FormTest(profile) {}

    // Compiles data/dialogs/SOURCE into "\Temp\NAME.skin" and opens it.
    skin::Properties& open_skin(const std::string& source, const std::string& name) {
        form_testing::compile_into(device_, dialogs_data(source), name);
        const std::string path = "\\Temp\\" + name + ".skin";
        skins_.push_back(std::make_unique<skin::Properties>(std::u16string(path.begin(), path.end()),
                                                            skin::get_screen_size(), skin::Point{0, 0}));
        return *skins_.back();
    }
    ~DialogsTest() override {
        pump();
        skins_.clear();
    }

    std::vector<std::unique_ptr<skin::Properties>> skins_;
};

}  // namespace dialogs_testing
