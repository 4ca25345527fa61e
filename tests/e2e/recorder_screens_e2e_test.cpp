// The recorder as a new user first sees it: installed with devicectl on a
// fresh device of each screen the shipped skin is made for, started with a
// few recordings on it, in English and in German. Each main form is
// compared with a reference picture, with a little slack for the paint.
//
// VOXTREL_SCREENS_WRITE_REFERENCES=1 writes the screenshots as the
// references instead (look at every one before committing them).
#include "tests/e2e/support.h"
#include "tests/support/devicectl.h"
#include "tests/support/image_compare.h"
#include "tests/support/run_tool.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_device.h"

#include <signal.h>
#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using e2e::bin;
using testing_support::devicectl;
using testing_support::eventually;

const std::string references = std::string(VOXTREL_SOURCE_DIR) + "/tests/e2e/data/screens/";

struct ScreenCase {
    const char* platform;
    int width, height, dpi;
    const char* language;  // "" for the start language (english)
    const char* tag;
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.tag;
}

ce::DeviceProfile profile_of(const ScreenCase& c) {
    ce::DeviceProfile p = ce::default_device_profile();
    p.set("platform", c.platform);
    p.set("screen_width", std::to_string(c.width));
    p.set("screen_height", std::to_string(c.height));
    p.set("screen_dpi", std::to_string(c.dpi));
    return p;
}

class RecorderScreens : public ::testing::TestWithParam<ScreenCase> {
protected:
    RecorderScreens()
        : device_(profile_of(GetParam())),
          shell_("VOXTREL_SHELL", (std::string(VOXTREL_BIN_DIR) + "/deviceshell").c_str()) {}
    ~RecorderScreens() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            e2e::wait_for(pid_);
        }
        devicectl("shell stop");
    }

    // Recordings with fixed names and times, so every shot shows the same.
    void add_recording(const std::string& relative, long mtime) {
        const fs::path path = device_.host("My Documents/My Voxtrel/" + relative);
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(4096, '\0');
        const struct utimbuf times { mtime, mtime };
        ::utime(path.c_str(), &times);
    }

    testing_support::TempDevice device_;
    // The device shell of the build draws the title bar and the soft keys.
    testing_support::ScopedEnv shell_;
    pid_t pid_ = -1;
};

TEST_P(RecorderScreens, TheMainFormMatchesItsReference) {
    const ScreenCase& c = GetParam();
    ASSERT_EQ(devicectl("init").status, 0);
    const auto installed = devicectl("install " + std::string(VOXTREL_BIN_DIR));
    ASSERT_EQ(installed.status, 0) << installed.out;
    if (*c.language) {
        const std::string set = std::string("reg set 'HKCU\\Software\\QUARN\\QUARN Voxtrel' Language sz ") + c.language;
        ASSERT_EQ(devicectl(set).status, 0) << set;
    }
    add_recording("Meeting notes 2026_12_20 09_15_40.mp3", 1797758140);
    add_recording("Shopping list 2026_12_22 18_02_11.wav", 1797962531);
    add_recording("Incoming/Anna 2026_12_26 18_02_11.mp3", 1798308131);
    add_recording("Outgoing/0171 555 0199 2026_12_19 17_30_02.mp3", 1797701402);

    pid_ = e2e::spawn({device_.host("Program Files/Voxtrel/Voxtrel.exe").string()},
                      device_.host("Temp/program.out").string());
    ASSERT_GT(pid_, 0);

    ASSERT_TRUE(eventually(
        [&] { return devicectl("windows").out.find("\tvisible\tPellardClass_Voxtrel\t") != std::string::npos; },
        20000));
    // The list fills 0.7 s after the start.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto colours = [](const fs::path& png) {
        return std::atol(testing_support::run_tool({"identify", "-format", "%k", png.string()}).out.c_str());
    };
    const fs::path shot = device_.root() / "shot.png";
    const fs::path previous = device_.root() / "previous.png";
    // The form is painted and the list filled once two shots in a row agree.
    ASSERT_TRUE(eventually(
        [&] {
            fs::remove(previous);
            if (fs::exists(shot)) fs::rename(shot, previous);
            return devicectl("screenshot " + shot.string()).status == 0 && fs::exists(previous) && colours(shot) > 16 &&
                   testing_support::differing_pixels(shot, previous.string()) == 0;
        },
        20000));
    const std::string reference = references + c.tag + ".png";
    if (std::getenv("VOXTREL_SCREENS_WRITE_REFERENCES")) {
        fs::create_directories(references);
        fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
        return;
    }
    const long allowed = 40L * (c.width / 176) * (c.width / 176);
    const long differing = testing_support::differing_pixels(shot, reference);
    EXPECT_GE(differing, 0) << "no reference " << reference;
    EXPECT_LE(differing, allowed) << "the shot is in " << shot << "; the reference is " << reference;
    if (differing < 0 || differing > allowed) {
        fs::create_directories(fs::path(VOXTREL_BIN_DIR) / "../screens-shots");
        fs::copy_file(shot, fs::path(VOXTREL_BIN_DIR) / "../screens-shots" / (std::string(c.tag) + ".png"),
                      fs::copy_options::overwrite_existing);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, RecorderScreens,
                         ::testing::Values(ScreenCase{"PocketPC", 240, 320, 96, "", "ppc-240x320"},
                                           ScreenCase{"PocketPC", 480, 640, 192, "", "ppc-480x640"},
                                           ScreenCase{"PocketPC", 320, 240, 96, "", "ppc-320x240"},
                                           ScreenCase{"PocketPC", 640, 480, 192, "", "ppc-640x480"},
                                           ScreenCase{"Smartphone", 176, 220, 96, "", "sp-176x220"},
                                           ScreenCase{"Smartphone", 240, 320, 96, "", "sp-240x320"},
                                           ScreenCase{"PocketPC", 240, 320, 96, "german", "ppc-240x320-de"},
                                           ScreenCase{"Smartphone", 176, 220, 96, "german", "sp-176x220-de"}),
                         [](const ::testing::TestParamInfo<ScreenCase>& row) {
                             std::string name = row.param.tag;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
