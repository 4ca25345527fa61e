// The gallery (tools/gallery) driven through devicectl as a person would,
// on a fresh headless device: on each page taps, keys and typed text make
// the controls raise exactly the lines the gallery writes; the index, its
// buttons and its menu open and close the pages; the language switch
// retitles the forms and stays for the next start; bad command lines are
// refused; and every form's screenshot at 240x320 and 480x640 matches its
// reference in tests/gallery/data.
//
// VOXTREL_GALLERY_WRITE_REFERENCES=1 writes the screenshots as the
// references instead (look at each before committing it).
#include "platform/window/screen.h"
#include "tests/skin/form_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/image_compare.h"
#include "tests/support/run_tool.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::eventually;

const std::string bin = VOXTREL_BIN_DIR;
const std::string references = std::string(VOXTREL_SOURCE_DIR) + "/tests/gallery/data/";

testing_support::ToolResult devicectl(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), bin + "/devicectl");
    return testing_support::run_tool(arguments);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "  " + l + "\n";
    return out;
}

struct Screen {
    const char* platform;
    int width, height, dpi;
    const char* tag;  // in the reference names
};
constexpr Screen pocket_1x{"PocketPC", 240, 320, 96, "ppc"};
constexpr Screen pocket_2x{"PocketPC", 480, 640, 192, "ppc-x2"};
constexpr Screen phone_1x{"Smartphone", 240, 320, 96, "sp"};

ce::DeviceProfile profile_of(const Screen& s) {
    ce::DeviceProfile p = form_testing::headless_profile(s.platform, s.width, s.height);
    p.set("screen_dpi", std::to_string(s.dpi));
    p.set("screen_depth", "16");
    return p;
}

// A fresh device with the gallery running on it, its standard output read
// line by line.
class Gallery {
public:
    explicit Gallery(const Screen& screen) : device_(profile_of(screen)) { ce::shutdown_display(); }
    ~Gallery() {
        process_.reset();
        devicectl({"shell", "stop"});
    }

    // Starts it and waits until the index (and the page asked for) shows.
    ::testing::AssertionResult start(std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), bin + "/gallery");
        process_ = std::make_unique<testing_support::ToolProcess>(arguments, false,
                                                                  std::vector<std::string>{"VOXTREL_DISPLAY=headless"});
        if (!process_->started()) return ::testing::AssertionFailure() << "gallery did not start";
        std::string first = "FormGallery shown";
        for (std::size_t i = 1; i + 1 < arguments.size(); ++i)
            if (arguments[i] == "--page") first = arguments[i + 1] + " shown";
        if (!saw(first)) return ::testing::AssertionFailure() << "no \"" << first << "\" in\n" << output();
        if (!eventually([] { return ce::display_owner_process() != 0; }))
            return ::testing::AssertionFailure() << "nothing shows the screen";
        return ::testing::AssertionSuccess();
    }
    bool saw(const std::string& line, int ms = 10000) {
        return process_->read_until(line + "\n", ms) || output().find(line + "\n") != std::string::npos;
    }
    // Waits until at least n lines are out.
    bool has_lines(std::size_t n, int ms = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (lines().size() < n) {
            if (std::chrono::steady_clock::now() > end) return false;
            process_->read_until("\n\n", 20);  // never written: reads what is there
        }
        return true;
    }
    const std::string& output() const { return process_->output(); }
    std::vector<std::string> lines() const { return lines_of(output()); }
    // The lines after `from` (excluded) up to `to` (included).
    std::vector<std::string> lines_between(const std::string& from, const std::string& to) const {
        const std::vector<std::string> all = lines();
        std::vector<std::string> out;
        bool inside = false;
        for (const auto& l : all) {
            if (inside) out.push_back(l);
            if (!inside && l == from) inside = true;
            if (inside && l == to) break;
        }
        return out;
    }
    int wait_exit() {
        if (!process_->read_all(10000)) return -2;
        return process_->wait();
    }
    const testing_support::TempDevice& device() const { return device_; }

private:
    testing_support::TempDevice device_;
    std::unique_ptr<testing_support::ToolProcess> process_;
};

// A popup entry is chosen once the popup shows it: the soft key that
// opens it returns before it is drawn.
::testing::AssertionResult act(const std::vector<std::string>& step) {
    testing_support::ToolResult r;
    const bool choosing = step.size() == 3 && step[0] == "menu" && step[1] == "choose";
    eventually(
        [&] {
            r = devicectl(step);
            return r.status == 0 || !choosing;
        },
        3000);
    if (r.status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "devicectl " << joined(step) << " failed: " << r.out;
}

// --- Each page: what a person does, step by step, and the lines each step
// makes. A step waits for the lines of the one before, as a person waits
// to see what a tap did: taps, keys and the soft keys travel separately
// and may overtake one another.
struct Step {
    std::vector<std::string> action;
    std::vector<std::string> lines;
};

struct PageCase {
    const char* name;
    const char* page;
    std::vector<Step> steps;  // the last one closes the page
};

std::ostream& operator<<(std::ostream& out, const PageCase& c) {
    return out << c.name;
}

const std::vector<std::string> back = {"softkey", "left"};

Step closing(const char* page) {
    return {back, {"Menu choose Back", std::string(page) + " closed"}};
}

// Screen points are the form's design points below the 26-pixel title bar.
const PageCase page_cases[] = {
    {"Buttons",
     "FormButtons",
     {{{"tap", "64", "47"}, {"btnNormal click"}},
      {{"tap", "176", "79"}, {}},          // Disabled: nothing
      {{"key", "1"}, {"btnBound click"}},  // the key bound to "Bound to key 1"
      {{"tap", "20", "141"}, {"chkLoud change on", "chkLoud click"}},
      {{"tap", "132", "141"}, {"chkKeep change off", "chkKeep click"}},  // checked by the skin
      {{"tap", "188", "192"}, {"skForward click"}},                      // seek forward, a short tap: one click
      closing("FormButtons")}},
    {"Scroll view",
     "FormTexts",
     // The down arrow four times: seven lines, four shown, so it stops at 3.
     {{{"tap", "217", "273"}, {"svNotes scroll 1"}},
      {{"tap", "217", "273"}, {"svNotes scroll 2"}},
      {{"tap", "217", "273"}, {"svNotes scroll 3"}},
      {{"tap", "217", "273"}, {}},
      {{"tap", "217", "207"}, {"svNotes scroll 2"}},  // the up arrow
      closing("FormTexts")}},
    {"Edit fields",
     "FormEdits",
     // Keys rather than typed text: `devicectl type` may overtake a key.
     {{{"key", "s"}, {"edName text Annas"}},  // after the caret at the name's end
      {{"tap", "200", "103"}, {"edName action Annas"}},
      {{"key", "Down"}, {}},  // the topic, its last word selected
      {{"key", "x"}, {"edTopic text Meeting x"}},
      {{"key", "Backspace"}, {"edTopic text Meeting "}},
      {{"tap", "200", "195"}, {"edPin action 2026"}},  // the PIN: typed at its end, never shown
      {{"key", "7"}, {"edPin text 20267"}},
      closing("FormEdits")}},
    {"Grid",
     "FormGrid",
     {{{"tap", "120", "96"}, {"grdFiles change 2", "grdFiles item 1,2"}},
      // Its name again: edited in place, all of it selected.
      {{"tap", "120", "96"}, {"grdFiles item 1,2", "grdFiles typed Meeting notes"}},
      {{"key", "z"}, {"grdFiles typed z"}},
      {{"key", "Enter"}, {"grdFiles edit 1,2 accepted z"}},
      {{"tap", "120", "36"}, {"grdFiles header 1"}},
      {{"tap", "120", "116"}, {"grdFiles change 3", "grdFiles item 1,3"}},
      {{"tap", "120", "116"}, {"grdFiles item 1,3", "grdFiles typed 0171 555 0199"}},
      {{"key", "q"}, {"grdFiles typed q"}},
      {{"key", "Back"}, {"grdFiles typed"}},                               // the field emptied...
      {{"key", "Back"}, {"grdFiles edit 1,3 cancelled"}},                  // ...and the edit dropped
      {{"tap", "200", "76"}, {"grdFiles change 1", "grdFiles item 2,1"}},  // row 1's size
      closing("FormGrid")}},
    {"Track and spins",
     "FormValues",
     {{{"tap", "120", "61"}, {"trkVolume position 0.50"}},  // the middle of the volume bar
      {{"key", "Right"}, {"spnBoost change 1 ×2"}},
      {{"key", "Right"}, {"spnBoost change 2 ×4"}},
      {{"key", "Right"}, {}},  // Boost stops at its end
      {{"key", "Left"}, {"spnBoost change 1 ×2"}},
      {{"key", "Down"}, {}},  // Day, from Thursday round to Monday
      {{"key", "Right"}, {"spnDay change 4 Friday"}},
      {{"key", "Right"}, {"spnDay change 5 Saturday"}},
      {{"key", "Right"}, {"spnDay change 6 Sunday"}},
      {{"key", "Right"}, {"spnDay change 0 Monday"}},
      // Its left arrow, hit only on the chevron: back to Sunday.
      {{"tap", "19", "204"}, {"spnDay change 6 Sunday"}},
      closing("FormValues")}},
    {"Panel", "FormPanel", {{{"tap", "206", "98"}, {"btnCardPlay click"}}, closing("FormPanel")}},
    {"Message answered with Enter",
     "FormMessage",
     {{{"key", "Enter"}, {"btnYes click", "FormMessage answer yes", "FormMessage closed"}}}},
};

class GalleryPages : public ::testing::TestWithParam<PageCase> {};

// Takes the steps, each once the lines of the one before are out; the
// lines they all make, in order.
::testing::AssertionResult take_steps(Gallery& gallery, const std::vector<Step>& steps,
                                      std::vector<std::string>& expected) {
    // Counted, not searched: a line may come again.
    const std::size_t before = gallery.lines().size() - expected.size();
    for (const Step& step : steps) {
        if (auto done = act(step.action); !done) return done;
        expected.insert(expected.end(), step.lines.begin(), step.lines.end());
        if (!step.lines.empty() && !gallery.has_lines(before + expected.size()))
            return ::testing::AssertionFailure()
                   << "after " << joined(step.action) << "no \"" << step.lines.back() << "\" in\n"
                   << gallery.output();
    }
    return ::testing::AssertionSuccess();
}

TEST_P(GalleryPages, EachStepRaisesItsLines) {
    const PageCase& c = GetParam();
    Gallery gallery(pocket_1x);
    ASSERT_TRUE(gallery.start({"--page", c.page}));
    std::vector<std::string> expected{"FormGallery shown", std::string(c.page) + " shown"};
    ASSERT_TRUE(take_steps(gallery, c.steps, expected));
    expected.erase(expected.begin(), expected.begin() + 2);
    const std::string shown = std::string(c.page) + " shown", closed = std::string(c.page) + " closed";
    EXPECT_EQ(gallery.lines_between(shown, closed), expected) << gallery.output();
}

// A Smartphone has keys only: Up and Down move the focus, Enter presses,
// the device's own edit field takes the typing (selecting all of its text
// as it gets the focus), Back deletes there and leaves a page elsewhere.
TEST(GallerySmartphone, KeysAloneReachEveryControl) {
    Gallery gallery(phone_1x);
    ASSERT_TRUE(gallery.start());
    const std::vector<Step> steps = {
        {{"key", "Down"}, {}},
        {{"key", "Down"}, {}},
        {{"key", "Enter"}, {"btnEdits click", "FormEdits shown"}},
        {{"key", "Down"}, {}},
        {{"key", "x"}, {"edTopic text x"}},
        {{"key", "Back"}, {"edTopic text"}},
        {{"key", "Back"}, {}},  // in a field Back only deletes
        {back, {"Menu choose Back", "FormEdits closed"}},
        {{"key", "Down"}, {}},
        {{"key", "Down"}, {}},
        {{"key", "Enter"}, {"btnValues click", "FormValues shown"}},
        {{"key", "Right"}, {"spnBoost change 1 ×2"}},
        {{"key", "Down"}, {}},
        {{"key", "Left"}, {"spnDay change 2 Wednesday"}},
        {{"key", "Back"}, {"FormValues back", "FormValues closed"}},
        {{"softkey", "left"}, {"Menu choose Quit", "FormGallery closed"}},
    };
    std::vector<std::string> expected{"FormGallery shown"};
    ASSERT_TRUE(take_steps(gallery, steps, expected));
    EXPECT_EQ(gallery.wait_exit(), 0);
    EXPECT_EQ(gallery.lines(), expected) << gallery.output();
}

std::string page_name(const ::testing::TestParamInfo<PageCase>& row) {
    return row.param.page;
}

INSTANTIATE_TEST_SUITE_P(Pages, GalleryPages, ::testing::ValuesIn(page_cases), page_name);

// --- The index: buttons and menu open the pages, Back returns, Quit ends.
TEST(GalleryIndex, ButtonsAndTheMenuOpenThePagesAndQuitEnds) {
    Gallery gallery(pocket_1x);
    ASSERT_TRUE(gallery.start());
    // Each step once the line before it is out, as a person waits for the
    // form to show before going on.
    const struct {
        std::vector<std::string> step;
        const char* then;
    } steps[] = {
        {{"tap", "176", "105"}, "FormGrid shown"},  // Grid
        {back, "FormGrid closed"},
        {{"softkey", "right"}, nullptr},
        {{"menu", "choose", "Values"}, "FormValues shown"},
        {{"key", "Back"}, "FormValues closed"},
        {{"tap", "120", "169"}, "FormMessage shown"},  // Ask a question
        {{"tap", "77", "192"}, "FormMessage closed"},  // No
        {back, nullptr},                               // the index's left soft key: Quit
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(act(s.step));
        if (s.then) {
            ASSERT_TRUE(gallery.saw(s.then)) << gallery.output();
        }
    }
    EXPECT_EQ(gallery.wait_exit(), 0) << gallery.output();
    EXPECT_EQ(gallery.lines(),
              (std::vector<std::string>{"FormGallery shown", "btnGrid click", "FormGrid shown", "Menu choose Back",
                                        "FormGrid closed", "Menu choose FormValues", "FormValues shown",
                                        "FormValues back", "FormValues closed", "btnMessage click", "FormMessage shown",
                                        "btnNo click", "FormMessage answer no", "FormMessage closed",
                                        "Menu choose Quit", "FormGallery closed"}));
}

// A page opened after another closed is the one in front: its menu bar
// takes the soft keys, not the index's.
TEST(GalleryIndex, TheSecondPageOpenedTakesTheSoftKeys) {
    Gallery gallery(pocket_1x);
    ASSERT_TRUE(gallery.start());
    ASSERT_TRUE(act({"tap", "64", "73"}));
    ASSERT_TRUE(gallery.saw("FormButtons shown"));
    ASSERT_TRUE(act(back));
    ASSERT_TRUE(gallery.saw("FormButtons closed"));
    ASSERT_TRUE(act({"tap", "176", "73"}));
    ASSERT_TRUE(gallery.saw("FormTexts shown"));
    std::string menu;
    EXPECT_TRUE(eventually([&] {
        menu = devicectl({"menu"}).out;
        return menu.find("softkey\tleft\tBack\t") != std::string::npos;
    })) << menu;
    ASSERT_TRUE(act(back));
    EXPECT_TRUE(gallery.saw("FormTexts closed")) << gallery.output();
}

// --- Languages: the switch retitles every open form and is remembered.
bool titles_are(const std::vector<std::string>& titles, std::string* seen) {
    return eventually([&] {
        *seen = devicectl({"windows"}).out;
        for (const std::string& title : titles)
            if (seen->find("PellardClass_Gallery\t" + title + "\t") == std::string::npos) return false;
        return true;
    });
}

TEST(GalleryLanguage, TheSwitchRetitlesOpenFormsAndStaysForTheNextStart) {
    auto gallery = std::make_unique<Gallery>(pocket_1x);
    ASSERT_TRUE(gallery->start({"--page", "FormGrid"}));
    for (const auto& step : std::vector<std::vector<std::string>>{
             {"softkey", "right"}, {"menu", "choose", "Language"}, {"menu", "choose", "German"}})
        ASSERT_TRUE(act(step));
    ASSERT_TRUE(gallery->saw("Menu language German")) << gallery->output();
    std::string seen;
    EXPECT_TRUE(titles_are({"Steuerelemente", "Tabelle"}, &seen)) << seen;
    EXPECT_TRUE(eventually([&] {
        seen = devicectl({"menu"}).out;
        return seen.find("softkey\tleft\tZurück\t") != std::string::npos &&
               seen.find("softkey\tright\tMenü\t") != std::string::npos;
    })) << seen;
    // Quit from the page ends the whole program.
    for (const auto& step : std::vector<std::vector<std::string>>{{"softkey", "right"}, {"menu", "choose", "Beenden"}})
        ASSERT_TRUE(act(step));
    EXPECT_EQ(gallery->wait_exit(), 0) << gallery->output();
    EXPECT_NE(gallery->output().find("FormGrid closed\nFormGallery closed\n"), std::string::npos) << gallery->output();

    // Same device, next start: German at once.
    devicectl({"shell", "stop"});
    const fs::path root = gallery->device().root();
    testing_support::ToolProcess again({bin + "/gallery"}, false,
                                       {"VOXTREL_DISPLAY=headless", "VOXTREL_DEVICE=" + root.string()});
    ASSERT_TRUE(again.read_until("FormGallery shown\n", 10000)) << again.output();
    EXPECT_TRUE(titles_are({"Steuerelemente"}, &seen)) << seen;
    again.kill();
    again.wait();
}

// --- Command lines it refuses, with a word on standard error.
struct RefusedCase {
    std::vector<std::string> arguments;
    int status;
    const char* says;
};

TEST(GalleryCommandLine, RefusesWhatItCannotShow) {
    const RefusedCase cases[] = {
        {{"--page", "FormNowhere"}, 2, "no page FormNowhere"},
        {{"--page"}, 2, "usage: gallery"},
        {{"--flicker"}, 2, "usage: gallery"},
        {{"--skin", "/nonexistent/gallery.skin"}, 1, "holds no skin"},
        {{"--skin", "\\Temp\\none.skin"}, 1, "holds no skin"},
    };
    testing_support::TempDevice device(profile_of(pocket_1x));
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.arguments));
        std::vector<std::string> argv{bin + "/gallery"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        testing_support::ToolOptions options;
        options.timeout_ms = 10000;
        options.env = {"VOXTREL_DISPLAY=headless"};
        const auto r = testing_support::run_tool(argv, options);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    devicectl({"shell", "stop"});
}

// --- Screenshots against the references.
struct ShotCase {
    Screen screen;
    const char* page;  // empty: the index
};

std::string reference_name(const ShotCase& c) {
    return std::string("gallery-") + (*c.page ? c.page : "FormGallery") + "-" + c.screen.tag + ".png";
}

class GalleryScreens : public ::testing::TestWithParam<ShotCase> {};

TEST_P(GalleryScreens, MatchTheirReferences) {
    const ShotCase& c = GetParam();
    Gallery gallery(c.screen);
    std::vector<std::string> arguments;
    if (*c.page) arguments = {"--page", c.page};
    ASSERT_TRUE(gallery.start(arguments));
    const fs::path shot = gallery.device().root() / "shot.png";
    const std::string reference = references + reference_name(c);
    if (std::getenv("VOXTREL_GALLERY_WRITE_REFERENCES")) {
        // Once the form is painted (more than a few colours) and the paint
        // has ended (two shots alike in a row).
        const fs::path previous = gallery.device().root() / "previous.png";
        const auto colours = [](const fs::path& png) {
            return std::atol(testing_support::run_tool({"identify", "-format", "%k", png.string()}).out.c_str());
        };
        ASSERT_TRUE(eventually([&] {
            fs::remove(previous);
            if (fs::exists(shot)) fs::rename(shot, previous);
            return devicectl({"screenshot", shot.string()}).status == 0 && fs::exists(previous) && colours(shot) > 16 &&
                   testing_support::differing_pixels(shot, previous.string()) == 0;
        }));
        fs::create_directories(references);
        fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
        return;
    }
    // A caret may blink, a paint may still run: a few pixels of slack.
    const long allowed = 40L * (c.screen.width / 240) * (c.screen.width / 240);
    long differing = -1;
    eventually([&] {
        if (devicectl({"screenshot", shot.string()}).status != 0) return false;
        differing = testing_support::differing_pixels(shot, reference);
        return differing >= 0 && differing <= allowed;
    });
    EXPECT_GE(differing, 0) << "no reference " << reference;
    EXPECT_LE(differing, allowed) << "see " << shot;
    if (differing < 0 || differing > allowed) {
        const fs::path kept = fs::path(bin).parent_path() / "gallery-shots" / reference_name(c);
        fs::create_directories(kept.parent_path());
        fs::copy_file(shot, kept, fs::copy_options::overwrite_existing);
        ADD_FAILURE() << "the screenshot is kept as " << kept;
    }
}

std::vector<ShotCase> shot_cases() {
    std::vector<ShotCase> out;
    for (const Screen& s : {pocket_1x, pocket_2x})
        for (const char* page :
             {"", "FormButtons", "FormTexts", "FormEdits", "FormGrid", "FormValues", "FormPanel", "FormMessage"})
            out.push_back({s, page});
    for (const char* page : {"", "FormButtons", "FormEdits"}) out.push_back({phone_1x, page});
    return out;
}

std::string shot_name(const ::testing::TestParamInfo<ShotCase>& info) {
    std::string name = std::string(*info.param.page ? info.param.page : "FormGallery") + "_" + info.param.screen.tag;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Screens, GalleryScreens, ::testing::ValuesIn(shot_cases()), shot_name);

}  // namespace
