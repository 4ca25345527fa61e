// A panel with a vertical and a horizontal scroll bar that lays a content
// control out inside its borders and shows each bar only while the content
// does not fit.
#pragma once

#include "skin/panel.h"
#include "skin/scroll_bar.h"
#include "skin/scroll_geometry.h"

#include <memory>

namespace skin {

class ControlScrollView : public ControlPanel {
public:
    ControlScrollView(Container& container, const std::u16string& name, ControlMode mode);
    ~ControlScrollView() override;

    void reload() override;

    // Gives content the content area for a content of the needed size, and
    // shows the bars it needs.
    void layout_content(Control& content, Point needed);
    // Places the bars beside the content area.
    void place_bars();

    ControlScrollBar& vertical_bar() { return *vertical_; }
    ControlScrollBar& horizontal_bar() { return *horizontal_; }
    Box content_box() const { return content_; }
    const ScrollViewFrame& frame() const { return frame_; }

private:
    void load_properties();

    Box content_;
    ScrollViewFrame frame_;
    std::unique_ptr<ControlScrollBar> vertical_;
    std::unique_ptr<ControlScrollBar> horizontal_;
};

}  // namespace skin
