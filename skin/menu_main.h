// The invisible control that gives a form its menu bar: while the form has
// one, its menu manager rebuilds the bar whenever the soft keys change.
#pragma once

#include "skin/control.h"

namespace skin {

class ControlMenuMain : public Control {
public:
    ControlMenuMain(Container& container, const std::u16string& name, ControlMode mode);
    ~ControlMenuMain() override;

    void paint(Canvas&, Point, Point) override {}
    bool hit_test(Point) override { return false; }
    bool wants_focus() override { return false; }
};

}  // namespace skin
