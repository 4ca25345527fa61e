// The sample skin as a new user first sees it: skinview draws its form on
// a fresh device's screen, headless, and the screenshot matches the
// reference picture; with a display, the same program keeps an SDL window
// open.
#include "tests/support/image_compare.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::string bin = VOXTREL_BIN_DIR;
const std::string sample_skin = bin + "/skins/sample/sample.skin";
const std::string data = std::string(VOXTREL_SOURCE_DIR) + "/tests/skin/data/";

// skinview headless, whatever display the test itself has.
testing_support::ToolResult skinview(const std::vector<std::string>& arguments, const char* display = "headless",
                                     int timeout_ms = 0) {
    std::vector<std::string> argv{bin + "/skinview"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    testing_support::ToolOptions options;
    options.env = {std::string("VOXTREL_DISPLAY=") + display};
    options.timeout_ms = timeout_ms;
    return testing_support::run_tool(argv, options);
}

struct ScreenCase {
    const char* name;
    int width, height, dpi;
    const char* reference;
};

// The default device, and one whose screen shows the skin at scale 2.
const ScreenCase screen_cases[] = {
    {"a 240 x 320 Pocket PC", 240, 320, 96, "sample_form.png"},
    {"a 480 x 640 Pocket PC at scale 2", 480, 640, 192, "sample_form_x2.png"},
};

TEST(Skinview, DrawsTheSampleFormAsTheReferenceShowsIt) {
    for (const ScreenCase& c : screen_cases) {
        SCOPED_TRACE(c.name);
        ce::DeviceProfile profile = ce::default_device_profile();
        profile.set("screen_width", std::to_string(c.width));
        profile.set("screen_height", std::to_string(c.height));
        profile.set("screen_dpi", std::to_string(c.dpi));
        testing_support::TempDevice device(profile);
        const auto shot = device.root() / "sample.png";
        const auto shown = skinview({sample_skin, "--form", "FormSample", "--screenshot", shot.string()});
        ASSERT_EQ(shown.status, 0) << shown.out;
        ASSERT_TRUE(std::filesystem::exists(shot));
        // Text rendering may differ by a few edge pixels between font builds;
        // a missing 16 x 16 picture differs by some 200.
        const long differing = testing_support::differing_pixels(shot.string(), data + c.reference);
        ASSERT_GE(differing, 0) << "compare failed";
        EXPECT_LE(differing, 40);
    }
}

TEST(Skinview, RefusesWhatItCannotShow) {
    testing_support::TempDevice device;
    EXPECT_EQ(skinview({sample_skin, "--form", "FormNone"}).status, 1);
    EXPECT_EQ(skinview({"/no/such.skin"}).status, 1);
    EXPECT_EQ(skinview({"--bogus"}).status, 2);
}

TEST(Skinview, OpensAnSdlWindowWhenADisplayExists) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    testing_support::TempDevice device;
    const auto shot = device.root() / "sdl.png";
    // The window stays until it is closed: still running when the time-out
    // ends it means the SDL loop ran (a headless fallback would end at once).
    EXPECT_TRUE(skinview({sample_skin, "--screenshot", shot.string()}, "sdl", 2000).timed_out);
    EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
