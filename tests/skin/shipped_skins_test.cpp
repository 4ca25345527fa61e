// The skins the recorder ships, read with the program's own skin reader on
// every screen they are made for: the main skin's tag and platform letters,
// a variant of every form that fills (or, for a message, fits) the work
// area, every control the program asks for by name (a missing one ends the
// program), every panel's template with its children, the scroll bars'
// kinds, nothing outside its form, the lists clear of the panels that
// share the form with them, and every text key in both languages. The
// screenshots of every form at every screen match the reference pictures.
#include "foundation/text_map.h"
#include "skin/properties.h"
#include "skin/screen_metrics.h"
#include "tests/skin/drawing_support.h"
#include "tests/support/image_compare.h"
#include "tests/support/run_tool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using skin::Point;

const fs::path bin = VOXTREL_BIN_DIR;
const fs::path source = VOXTREL_SOURCE_DIR;

struct Screen {
    const char* name;
    const char* platform;
    int width, height, dpi;
    int scale;
};

void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.name;
}

const Screen screens[] = {
    {"PocketPC_240x320", "PocketPC", 240, 320, 96, 1},     {"PocketPC_480x640", "PocketPC", 480, 640, 192, 2},
    {"PocketPC_320x240", "PocketPC", 320, 240, 96, 1},     {"PocketPC_640x480", "PocketPC", 640, 480, 192, 2},
    {"Smartphone_176x220", "Smartphone", 176, 220, 96, 1}, {"Smartphone_240x320", "Smartphone", 240, 320, 96, 1},
};

struct FormSpec {
    const char* form;
    bool fills_work_area;  // else it only has to fit
    std::vector<const char*> controls;
};

const FormSpec default_forms[] = {
    {"FormMain",
     true,
     {"MenuMain", "frmDate", "frmSize", "lstFiles_playsize", "lstFiles_recordsize", "lstFiles_bigsize", "lstFiles",
      "panelPlay", "panelRecord"}},
    {"FormButtons", true, {"menuMain", "lstButtons"}},
    {"FormProperties",
     true,
     {"MenuMain", "frmFileName", "frmFormat", "frmDuration", "frmChannels", "frmSampleRate", "frmBitRate", "frmBits",
      "frmSize", "frmTime", "btnOk"}},
};

const FormSpec dialog_forms[] = {
    {"FormAbout", true, {"MenuMain", "btnClose", "btnExit", "btnLOGO", "btnQUARN", "frmProduct", "frmLOGO"}},
    {"MessageOk", false, {"MenuMain", "btnCaption", "frmText", "btnOk"}},
    {"MessageYesNo", false, {"MenuMain", "btnCaption", "frmText", "btnYes"}},
};

// The children the program builds inside each panel (and the rename field
// inside the file list), by the panel's name.
const std::map<std::string, std::vector<const char*>> panel_children = {
    {"panelPlay", {"panelDisplay", "panelLevels", "panelPosition"}},
    {"panelRecord", {"panelDisplay", "panelLevels", "panelBoost"}},
    {"panelDisplay", {"frmTitle", "frmInfo", "btnClock"}},
    {"panelLevels", {"pbLeft", "pbRight", "pbVolume", "chkVolume", "chkVAS"}},
    {"panelPosition", {"btnLeft", "btnRight", "pbPosition"}},
    {"panelBoost", {"btnLeft", "btnRight", "btnItem"}},
    {"lstFiles", {"EditInList"}},
};

// The lists whose scroll bars are made from kinds.
const std::set<std::string> lists = {"lstFiles", "lstButtons"};

std::u16string wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

std::string narrow(const std::u16string& s) {
    return std::string(s.begin(), s.end());
}

struct Box {
    Point position, size;
};

bool inside(const Box& inner, Point frame) {
    return inner.position.x >= 0 && inner.position.y >= 0 && inner.position.x + inner.size.x <= frame.x &&
           inner.position.y + inner.size.y <= frame.y;
}

bool overlap(const Box& a, const Box& b) {
    return a.position.x < b.position.x + b.size.x && b.position.x < a.position.x + a.size.x &&
           a.position.y < b.position.y + b.size.y && b.position.y < a.position.y + a.size.y;
}

// A shipped skin folder copied into the device, as the installer puts it
// beside the program; the device path of its skin file.
std::u16string install_skin(const testing_support::TempDevice& device, const std::string& folder,
                            const std::string& file) {
    const fs::path target = device.host("Temp/" + folder);
    fs::create_directories(target);
    fs::copy(bin / "skins" / folder, target, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    return wide("\\Temp\\" + folder + "\\" + file);
}

class ShippedSkins : public ::testing::TestWithParam<Screen> {
protected:
    ShippedSkins()
        : device_(skin_testing::drawing_profile(GetParam().platform, GetParam().width, GetParam().height,
                                                GetParam().dpi)) {}

    Point screen() const { return {GetParam().width, GetParam().height}; }

    Box box_of(skin::Properties& skin, const std::u16string& form, const std::u16string& control) {
        return {skin.get_point(form, control, u"Position", {0, 0}), skin.get_point(form, control, u"Size", {0, 0})};
    }

    // Every control of a form (a variant or a template) lies inside it.
    void expect_controls_inside(skin::Properties& skin, const std::u16string& form) {
        const Point size = skin.get_form_point(form, u"Size", {0, 0});
        for (int i = 0; i < skin.get_control_count(form); ++i) {
            const std::u16string control = skin.get_control_entry(form, i).name;
            const Box box = box_of(skin, form, control);
            EXPECT_TRUE(inside(box, size))
                << narrow(form) << "." << narrow(control) << " at " << box.position.x << " " << box.position.y
                << " size " << box.size.x << " " << box.size.y << " leaves its form of " << size.x << " x " << size.y;
            const std::u16string text =
                skin.impl().find_form_node(form).find_control(control).find_string(u"Text").value_or(u"");
            if (!text.empty()) keys_.insert(text);
        }
    }

    // Controls that write a text never cover one another: one text would
    // be drawn over the other.
    void expect_texts_apart(skin::Properties& skin, const std::u16string& form) {
        std::vector<std::pair<std::u16string, Box>> texts;
        for (int i = 0; i < skin.get_control_count(form); ++i) {
            const std::u16string control = skin.get_control_entry(form, i).name;
            const Box box = box_of(skin, form, control);
            if (box.size.x <= 0 || box.size.y <= 0) continue;
            if (!skin.impl().find_form_node(form).find_control(control).find_string(u"Text")) continue;
            for (const auto& [other, other_box] : texts)
                EXPECT_FALSE(overlap(box, other_box))
                    << narrow(form) << ": " << narrow(control) << " covers " << narrow(other);
            texts.emplace_back(control, box);
        }
    }

    // The template a panel shows: it exists, it is as large as the panel
    // (its children are placed for that size), and it holds every child the
    // program builds in it, recursively.
    void expect_panel(skin::Properties& skin, const std::u16string& form, const std::string& panel) {
        SCOPED_TRACE(narrow(form) + "." + panel);
        const auto children = panel_children.find(panel);
        if (children == panel_children.end()) return;
        const std::u16string name = wide(panel);
        const std::u16string template_form = skin.get_string(form, name, u"FormTemplate", u"");
        ASSERT_FALSE(template_form.empty()) << "no FormTemplate";
        ASSERT_TRUE(skin.impl().select_form(template_form)) << "no template " << narrow(template_form);
        // A list places its rename field over a row itself; a panel's
        // children stand where its template puts them.
        if (!lists.count(panel)) {
            EXPECT_EQ(skin.get_form_point(template_form, u"Size", {0, 0}), box_of(skin, form, name).size)
                << "template " << narrow(template_form) << " is not the panel's size";
        }
        for (const char* child : children->second)
            EXPECT_TRUE(skin.impl().find_form_node(template_form).find_control(wide(child)))
                << narrow(template_form) << " lacks " << child;
        expect_controls_inside(skin, template_form);
        // Check boxes the program makes unfocusable only once they exist:
        // made wanting the focus, a Smartphone turns them into soft-key
        // menu items, off the form, unless the skin says otherwise.
        for (const char* indicator : {"chkVolume", "chkVAS"}) {
            if (skin.impl().find_form_node(template_form).find_control(wide(indicator))) {
                EXPECT_EQ(skin.get_string(template_form, wide(indicator), u"Action", u""), u"BUTTON_NO_MENU")
                    << indicator << " would leave a Smartphone's form";
            }
        }
        for (const char* child : children->second)
            if (skin.impl().find_form_node(template_form).find_control(wide(child)))
                expect_panel(skin, template_form, child);
    }

    // A list's bars and the parts of each bar are kinds of the skin.
    void expect_bar_kinds(skin::Properties& skin, const std::u16string& form, const std::u16string& list) {
        for (const char16_t* bar_property : {u"KindScroll", u"KindHScroll"}) {
            const std::u16string bar = skin.get_string(form, list, bar_property, u"");
            const skin::SkinNode bar_node = skin.impl().header()->find_kind(bar);
            ASSERT_TRUE(bar_node) << narrow(list) << " names no kind for " << narrow(bar_property);
            for (const char16_t* part : {u"KindMin", u"KindMax", u"KindSpace", u"KindTrack"}) {
                const auto kind = bar_node.find_string(part);
                ASSERT_TRUE(kind) << narrow(bar) << " has no " << narrow(part);
                EXPECT_TRUE(skin.impl().header()->find_kind(*kind)) << narrow(bar) << "." << narrow(part);
            }
        }
    }

    void expect_forms(skin::Properties& skin, const FormSpec* begin, const FormSpec* end) {
        const Point work = skin::get_work_area().size;
        for (const FormSpec* spec = begin; spec != end; ++spec) {
            SCOPED_TRACE(spec->form);
            const std::u16string form = wide(spec->form);
            ASSERT_TRUE(skin.impl().select_form(form)) << "no variant fits " << work.x << " x " << work.y;
            const Point size = skin.get_form_point(form, u"Size", {0, 0});
            if (spec->fills_work_area) {
                EXPECT_EQ(size, work) << "the form leaves part of the work area bare";
            }
            for (const char* control : spec->controls) {
                EXPECT_TRUE(skin.impl().find_form_node(form).find_control(wide(control))) << "lacks " << control;
                expect_panel(skin, form, control);
                if (lists.count(control)) expect_bar_kinds(skin, form, wide(control));
            }
            expect_controls_inside(skin, form);
            expect_texts_apart(skin, form);
        }
    }

    skin_testing::DrawingDevice device_;
    std::set<std::u16string> keys_;
};

TEST_P(ShippedSkins, HoldEveryFormAndControlTheProgramAsksFor) {
    const std::u16string main_path = install_skin(device_.device(), "default", "default.skin");
    const std::u16string dialogs_path = install_skin(device_.device(), "settings", "dialogs.skin");

    skin::Properties main_skin(main_path, screen(), {0, 0});
    ASSERT_TRUE(main_skin.has_skin());
    EXPECT_EQ(main_skin.impl().header()->version_tag(), u"Voxtrel_1.01");
    // No letters: one skin for both kinds of device.
    EXPECT_EQ(main_skin.impl().header()->platform_letters(), u"");
    EXPECT_TRUE(main_skin.check_version(u"Voxtrel_1.01", screen()));
    EXPECT_EQ(main_skin.impl().scale(), GetParam().scale);
    expect_forms(main_skin, std::begin(default_forms), std::end(default_forms));

    skin::Properties dialogs(dialogs_path, screen(), {0, 0});
    ASSERT_TRUE(dialogs.has_skin());
    EXPECT_EQ(dialogs.impl().header()->platform_letters(), u"");
    EXPECT_TRUE(dialogs.check_version(u"", screen()));
    EXPECT_EQ(dialogs.impl().scale(), GetParam().scale);
    expect_forms(dialogs, std::begin(dialog_forms), std::end(dialog_forms));

    // Every text a skin writes on a control is a key of both languages.
    for (const char* language : {"English.lng", "German.lng"}) {
        SCOPED_TRACE(language);
        fs::copy_file(bin / language, device_.device().host(std::string("Temp/") + language),
                      fs::copy_options::overwrite_existing);
        TextMap texts;
        ASSERT_TRUE(texts.parse_file(wide(std::string("\\Temp\\") + language)));
        for (const std::u16string& key : keys_)
            EXPECT_NE(texts.get(key, u"\x1"), u"\x1") << narrow(key) << " is no key of " << language;
    }
}

// In every layout of the main form the list's bounds for playing and
// recording leave the panel shown then alone, and the status line lies
// under every one of the list's bounds.
TEST_P(ShippedSkins, KeepTheListClearOfThePanels) {
    const std::u16string path = install_skin(device_.device(), "default", "default.skin");
    skin::Properties skin(path, screen(), {0, 0});
    ASSERT_TRUE(skin.has_skin());
    const auto box = [&](const char16_t* control) { return box_of(skin, u"FormMain", control); };
    EXPECT_FALSE(overlap(box(u"lstFiles_playsize"), box(u"panelPlay")));
    EXPECT_FALSE(overlap(box(u"lstFiles_recordsize"), box(u"panelRecord")));
    // The list's template is the narrowest the list asks to be: laid out in
    // a narrower place, the list would widen the whole form past the screen.
    const Point least = skin.get_form_point(u"FilesList", u"Size", {0, 0});
    for (const char16_t* list : {u"lstFiles", u"lstFiles_bigsize", u"lstFiles_playsize", u"lstFiles_recordsize"}) {
        SCOPED_TRACE(narrow(list));
        // A list too low for one row shows none.
        EXPECT_GE(box(list).size.y, skin.get_scaled_int(u"FormMain", u"lstFiles", u"ItemHeight", 0));
        EXPECT_GE(box(list).size.x, least.x);
        for (const char16_t* status : {u"frmDate", u"frmSize"}) EXPECT_FALSE(overlap(box(list), box(status)));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ShippedSkins, ::testing::ValuesIn(screens),
                         [](const ::testing::TestParamInfo<Screen>& screen) { return std::string(screen.param.name); });

// What a person sees of every form at every screen, staged by the shots
// script as the program fills the forms, against the reviewed pictures.
TEST(ShippedSkinShots, MatchTheReferencePictures) {
    testing_support::TempDevice device;
    const fs::path out = device.root() / "shots";
    const auto made = testing_support::run_tool(
        {"bash", (source / "assets/skins/default/shots.sh").string(), bin.string(), out.string()});
    ASSERT_EQ(made.status, 0) << made.out;
    const fs::path references = source / "tests/skin/data/shipped";
    std::set<std::string> expected, shot;
    for (const auto& entry : fs::directory_iterator(references)) expected.insert(entry.path().filename().string());
    for (const auto& entry : fs::directory_iterator(out)) shot.insert(entry.path().filename().string());
    EXPECT_EQ(shot, expected);
    for (const std::string& name : expected) {
        if (!shot.count(name)) continue;
        SCOPED_TRACE(name);
        // A few edge pixels of text may differ between font builds; a
        // missing 16 x 16 icon differs by some 200.
        const long differing = testing_support::differing_pixels(out / name, references / name);
        ASSERT_GE(differing, 0) << "compare failed";
        EXPECT_LE(differing, 40);
    }
}

}  // namespace
