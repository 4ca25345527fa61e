// The button tests' skin (data/buttons.skinsrc) on a fresh headless device,
// with its bitmaps made beside the compiled skin, and a form that writes
// every event reaching it as one line: "click Name x,y", "change Name",
// "state Name".
#pragma once

#include "skin/button.h"
#include "skin/form.h"
#include "tests/skin/form_fixture.h"
#include "tests/support/run_tool.h"

#include <string>
#include <vector>

namespace button_testing {

using form_testing::events;
using form_testing::narrow;

class RecordingForm : public skin::Form {
public:
    RecordingForm(skin::Properties& properties, const std::u16string& name) : Form(nullptr, properties, name) {}

    void on_click_broadcast(skin::Control& sender, const skin::ClickRecord& click) override {
        events.push_back("click " + narrow(sender.name()) + " " + std::to_string(click.point.x) + "," +
                         std::to_string(click.point.y) + (click.double_click ? " dbl" : ""));
    }
    void on_change_broadcast(skin::Control& sender) override { events.push_back("change " + narrow(sender.name())); }
    void on_state_changed_broadcast(skin::Control& sender) override {
        events.push_back("state " + narrow(sender.name()));
    }
};

inline const std::string buttons_skin_source = std::string(VOXTREL_SOURCE_DIR) + "/tests/skin/data/buttons.skinsrc";

class ButtonTest : public form_testing::FormTest {
protected:
    explicit ButtonTest(const ce::DeviceProfile& profile = form_testing::headless_profile()) : FormTest(profile) {
        make_bitmap("solid", "-size 40x20 xc:rgb(0,128,255)");
        make_bitmap("holed", "-size 40x20 xc:rgb(255,128,0) -fill white -draw 'rectangle 0,0 19,19'");
        make_bitmap("holed_1", "-size 40x20 xc:white -fill black -draw 'rectangle 0,0 19,19'");
        make_bitmap("wide", "-size 200x100 xc:rgb(10,200,10) -fill rgb(10,10,200) -draw 'rectangle 100,0 199,99'");
        make_bitmap("small", "-size 50x50 xc:rgb(200,10,10)");
        skin_testing::SkincRunner runner;
        const auto out = device_.host("Temp/buttons.skin");
        const auto result = runner.run({"--no-picture-check", buttons_skin_source, "-o", out.string()});
        EXPECT_EQ(result.status, 0) << result.messages;
        buttons_ =
            std::make_unique<skin::Properties>(u"\\Temp\\buttons.skin", skin::get_screen_size(), skin::Point{0, 0});
    }
    ~ButtonTest() override {
        pump();
        buttons_.reset();
    }

    skin::Properties& buttons() { return *buttons_; }

    // "\Temp\NAME.bmp", drawn by the ImageMagick arguments.
    void make_bitmap(const std::string& name, const std::string& drawing) {
        std::vector<std::string> argv{"convert"};
        for (const auto& word : testing_support::words(drawing)) argv.push_back(word);
        std::filesystem::create_directories(device_.host("Temp"));
        argv.insert(argv.end(), {"-type", "TrueColor", "-define", "bmp:format=bmp3",
                                 "BMP3:" + device_.host("Temp/" + name + ".bmp").string()});
        const auto made = testing_support::run_tool(argv);
        ASSERT_EQ(made.status, 0) << drawing << ": " << made.out;
    }

    std::unique_ptr<skin::Properties> buttons_;
};

}  // namespace button_testing
