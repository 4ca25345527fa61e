// Screen power: the display goes off when the main form has been in front
// for the idle interval without a key press or tap, and on again at the
// next key press or tap on it. On a Smartphone nothing is switched.
#pragma once

#include "foundation/time_stamp.h"
#include "skin/subclassed_window.h"

#include <cstdint>
#include <memory>

namespace skin {
class Form;
}

// The Smartphone's manager, and the base of the Pocket PC's: setting the
// power does nothing and the display is always on.
class PowerManager {
public:
    explicit PowerManager(skin::Form& form);
    virtual ~PowerManager();
    PowerManager(const PowerManager&) = delete;
    PowerManager& operator=(const PowerManager&) = delete;

    virtual void set_power(bool on);
    virtual bool is_power_on();

    // Seconds without input before the display goes off; 0 never.
    void set_interval(double seconds);
    void restart_idle();
    double interval() const { return interval_; }

protected:
    skin::Form& form_;
    int32_t timer_id_ = 0;
    double interval_ = 0;
    Stopwatch idle_;
};

class PowerManagerImpl : public PowerManager, private skin::SubclassedWindow {
public:
    // Hooks the form's window and checks every second.
    explicit PowerManagerImpl(skin::Form& form);
    ~PowerManagerImpl() override;

    void set_power(bool on) override;
    bool is_power_on() override;

private:
    ce::LRESULT window_proc(ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam, bool& pass_on) override;
};

// A PowerManager on a Smartphone, else a PowerManagerImpl.
std::unique_ptr<PowerManager> create_power_manager(skin::Form& form);

// Switches the display on when its driver can (nothing on a Smartphone):
// for the document when it returns to idle, before a message box and when
// the program ends, so that nobody is left with a dark screen.
void switch_display_on();

// The display driver's power escapes: whether it has them, and its state
// (on when it has none).
bool display_power_supported();
bool display_power_on();
// False when the driver has no power escapes.
bool set_display_power(bool on);
