// The screen as the skin sees it: size and vertical dpi, from which the
// skin's scale, the form variants and the work area follow; and the one
// screen device context that measuring and picture code share.
#pragma once

#include "platform/gdi/gdi.h"
#include "skin/geometry.h"

namespace skin {

class ScreenMetrics {
public:
    // Reads HORZRES, VERTRES and LOGPIXELSY of the screen's device context.
    ScreenMetrics();

    int width() const { return width_; }
    int height() const { return height_; }
    int dpi() const { return dpi_; }

private:
    int width_ = 0;
    int height_ = 0;
    int dpi_ = 0;
};

// The screen device context (GetDC without window), obtained on first use
// and kept until release_screen_dc.
ce::HDC get_screen_dc();
// Releases the screen device context when one is held.
void release_screen_dc();

// Width and height of the screen, and its dpi when asked.
Point get_screen_size(int* dpi = nullptr);

struct WorkArea {
    Point origin;
    Point size;
};

// The area forms may use, below the title bar and above the menu bar, whose
// height follows the screen width on a Smartphone and the dpi elsewhere.
// The input panel is not looked at: callers that must consider it shrink
// the area themselves.
WorkArea get_work_area();

}  // namespace skin
