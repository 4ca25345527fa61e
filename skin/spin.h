// A selector over a list of texts: a panel from a form template with a
// left and a right auto-repeat button and, between them, a button that
// shows the current text. The owner fills the items and calls update (or
// set_index); a cyclic spin wraps around at the ends, a non-cyclic one
// stops there. While an arrow repeats, the index moves without a change
// event; the clicks that end the run each move it once more and raise it.
#pragma once

#include "skin/button.h"
#include "skin/panel.h"
#include "skin/seek_button.h"

#include <memory>
#include <string>
#include <vector>

namespace skin {

class ControlSpin : public ControlPanel {
public:
    ControlSpin(Container& container, const std::u16string& name, ControlMode mode);
    ~ControlSpin() override;

    // The clicks of the spin's own buttons arrive here.
    void on_click_broadcast(Control& source, const ClickRecord& click) override;
    void on_focus_lost() override;
    bool on_keydown(KeyCode key) override;
    bool on_keyup(KeyCode key) override;

    int32_t index() const { return index_; }
    // A different index is shown and raised as a change.
    void set_index(int32_t index);
    // Brings the index into the items, shows its text and enables the
    // arrows that lead somewhere.
    void update();

    std::vector<std::u16string>& items() { return items_; }
    bool cyclic() const { return cyclic_; }
    void set_cyclic(bool flag) { cyclic_ = flag; }

    SeekButton& left_button() { return *left_; }
    SeekButton& right_button() { return *right_; }
    ControlButton& item_button() { return *item_; }

private:
    void step(int32_t by, SeekButton& from);

    std::vector<std::u16string> items_;
    std::unique_ptr<SeekButton> left_;
    std::unique_ptr<SeekButton> right_;
    std::unique_ptr<ControlButton> item_;
    int32_t index_ = 0;
    bool cyclic_ = true;
};

}  // namespace skin
