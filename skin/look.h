// What a control shows in one state: a picture, a font and a colour, read
// together under one property name. Buttons keep six of them, one per
// state, with fallbacks between them so that a skin names only the states
// that differ.
#pragma once

#include "skin/font.h"
#include "skin/geometry.h"
#include "skin/picture_cache.h"

#include <string>

namespace skin {

class Control;

struct Look {
    PictureRef picture;
    FontRef font;
    Color color{0, 0, 0, 255};

    // Reads the three under name; what the skin lacks comes from the
    // fallback look, or is empty (black, opaque) without one.
    void load(Control& control, const std::u16string& name, const Look* fallback = nullptr);
    void release();
};

// The six states a button is painted in.
enum ButtonState : int {
    STATE_NORMAL = 0,
    STATE_NORMAL_FOCUS = 1,
    STATE_PRESSED = 2,
    STATE_HIGHLIGHTED = 3,
    STATE_HIGHLIGHTED_FOCUS = 4,
    STATE_DISABLED = 5,
};

struct ButtonLooks {
    Look normal;
    Look normal_focus;
    Look pressed;
    Look highlighted;
    Look highlighted_focus;
    Look disabled;

    // Reads prefix + "Normal", "NormalFocus", ... in this order; a missing
    // state falls back to Normal (HighlightedFocus to NormalFocus).
    void load(Control& control, const std::u16string& prefix);
    void release();
    const Look& of(ButtonState state) const;
};

}  // namespace skin
