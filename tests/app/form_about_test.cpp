// The About form: its links start the device's browser with the address as
// one argument and leave nothing open behind them; its close and exit
// buttons end the form and only the form.
#include "app/form_about.h"
#include "platform/device/device.h"
#include "platform/kernel/handles.h"
#include "platform/window/window_table.h"
#include "tests/app/form_dialogs_fixture.h"
#include "tests/support/device_log.h"
#include "tests/support/eventually.h"
#include "tests/support/host_files.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using namespace dialogs_testing;
namespace fs = std::filesystem;

// An address a shell would take apart: blanks, quotes, "&", "$(...)", ";".
const std::string tricky_address = "http://example.org/a?b=1&c=$(touch pwned) 'x';ls";

class FormAboutTest : public DialogsTest {
protected:
    FormAboutTest() : dialogs_(open_skin("about.skinsrc", "dialogs")) {
        // The device's browser, and a host handler that writes down each
        // argument it gets on a line of its own.
        const auto browser = device_.host("Windows/iexplore.exe");
        fs::create_directories(browser.parent_path());
        fs::copy_file(std::string(VOXTREL_BIN_DIR) + "/shell-standin", browser, fs::copy_options::overwrite_existing);
        ::chmod(browser.c_str(), 0700);
        const auto stub = device_.host("host-open");
        std::ofstream(stub) << "#!/bin/sh\n{ echo '== open'; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> \""
                            << calls_file().string() << "\"\n";
        ::chmod(stub.c_str(), 0700);
        auto profile = ce::device_profile();
        profile.set("open_handler", stub.string());
        profile.save(ce::device_profile_path());
        // The links' language: the logo's address, and none for the company.
        std::ofstream(device_.host("Temp/about.lng")) << "LOGO_URL=" << tricky_address << "\n";
        EXPECT_TRUE(dialogs_.load_language(u"\\Temp\\about.lng"));
    }

    fs::path calls_file() const { return device_.host("host-calls.txt"); }
    std::string calls() const { return testing_support::read_file(calls_file()); }
    std::string wait_for_calls(std::size_t length) const {
        testing_support::eventually([&] { return calls().size() >= length; }, 10000);
        return calls();
    }

    skin::Properties& dialogs_;
};

// Taps at the middle of each control of the test skin.
const Input logo = tap(120, 115), company = tap(120, 155), close_button = tap(60, 195), exit_button = tap(180, 195),
            product = tap(120, 15);

TEST_F(FormAboutTest, LinksOpenTheirAddressAsOneArgumentAndTheFormStaysOpen) {
    const struct {
        const char* name;
        Input link;
        std::string argument;
    } cases[] = {
        {"logo", logo, tricky_address},
        // A key the language lacks goes to the browser as it is.
        {"company, without an address", company, "QUARN_URL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(calls_file());
        FormAbout form(nullptr, dialogs_, u"FormAbout", about_product_text());
        send_inputs(form.window(), {c.link});
        EXPECT_TRUE(ce::IsWindowVisible(form.window()));
        const std::string expected = "== open\n" + c.argument + "\n";
        EXPECT_EQ(wait_for_calls(expected.size()), expected);
    }
    EXPECT_FALSE(fs::exists(device_.host("pwned")));
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(FormAboutTest, ALinkLeavesNoHandleOpen) {
    FormAbout form(nullptr, dialogs_, u"FormAbout", about_product_text());
    // Handles count up by 4: any handle the taps leave open lies above this one.
    const ce::HANDLE before = ce::register_handle(std::make_shared<ce::KernelObject>());
    ce::CloseHandle(before);
    send_inputs(form.window(), {logo, logo, company});
    wait_for_calls(3 * std::string("== open\n").size());
    const auto first = reinterpret_cast<std::uintptr_t>(before);
    for (std::uintptr_t id = first + 4; id <= first + 4 * 64; id += 4)
        EXPECT_EQ(ce::object_of_handle(reinterpret_cast<ce::HANDLE>(id)), nullptr) << "handle " << id;
}

TEST_F(FormAboutTest, WithoutABrowserALinkChangesNothing) {
    fs::remove(device_.host("Windows/iexplore.exe"));
    FormAbout form(nullptr, dialogs_, u"FormAbout", about_product_text());
    send_inputs(form.window(), {logo});
    EXPECT_TRUE(ce::IsWindowVisible(form.window()));
    // Nothing is shown for it, and nothing reached the host.
    EXPECT_EQ(ce::FindWindow(u"Dialog", nullptr), nullptr);
    EXPECT_EQ(calls(), "");
    EXPECT_NE(testing_support::read_file(device_.host(".device/shell.log")).find("iexplore.exe"), std::string::npos);
}

TEST_F(FormAboutTest, CloseAndExitEndTheFormOnly) {
    const struct {
        const char* name;
        std::vector<Input> inputs;
        bool visible;
    } cases[] = {
        {"close", {close_button}, false},
        {"exit", {exit_button}, false},
        {"the product line", {product}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormAbout form(nullptr, dialogs_, u"FormAbout", about_product_text());
        send_inputs(form.window(), c.inputs);
        EXPECT_EQ(ce::IsWindowVisible(form.window()) != 0, c.visible);
    }
    EXPECT_EQ(calls(), "");
}

TEST_F(FormAboutTest, ShowsTheProductTextAndNoLinkTakesTheFocus) {
    FormAbout form(nullptr, dialogs_, u"FormAbout", about_product_text());
    auto* label = child_named<skin::ControlLabel>(form, u"frmProduct");
    ASSERT_TRUE(label);
    EXPECT_EQ(narrow(label->text()), "QUARN Voxtrel 1.01");
    for (const char16_t* name : {u"btnLOGO", u"btnQUARN", u"btnClose", u"btnExit"}) {
        auto* button = child_named<skin::ControlButtonBase>(form, name);
        ASSERT_TRUE(button) << narrow(name);
        EXPECT_FALSE(button->wants_focus()) << narrow(name);
    }
}

TEST_F(FormAboutTest, TheLogShowsHowFarConstructionCame) {
    testing_support::DeviceLog log_on;
    ASSERT_TRUE(log_on.on());
    FormAbout form(nullptr, dialogs_, u"FormAbout", about_product_text());
    // Each line is flushed at once: it is in the file while the form lives.
    const std::string log = testing_support::read_device_log(device_.host("Temp/app_tests.txt"));
    std::size_t at = 0;
    for (const char* line : {"FormAbout 111\n", "FormAbout 1\n", "FormAbout 2\n", "FormAbout 3\n"}) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " after " << at << " in\n" << log;
        at = found + std::strlen(line);
    }
}

}  // namespace

namespace {

// The shipped About form, in each shipped language, on each shipped screen:
// every wrapped text has room for all its lines (a cut third line was the
// German blurb on a small Smartphone).
struct ShippedScreen {
    const char* name;
    const char* platform;
    int width, height, dpi;
    const char* language;
};

void PrintTo(const ShippedScreen& s, std::ostream* os) {
    *os << s.name;
}

class ShippedAbout : public DialogsTest, public ::testing::WithParamInterface<ShippedScreen> {
protected:
    ShippedAbout()
        : DialogsTest(form_testing::headless_profile(GetParam().platform, GetParam().width, GetParam().height,
                                                     GetParam().dpi)) {}
};

TEST_P(ShippedAbout, EveryWrappedTextHasRoomForItsLines) {
    const fs::path bin = VOXTREL_BIN_DIR;
    const fs::path folder = device_.host("Temp/settings");
    fs::create_directories(folder);
    fs::copy(bin / "skins/settings", folder, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    const std::string language = std::string(GetParam().language) + ".lng";
    fs::copy_file(bin / language, device_.host("Temp/" + language), fs::copy_options::overwrite_existing);
    skin::Properties dialogs(u"\\Temp\\settings\\dialogs.skin", skin::get_screen_size(), skin::Point{0, 0});
    ASSERT_TRUE(dialogs.has_skin());
    ASSERT_TRUE(dialogs.load_language(u"\\Temp\\" + std::u16string(language.begin(), language.end())));
    FormAbout form(nullptr, dialogs, u"FormAbout", about_product_text());
    int wrapped = 0;
    for (skin::Control* child : form.children()) {
        auto* label = dynamic_cast<skin::ControlLabel*>(child);
        if (!label || !label->wrap() || label->text().empty()) continue;
        ++wrapped;
        const int line = label->font().text_extent(u"Ag").y;
        const int room = label->size().y - label->border_min().y - label->border_max().y;
        EXPECT_LE(int(label->lines().size()) * line, room)
            << narrow(label->name()) << ": " << label->lines().size() << " lines of " << line << " in " << room;
    }
    EXPECT_GT(wrapped, 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, ShippedAbout,
                         ::testing::Values(ShippedScreen{"ppc_240x320_en", "PocketPC", 240, 320, 96, "English"},
                                           ShippedScreen{"ppc_240x320_de", "PocketPC", 240, 320, 96, "German"},
                                           ShippedScreen{"ppc_480x640_de", "PocketPC", 480, 640, 192, "German"},
                                           ShippedScreen{"ppc_320x240_de", "PocketPC", 320, 240, 96, "German"},
                                           ShippedScreen{"ppc_640x480_de", "PocketPC", 640, 480, 192, "German"},
                                           ShippedScreen{"sp_176x220_en", "Smartphone", 176, 220, 96, "English"},
                                           ShippedScreen{"sp_176x220_de", "Smartphone", 176, 220, 96, "German"},
                                           ShippedScreen{"sp_240x320_de", "Smartphone", 240, 320, 96, "German"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
