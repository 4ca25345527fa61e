#include "skin/look.h"

#include "skin/control.h"

namespace skin {

void Look::load(Control& control, const std::u16string& name, const Look* fallback) {
    const Look empty;
    const Look& base = fallback ? *fallback : empty;
    picture = control.get_picture(name, base.picture);
    font = control.get_font(name, base.font);
    color = control.get_color(name, base.color);
}

void Look::release() {
    picture.release();
    font.release();
}

void ButtonLooks::load(Control& control, const std::u16string& prefix) {
    normal.load(control, prefix + u"Normal");
    normal_focus.load(control, prefix + u"NormalFocus", &normal);
    pressed.load(control, prefix + u"Pressed", &normal);
    highlighted.load(control, prefix + u"Highlighted", &normal);
    highlighted_focus.load(control, prefix + u"HighlightedFocus", &normal_focus);
    disabled.load(control, prefix + u"Disabled", &normal);
}

void ButtonLooks::release() {
    for (Look* look : {&normal, &normal_focus, &pressed, &highlighted, &highlighted_focus, &disabled}) look->release();
}

const Look& ButtonLooks::of(ButtonState state) const {
    switch (state) {
    case STATE_NORMAL_FOCUS:
        return normal_focus;
    case STATE_PRESSED:
        return pressed;
    case STATE_HIGHLIGHTED:
        return highlighted;
    case STATE_HIGHLIGHTED_FOCUS:
        return highlighted_focus;
    case STATE_DISABLED:
        return disabled;
    default:
        return normal;
    }
}

}  // namespace skin
