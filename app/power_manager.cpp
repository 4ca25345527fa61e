#include "app/power_manager.h"

#include "foundation/log.h"
#include "foundation/platform_detection.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window.h"
#include "skin/form.h"

#include <cstring>

namespace {

// The screen's device context for one escape.
class ScreenDc {
public:
    ScreenDc() : dc_(ce::GetDC(nullptr)) {}
    ~ScreenDc() {
        if (dc_) ce::ReleaseDC(nullptr, dc_);
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    ce::HDC get() const { return dc_; }

private:
    ce::HDC dc_;
};

bool supported(ce::HDC dc) {
    const ce::DWORD escape = ce::SETPOWERMANAGEMENT;
    return dc && ce::ExtEscape(dc, ce::QUERYESCSUPPORT, sizeof escape, reinterpret_cast<const char*>(&escape), 0,
                               nullptr) > 0;
}

}  // namespace

bool display_power_supported() {
    ScreenDc dc;
    return supported(dc.get());
}

bool display_power_on() {
    ScreenDc dc;
    if (!supported(dc.get())) return true;
    ce::VIDEO_POWER_MANAGEMENT vpm;
    vpm.PowerState = ce::VideoPowerOn;
    if (ce::ExtEscape(dc.get(), ce::GETPOWERMANAGEMENT, 0, nullptr, sizeof vpm, reinterpret_cast<char*>(&vpm)) <= 0)
        return true;
    return vpm.PowerState == ce::VideoPowerOn;
}

bool set_display_power(bool on) {
    ScreenDc dc;
    if (!supported(dc.get())) return false;
    ce::VIDEO_POWER_MANAGEMENT vpm;
    vpm.Length = sizeof vpm;
    vpm.DPMSVersion = 1;
    vpm.PowerState = on ? ce::VideoPowerOn : ce::VideoPowerOff;
    ce::ExtEscape(dc.get(), ce::SETPOWERMANAGEMENT, sizeof vpm, reinterpret_cast<const char*>(&vpm), 0, nullptr);
    return true;
}

void switch_display_on() {
    if (is_smartphone()) return;
    if (!display_power_on()) set_display_power(true);
}

PowerManager::PowerManager(skin::Form& form) : form_(form) {
    idle_.start();
}

PowerManager::~PowerManager() = default;

void PowerManager::set_power(bool) {}

bool PowerManager::is_power_on() {
    return true;
}

void PowerManager::set_interval(double seconds) {
    interval_ = seconds;
}

void PowerManager::restart_idle() {
    idle_.restart();
}

PowerManagerImpl::PowerManagerImpl(skin::Form& form) : PowerManager(form) {
    attach(form.window());
    timer_id_ = form.set_timer(1.0);
}

PowerManagerImpl::~PowerManagerImpl() {
    form_.kill_timer(timer_id_);
    detach();
}

void PowerManagerImpl::set_power(bool on) {
    if (set_display_power(on) && on) restart_idle();
}

bool PowerManagerImpl::is_power_on() {
    return display_power_on();
}

ce::LRESULT PowerManagerImpl::window_proc(ce::UINT message, ce::WPARAM wparam, ce::LPARAM, bool&) {
    if (message == ce::WM_KEYDOWN || message == ce::WM_LBUTTONDOWN) {
        get_log() << u"PowerManagerImpl interesting message\n";
        set_power(true);
        restart_idle();
    } else if (message == ce::WM_TIMER && wparam == ce::WPARAM(timer_id_)) {
        if (ce::GetForegroundWindow() != form_.window() || !is_power_on()) {
            restart_idle();
        } else if (interval_ != 0 && idle_.elapsed() > interval_) {
            get_log() << u"PowerManagerImpl time.elapsed() > interval\n";
            set_power(false);
        }
    }
    return 0;
}

std::unique_ptr<PowerManager> create_power_manager(skin::Form& form) {
    if (is_smartphone()) return std::make_unique<PowerManager>(form);
    return std::make_unique<PowerManagerImpl>(form);
}
