// Scroll bars and grids on a form of the grid test skin (data/grid.skinsrc),
// compiled with its part picture into a fresh headless device whose clock
// the tests step by hand. The form records the events that reach it.
#pragma once

#include "platform/system/clock.h"
#include "skin/grid.h"
#include "tests/skin/form_fixture.h"
#include "tests/support/run_tool.h"

#include <filesystem>
#include <string>

namespace grid_testing {

using form_testing::events;
using form_testing::narrow;

inline std::string point_text(skin::Point p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// Writes each event that climbs to it as one line.
class RecordingForm : public skin::Form {
public:
    RecordingForm(skin::Properties& properties, const std::u16string& name) : Form(nullptr, properties, name) {}

    void on_item_click_broadcast(skin::Control& c, const skin::GridItemRecord& i) override {
        events.push_back("item " + narrow(c.name()) + " " + item_text(i));
    }
    void on_item_alternative_click_broadcast(skin::Control& c, const skin::GridItemRecord& i) override {
        events.push_back("context " + narrow(c.name()) + " " + item_text(i));
    }
    void on_header_click_broadcast(skin::Control& c, const skin::GridHeaderRecord& h) override {
        events.push_back("header " + narrow(c.name()) + " " + std::to_string(h.column) + " " + point_text(h.within));
    }
    void on_header_alternative_click_broadcast(skin::Control& c, const skin::GridHeaderRecord& h) override {
        events.push_back("header-context " + narrow(c.name()) + " " + std::to_string(h.column));
    }
    void on_inplace_edit_end_broadcast(skin::Control& c, const skin::InplaceEditRecord& e) override {
        events.push_back("edit-end " + narrow(c.name()) + " " + std::to_string(e.column) + "," + std::to_string(e.row) +
                         (e.accepted ? " accepted" : " cancelled"));
    }
    void on_change_broadcast(skin::Control& c) override { events.push_back("change " + narrow(c.name())); }
    void on_scroll_broadcast(skin::Control&) override { ++scrolls; }
    void on_highlight_changed_broadcast(skin::Control&) override { ++highlights; }
    void on_click_broadcast(skin::Control& c, const skin::ClickRecord&) override {
        events.push_back("click " + narrow(c.name()));
    }

    int scrolls = 0;
    int highlights = 0;

private:
    static std::string item_text(const skin::GridItemRecord& i) {
        return std::to_string(i.column) + "," + std::to_string(i.row) + " in " + point_text(i.within) + " at " +
               point_text(i.point) + (i.double_click ? " dbl" : "");
    }
};

inline const std::string grid_skin_source = std::string(VOXTREL_SOURCE_DIR) + "/tests/skin/data/grid.skinsrc";

class GridTest : public ::testing::Test {
protected:
    GridTest() : device_(form_testing::headless_profile()) {
        ce::set_clock(&clock_);
        ce::shutdown_display();
        forget_platform_detection_for_testing();
        events.clear();
        // The source and its picture side by side, as skinc wants them.
        namespace fs = std::filesystem;
        fs::create_directories(device_.host("Temp"));
        fs::copy_file(grid_skin_source, device_.host("Temp/grid.skinsrc"), fs::copy_options::overwrite_existing);
        const auto made = testing_support::run_tool({"convert", "-size", "8x8", "xc:#808080", "-type", "TrueColor",
                                                     "BMP3:" + device_.host("Temp/gridparts.bmp").string()});
        EXPECT_EQ(made.status, 0) << made.out;
        skin_testing::SkincRunner runner;
        const auto result =
            runner.run({device_.host("Temp/grid.skinsrc").string(), "-o", device_.host("Temp/grid.skin").string()});
        EXPECT_EQ(result.status, 0) << result.messages;
        app_ = std::make_unique<Application>(nullptr, u"GridTest");
        properties_ =
            std::make_unique<skin::Properties>(u"\\Temp\\grid.skin", skin::get_screen_size(), skin::Point{0, 0});
        form_ = std::make_unique<RecordingForm>(*properties_, u"FormGrid");
    }
    ~GridTest() override {
        pump();
        form_.reset();
        properties_.reset();
        app_.reset();
        ce::shutdown_display();
        forget_platform_detection_for_testing();
        ce::set_clock(nullptr);
    }

    static void pump() {
        ce::MSG m;
        while (ce::PeekMessage(&m, nullptr, 0, 0, ce::PM_REMOVE)) skin::pretranslate_message(m);
    }
    void step(std::uint32_t ms) {
        clock_.advance(ms);
        pump();
    }

    ce::StepClock clock_{1000};
    testing_support::TempDevice device_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<skin::Properties> properties_;
    std::unique_ptr<RecordingForm> form_;
};

}  // namespace grid_testing
