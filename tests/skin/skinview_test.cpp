// The sample skin as a new user first sees it: skinview draws its form on
// a fresh device's screen, headless, and the screenshot matches the
// reference picture; with a display, the same program keeps an SDL window
// open.
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

const std::string bin = VOXTREL_BIN_DIR;
const std::string sample_skin = bin + "/skins/sample/sample.skin";
const std::string data = std::string(VOXTREL_SOURCE_DIR) + "/tests/skin/data/";

int exit_status(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

// Pixels that differ by more than a small colour distance.
long differing_pixels(const std::string& a, const std::string& b, const std::filesystem::path& scratch) {
    const auto out = scratch / "compare.txt";
    const std::string command =
        "compare -metric AE -fuzz 6% '" + a + "' '" + b + "' null: 2>'" + out.string() + "'";
    std::system(command.c_str());
    std::FILE* f = std::fopen(out.c_str(), "r");
    if (!f) return -1;
    double count = -1;
    if (std::fscanf(f, "%lf", &count) != 1) count = -1;
    std::fclose(f);
    return long(count);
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
        const std::string command = "VOXTREL_DISPLAY=headless '" + bin + "/skinview' '" + sample_skin +
                                    "' --form FormSample --screenshot '" + shot.string() + "'";
        ASSERT_EQ(exit_status(std::system(command.c_str())), 0);
        ASSERT_TRUE(std::filesystem::exists(shot));
        // Text rendering may differ by a few edge pixels between font builds;
        // a missing 16 x 16 picture differs by some 200.
        const long differing = differing_pixels(shot.string(), data + c.reference, device.root());
        ASSERT_GE(differing, 0) << "compare failed";
        EXPECT_LE(differing, 40);
    }
}

TEST(Skinview, RefusesWhatItCannotShow) {
    testing_support::TempDevice device;
    const std::string viewer = "VOXTREL_DISPLAY=headless '" + bin + "/skinview' ";
    EXPECT_EQ(exit_status(std::system((viewer + "'" + sample_skin + "' --form FormNone 2>/dev/null").c_str())), 1);
    EXPECT_EQ(exit_status(std::system((viewer + "/no/such.skin 2>/dev/null").c_str())), 1);
    EXPECT_EQ(exit_status(std::system((viewer + "--bogus 2>/dev/null").c_str())), 2);
}

TEST(Skinview, OpensAnSdlWindowWhenADisplayExists) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    testing_support::TempDevice device;
    const auto shot = device.root() / "sdl.png";
    // The window stays until it is closed: still running when the time-out
    // ends it means the SDL loop ran (a headless fallback would end at once).
    const std::string command = "VOXTREL_DISPLAY=sdl timeout 2 '" + bin + "/skinview' '" + sample_skin +
                                "' --screenshot '" + shot.string() + "'";
    EXPECT_EQ(exit_status(std::system(command.c_str())), 124);
    EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
