// The arithmetic of the scroll bars and the scroll view, apart from the
// controls: values kept within their range, the places of a bar's five parts,
// the position a dragged thumb stands for, the repeat of a held part, and which
// bars a content needs.
#pragma once

#include "skin/geometry.h"

#include <cstdint>

namespace skin {

// A rectangle as the controls are placed: top left and size.
struct Box {
    Point position;
    Point size;
    bool operator==(const Box&) const = default;
};

// The values of a bar. After every clamp: min <= max, 0 <= page <= max - min,
// min <= position <= max - page.
struct ScrollValues {
    int32_t min = 0;
    int32_t max = 0;
    int32_t page = 1;
    int32_t position = 0;

    // Brings max and page within the range and returns value limited to the
    // positions the bar can take; stores nothing else.
    int32_t clamp(int32_t value);
};

// The five parts of a bar, in the order the bar makes them.
struct ScrollBarParts {
    Box min_button;
    Box max_button;
    Box space_before;
    Box space_after;
    Box track;
};

// What the layout of a bar needs besides its rectangle. The end buttons'
// lengths are read along the bar's axis; thumb_border is the thumb's least
// size (the border of its picture).
struct ScrollBarShape {
    bool vertical = false;
    Point min_button_size;
    Point max_button_size;
    Point thumb_border;
};

ScrollBarParts layout_scroll_bar(const ScrollBarShape& shape, Box bar, const ScrollValues& values);

// The position a thumb whose top left would be at thumb_origin stands for,
// limited to the bar's range (not yet to its page).
int32_t dragged_position(const ScrollBarShape& shape, Box bar, const ScrollValues& values, Point thumb_origin);

// A held bar part acts at the press and, on the form timer's ticks, again
// from the sixth tick on.
class ScrollRepeat {
public:
    void press() { countdown_ = 5; }
    // True when the held part acts on this tick.
    bool tick() { return --countdown_ < 0; }

private:
    int32_t countdown_ = 0;
};

// The insets and bar thicknesses of a scroll view.
struct ScrollViewFrame {
    Point border_min;
    Point border_max;
    Point scroll_border_min;
    Point scroll_border_max;
    int32_t scroll_width = 0;
    int32_t scroll_height = 0;
};

struct ScrollViewLayout {
    Box content;
    bool vertical = false;
    bool horizontal = false;
    bool operator==(const ScrollViewLayout&) const = default;
};

// The content area of a view and the bars a content of the needed size
// makes necessary; a content that fits exactly needs no bar.
ScrollViewLayout layout_scroll_content(const ScrollViewFrame& frame, Box view, Point needed);

struct ScrollBarPlaces {
    Box vertical;
    Box horizontal;
    bool operator==(const ScrollBarPlaces&) const = default;
};

// The bars beside (right of and below) the content area.
ScrollBarPlaces place_scroll_bars(const ScrollViewFrame& frame, Box content);

}  // namespace skin
