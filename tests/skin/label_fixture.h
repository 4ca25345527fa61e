// The label, edit field and value bar tests' skin (data/labels.skinsrc),
// compiled on the test's device with its pictures made there, and a form
// that records the events its controls raise.
#pragma once

#include "tests/skin/form_fixture.h"
#include "tests/support/run_tool.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace label_testing {

using form_testing::narrow;

// The events that reach a form, one line each: "what Sender [value]".
class RecordingForm : public skin::Form {
public:
    RecordingForm(skin::Properties& properties, const std::u16string& name) : Form(nullptr, properties, name) {}

    void on_click_broadcast(skin::Control& sender, const skin::ClickRecord& click) override {
        note("click", sender, std::to_string(click.point.x) + "," + std::to_string(click.point.y));
    }
    void on_position_request_broadcast(skin::Control& sender, double position) override {
        note("request", sender, std::to_string(position));
    }
    void on_state_changed_broadcast(skin::Control& sender) override { note("state", sender); }
    void on_text_changed_broadcast(skin::Control& sender) override { note("text", sender); }
    void on_change_broadcast(skin::Control& sender) override { note("change", sender); }

    std::vector<std::string> events;

private:
    void note(const std::string& what, skin::Control& sender, const std::string& value = "") {
        events.push_back(what + " " + narrow(sender.name()) + (value.empty() ? "" : " " + value));
    }
};

class LabelSkinTest : public form_testing::FormTest {
protected:
    explicit LabelSkinTest(const ce::DeviceProfile& profile = form_testing::headless_profile()) : FormTest(profile) {
        const auto dir = device_.host("Temp");
        std::filesystem::create_directories(dir);
        const auto source = dir / "labels.skinsrc";
        std::filesystem::copy_file(std::string(VOXTREL_SOURCE_DIR) + "/tests/skin/data/labels.skinsrc", source,
                                   std::filesystem::copy_options::overwrite_existing);
        const std::vector<form_testing::SolidPicture> pictures = {
            {"field", "white"}, {"band", "blue"}, {"back", "gray50"}, {"fill", "lime"}, {"thumb", "red"},
        };
        form_testing::make_solid_pictures(dir, pictures);
        form_testing::compile_into(device_, source.string(), "labels");
        controls_ =
            std::make_unique<skin::Properties>(u"\\Temp\\labels.skin", skin::get_screen_size(), skin::Point{0, 0});
    }
    ~LabelSkinTest() override {
        pump();
        controls_.reset();
    }

    skin::Properties& controls() { return *controls_; }

    std::unique_ptr<skin::Properties> controls_;
};

}  // namespace label_testing
