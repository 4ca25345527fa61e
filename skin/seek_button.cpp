#include "skin/seek_button.h"

#include <algorithm>

namespace skin {

SeekButton::SeekButton(Container& container, const std::u16string& name, ControlMode mode)
    : ControlButton(container, name, mode), timer_(*this) {}

SeekButton::~SeekButton() {
    timer_.cancel();
}

// No state-changed event: the repeats are this button's report.
void SeekButton::on_pressed_changed(bool pressed) {
    if (pressed) {
        if (!is_enabled()) return;
        current_interval_ = initial_interval;
        timer_.start(current_interval_);
        return;
    }
    timer_.cancel();
    if (repeat_) {
        repeat_ = false;
        on_click_broadcast(*this, {0, {0, 0}});
    }
}

void SeekButton::on_timer_event(Timer&) {
    if (!is_enabled()) return;
    repeat_ = true;
    on_click_broadcast(*this, {0, {0, 0}});
    const double low = std::min(initial_interval, minimum_interval);
    const double high = std::max(initial_interval, minimum_interval);
    current_interval_ = std::clamp(current_interval_ * factor, low, high);
    timer_.start(current_interval_);
}

}  // namespace skin
