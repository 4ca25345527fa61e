// Forms of the test skin (data/forms.skinsrc) on a fresh headless device:
// the skin compiled by skinc into the device, the application object the
// form windows take their class from, and Probe controls that record what
// reaches them.
#pragma once

#include "foundation/application.h"
#include "foundation/platform_detection.h"
#include "platform/display/display.h"
#include "platform/window/screen.h"
#include "platform/window/window.h"
#include "skin/container.h"
#include "skin/form.h"
#include "skin/form_impl.h"
#include "skin/properties.h"
#include "tests/skin/skinc_runner.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace form_testing {

inline std::vector<std::string> events;

inline std::string narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

// A control that records its events as "what Name ..." lines.
class Probe : public skin::Control {
public:
    Probe(skin::Container& container, const std::u16string& name, skin::ControlMode mode = skin::MODE_NORMAL)
        : Control(container, name, mode) {}
    ~Probe() override {
        // What a control may touch while it goes: its form's window.
        window_alive_at_end = ce::IsWindow(get_form().window()) != 0;
    }

    void note(const std::string& what) { events.push_back(what + " " + narrow(name())); }
    void on_focus_gained() override { note("focus+"); }
    void on_focus_lost() override { note("focus-"); }
    void on_visible_changed(bool flag) override { note(flag ? "shown" : "hidden"); }
    void on_enabled_changed(bool flag) override { note(flag ? "enabled" : "disabled"); }
    void on_pointer_enter() override { note("enter"); }
    void on_pointer_leave() override { note("leave"); }
    void on_pointer_down(skin::Point p, bool dbl) override { note(point_text("down", p, dbl)); }
    void on_pointer_up(skin::Point p, bool dbl) override { note(point_text("up", p, dbl)); }
    void on_alternative_pointer_down(skin::Point p, bool dbl) override { note(point_text("altdown", p, dbl)); }
    void on_alternative_pointer_up(skin::Point p, bool dbl) override { note(point_text("altup", p, dbl)); }
    bool on_text(const std::u16string& text) override {
        note("text " + narrow(text));
        return takes_text;
    }
    bool on_keydown(skin::KeyCode key) override {
        note("keydown " + narrow(skin::key_name(key) ? skin::key_name(key) : u"?"));
        return takes_keys;
    }
    bool on_keyup(skin::KeyCode key) override {
        note("keyup " + narrow(skin::key_name(key) ? skin::key_name(key) : u"?"));
        return takes_keys;
    }
    void on_timer(int32_t id) override { note("timer " + std::to_string(id)); }
    bool is_bound_key(skin::KeyCode key) override { return key == bound; }

    bool takes_text = false;
    bool takes_keys = false;
    skin::KeyCode bound = skin::KEY_NONE;
    static inline bool window_alive_at_end = false;

private:
    static std::string point_text(const char* what, skin::Point p, bool dbl) {
        return std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y) + (dbl ? " dbl" : "");
    }
};

inline ce::DeviceProfile headless_profile(const std::string& platform = "PocketPC", int width = 240, int height = 320,
                                          int dpi = 96) {
    ce::DeviceProfile p = ce::default_device_profile();
    p.set("display", "headless");
    p.set("screen_depth", "32");
    p.set("screen_width", std::to_string(width));
    p.set("screen_height", std::to_string(height));
    p.set("screen_dpi", std::to_string(dpi));
    p.set("platform", platform);
    return p;
}

// Compiles source into the device's "\Temp\NAME.skin".
inline void compile_into(const testing_support::TempDevice& device, const std::string& source_file,
                         const std::string& name) {
    skin_testing::SkincRunner runner;
    std::filesystem::create_directories(device.host("Temp"));
    const auto out = device.host("Temp/" + name + ".skin");
    const auto result = runner.run({source_file, "-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.messages;
}

// Solid-colour pictures FOLDER/NAME.bmp of size x size pixels for test
// skins, one (name, ImageMagick colour) a row.
using SolidPicture = std::pair<const char*, const char*>;
inline void make_solid_pictures(const std::filesystem::path& folder, const std::vector<SolidPicture>& pictures,
                                int size = 8) {
    const std::string extent = std::to_string(size) + "x" + std::to_string(size);
    for (const auto& [name, colour] : pictures) {
        const auto made = testing_support::run_tool({"convert", "-size", extent, std::string("xc:") + colour, "-type",
                                                     "TrueColor", "-define", "bmp:format=bmp3",
                                                     "BMP3:" + (folder / (std::string(name) + ".bmp")).string()});
        EXPECT_EQ(made.status, 0) << made.out;
    }
}

inline const std::string test_skin_source = std::string(VOXTREL_SOURCE_DIR) + "/tests/skin/data/forms.skinsrc";

class FormTest : public ::testing::Test {
protected:
    explicit FormTest(const ce::DeviceProfile& profile = headless_profile()) : device_(profile) {
        ce::shutdown_display();
        forget_platform_detection_for_testing();
        events.clear();
        compile_into(device_, test_skin_source, "forms");
        app_ = std::make_unique<Application>(nullptr, u"FormTest");
        properties_ =
            std::make_unique<skin::Properties>(u"\\Temp\\forms.skin", skin::get_screen_size(), skin::Point{0, 0});
    }
    ~FormTest() override {
        pump();
        properties_.reset();
        app_.reset();
        ce::shutdown_display();
        forget_platform_detection_for_testing();
    }

    // Handles whatever waits, as the modal loop would.
    static void pump() {
        ce::MSG m;
        while (ce::PeekMessage(&m, nullptr, 0, 0, ce::PM_REMOVE)) skin::pretranslate_message(m);
    }

    skin::Properties& skin() { return *properties_; }

    testing_support::TempDevice device_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<skin::Properties> properties_;
};

}  // namespace form_testing
