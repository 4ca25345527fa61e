// A button that repeats its click while it is held: the first repeat half
// a second after the press, then at intervals halving down to 0.05 s.
// After a run of repeats the release adds one more click of its own, then
// the ordinary click of a release inside the button follows.
#pragma once

#include "foundation/active.h"
#include "skin/button.h"

namespace skin {

class SeekButton : public ControlButton, public TimerListener {
public:
    SeekButton(Container& container, const std::u16string& name, ControlMode mode);
    ~SeekButton() override;

    void on_pressed_changed(bool pressed) override;
    void on_timer_event(Timer& timer) override;

    double current_interval() const { return current_interval_; }
    bool repeating() const { return repeat_; }

    static constexpr double initial_interval = 0.5;
    static constexpr double minimum_interval = 0.05;
    static constexpr double factor = 0.5;

private:
    Timer timer_;
    bool repeat_ = false;
    double current_interval_ = initial_interval;
};

}  // namespace skin
