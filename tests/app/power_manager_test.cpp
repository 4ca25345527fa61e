// Screen power on a headless device with a stepped clock: the display goes
// off after the idle interval only while the form is in front, comes back
// with a tap or a key, and nothing is switched on a Smartphone or by a
// driver without the power escapes. devicectl status shows what a person
// would see.
#include "app/power_manager.h"
#include "platform/device/special_folders.h"
#include "platform/display/virtual_keys.h"
#include "platform/system/clock.h"
#include "platform/system/idle_timer.h"
#include "tests/skin/form_fixture.h"
#include "tests/support/device_log.h"
#include "tests/support/devicectl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using testing_support::devicectl;

bool status_says(const std::string& line) {
    return devicectl("status").out.find(line + "\n") != std::string::npos;
}

class ScreenPower : public form_testing::FormTest {
protected:
    explicit ScreenPower(const ce::DeviceProfile& profile = form_testing::headless_profile()) : FormTest(profile) {
        ce::set_clock(&clock_);
    }
    ~ScreenPower() override { ce::set_clock(nullptr); }

    // To the second `at` since the start, the form's timers running on the way.
    void run_to(std::uint32_t seconds) {
        while (clock_.now_ms() < seconds * 1000) {
            clock_.advance(250);
            pump();
        }
    }
    // The seconds at which the display was seen to go off or on, checked
    // every second from now to `until`.
    std::vector<std::string> watch(std::uint32_t until) {
        std::vector<std::string> seen;
        bool on = display_power_on();
        while (clock_.now_ms() < until * 1000) {
            run_to(clock_.now_ms() / 1000 + 1);
            if (display_power_on() != on) {
                on = !on;
                seen.push_back((on ? "on@" : "off@") + std::to_string(clock_.now_ms() / 1000));
            }
        }
        return seen;
    }
    void tap(skin::Form& form) {
        ce::SendMessage(form.window(), ce::WM_LBUTTONDOWN, 0, ce::MAKELPARAM(10, 10));
        ce::SendMessage(form.window(), ce::WM_LBUTTONUP, 0, ce::MAKELPARAM(10, 10));
    }

    ce::StepClock clock_{0};
};

TEST_F(ScreenPower, TheDisplayGoesOffAfterTheIntervalAndATapOrKeyWakesIt) {
    ASSERT_TRUE(ce::create_device_folders());
    testing_support::DeviceLog log_on;
    skin::Form form(nullptr, skin(), u"FormFocus");
    ce::SetForegroundWindow(form.window());
    auto power = create_power_manager(form);
    power->set_interval(30);
    EXPECT_TRUE(power->is_power_on());
    EXPECT_EQ(watch(40), std::vector<std::string>{"off@31"}) << "the first check after 30 s";
    EXPECT_FALSE(power->is_power_on());
    EXPECT_TRUE(status_says("display power: off"));

    tap(form);
    EXPECT_TRUE(power->is_power_on());
    EXPECT_TRUE(status_says("display power: on"));
    EXPECT_EQ(watch(80), std::vector<std::string>{"off@71"}) << "a new 30 s period from the tap";
    const std::string log = testing_support::read_device_log(device_.host("Temp/app_tests.txt"));
    EXPECT_NE(log.find("PowerManagerImpl time.elapsed() > interval\nPowerManagerImpl interesting message\n"),
              std::string::npos)
        << log;

    ce::SendMessage(form.window(), ce::WM_KEYDOWN, ce::VK_DOWN, 0);
    EXPECT_TRUE(power->is_power_on());
    // A key press while lit restarts the period too.
    run_to(100);
    ce::SendMessage(form.window(), ce::WM_KEYDOWN, ce::VK_DOWN, 0);
    EXPECT_EQ(watch(140), std::vector<std::string>{"off@131"});

    // The main form restarts the idle time itself, and the interval 0 never
    // switches off.
    tap(form);
    power->set_interval(0);
    EXPECT_TRUE(watch(400).empty());
    power->set_interval(10);
    power->restart_idle();
    EXPECT_EQ(watch(420), std::vector<std::string>{"off@411"});
}

TEST_F(ScreenPower, AnotherWindowInFrontKeepsTheDisplayOnAndRestartsTheIdleTime) {
    skin::Form form(nullptr, skin(), u"FormFocus");
    skin::Form other(nullptr, skin(), u"FormFocus");
    auto power = create_power_manager(form);
    power->set_interval(30);
    ce::SetForegroundWindow(other.window());
    EXPECT_TRUE(watch(100).empty());
    ce::SetForegroundWindow(form.window());
    EXPECT_EQ(watch(140), std::vector<std::string>{"off@131"}) << "a whole interval once in front again";

    // Off, the other window coming to the front does not switch it on: only
    // input on the form does.
    ce::SetForegroundWindow(other.window());
    EXPECT_TRUE(watch(200).empty());
    EXPECT_FALSE(power->is_power_on());
    tap(other);
    EXPECT_FALSE(power->is_power_on());
    tap(form);
    EXPECT_TRUE(power->is_power_on());
}

TEST_F(ScreenPower, TheManagerHooksTheFormUntilItGoes) {
    skin::Form form(nullptr, skin(), u"FormFocus");
    ce::SetForegroundWindow(form.window());
    const int form_hooks = skin::SubclassedWindow::hook_count(form.window());
    {
        auto power = create_power_manager(form);
        EXPECT_EQ(skin::SubclassedWindow::hook_count(form.window()), form_hooks + 1);
        power->set_interval(5);
    }
    EXPECT_EQ(skin::SubclassedWindow::hook_count(form.window()), form_hooks);
    EXPECT_TRUE(watch(20).empty()) << "its timer went with it";
}

// The document's call, for the moments when nobody may be left with a dark
// screen: when it returns to idle, before a message box, at the end.
TEST_F(ScreenPower, SwitchingTheDisplayOnForTheDocument) {
    ASSERT_TRUE(set_display_power(false));
    EXPECT_TRUE(status_says("display power: off"));
    switch_display_on();
    EXPECT_TRUE(display_power_on());
    EXPECT_TRUE(status_says("display power: on"));
    switch_display_on();  // on already: stays on
    EXPECT_TRUE(display_power_on());
}

// The display is the device's: another program (or the shell) that
// switched it off is seen here, and switching it on reaches it.
TEST_F(ScreenPower, ADisplaySwitchedOffByAnotherProgramIsSeenAndSwitchedOn) {
    ASSERT_TRUE(display_power_on());
    std::ofstream(device_.host(".device/display_power"), std::ios::trunc) << "off\n";
    EXPECT_FALSE(display_power_on());
    EXPECT_FALSE(ce::display().powered());
    switch_display_on();
    EXPECT_TRUE(display_power_on());
    EXPECT_TRUE(status_says("display power: on"));
}

class ScreenPowerSmartphone : public ScreenPower {
protected:
    ScreenPowerSmartphone() : ScreenPower(form_testing::headless_profile("Smartphone")) {}
};

TEST_F(ScreenPowerSmartphone, NothingIsSwitched) {
    skin::Form form(nullptr, skin(), u"FormFocus");
    ce::SetForegroundWindow(form.window());
    const int form_hooks = skin::SubclassedWindow::hook_count(form.window());
    auto power = create_power_manager(form);
    EXPECT_EQ(skin::SubclassedWindow::hook_count(form.window()), form_hooks) << "no hook and no timer";
    power->set_interval(10);
    EXPECT_TRUE(watch(30).empty());
    power->set_power(false);
    EXPECT_TRUE(power->is_power_on());
    EXPECT_TRUE(display_power_on());
    // Whoever else switched it off, the program leaves it as it is.
    ASSERT_TRUE(set_display_power(false));
    switch_display_on();
    EXPECT_FALSE(display_power_on());
    set_display_power(true);
}

ce::DeviceProfile without_escapes() {
    ce::DeviceProfile p = form_testing::headless_profile();
    p.set("display_power_escapes", "off");
    return p;
}

class ScreenPowerWithoutEscapes : public ScreenPower {
protected:
    ScreenPowerWithoutEscapes() : ScreenPower(without_escapes()) {}
};

TEST_F(ScreenPowerWithoutEscapes, TheManagerIsInertAndReportsTheDisplayOn) {
    skin::Form form(nullptr, skin(), u"FormFocus");
    ce::SetForegroundWindow(form.window());
    auto power = create_power_manager(form);
    power->set_interval(10);
    EXPECT_TRUE(watch(30).empty());
    power->set_power(false);
    EXPECT_TRUE(power->is_power_on());
    EXPECT_FALSE(display_power_supported());
    EXPECT_FALSE(set_display_power(false));
    EXPECT_TRUE(status_says("display power: on"));
}

// A program that keeps the device awake resets the idle timer; a person
// sees how often in devicectl status.
TEST(IdleTimer, ResetsAreCountedAndShown) {
    testing_support::TempDevice device;
    EXPECT_TRUE(status_says("idle timer: never reset"));
    const std::time_t before = std::time(nullptr);
    for (int i = 0; i < 3; ++i) ce::SystemIdleTimerReset();
    const ce::IdleTimerState s = ce::idle_timer_state();
    EXPECT_EQ(s.resets, 3u);
    EXPECT_GE(s.last, before);
    EXPECT_LE(s.last, std::time(nullptr));
    EXPECT_NE(devicectl("status").out.find("idle timer: reset 3 times, last at "), std::string::npos);
}

}  // namespace
