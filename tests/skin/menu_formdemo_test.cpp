// formdemo's menu bars driven through devicectl as a person would: the
// right soft key's menu, the language submenu, a switch that retitles
// every open form, and the choice still there at the next start.
#include "tests/skin/form_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/host_files.h"
#include "tests/support/run_tool.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::eventually;

const std::string bin = VOXTREL_BIN_DIR;

testing_support::ToolResult devicectl(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), bin + "/devicectl");
    return testing_support::run_tool(arguments);
}

class FormDemoMenus : public ::testing::Test {
protected:
    FormDemoMenus() : device_(form_testing::headless_profile()) {
        ce::shutdown_display();
        form_testing::compile_into(device_, form_testing::test_skin_source, "forms");
    }
    ~FormDemoMenus() override {
        stop();
        devicectl({"shell", "stop"});
    }
    void start() {
        fs::remove(device_.host("Temp/formdemo.txt"));
        std::vector<std::string> args{bin + "/formdemo", device_.host("Temp/forms.skin").string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&demo_, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        ASSERT_TRUE(noted("outer shown"));
    }
    void stop() {
        if (demo_ <= 0) return;
        ::kill(demo_, SIGKILL);
        ::waitpid(demo_, nullptr, 0);
        demo_ = -1;
    }
    bool noted(const std::string& text) const {
        return eventually([&] {
            return testing_support::read_file(device_.host("Temp/formdemo.txt")).find(text + "\n") != std::string::npos;
        });
    }
    // Waits until `devicectl menu` shows every line.
    bool menu_shows(const std::vector<std::string>& lines, std::string* seen) {
        return eventually([&] {
            *seen = devicectl({"menu"}).out;
            for (const std::string& line : lines)
                if (seen->find(line) == std::string::npos) return false;
            return true;
        });
    }
    bool titles_are(const std::vector<std::string>& titles, std::string* seen) {
        return eventually([&] {
            *seen = devicectl({"windows"}).out;
            for (const std::string& title : titles)
                if (seen->find("PellardClass_FormDemo\t" + title + "\t") == std::string::npos) return false;
            return true;
        });
    }
    void run(const std::vector<std::string>& arguments) {
        const auto r = devicectl(arguments);
        ASSERT_EQ(r.status, 0) << r.out;
    }

    testing_support::TempDevice device_;
    pid_t demo_ = -1;
};

TEST_F(FormDemoMenus, TheLanguageMenuSwitchesEveryOpenFormAndTheChoiceStays) {
    start();
    std::string seen;
    ASSERT_TRUE(menu_shows({"softkey\tleft\tOpen\t", "softkey\tright\tOptions\tenabled\tmenu"}, &seen)) << seen;
    run({"softkey", "left"});  // the inner form over the outer one
    ASSERT_TRUE(noted("inner shown"));
    ASSERT_TRUE(menu_shows({"softkey\tleft\tBack\t"}, &seen)) << seen;
    run({"softkey", "right"});
    ASSERT_TRUE(menu_shows({"item\tQuit\t", "item\tLanguage\tunchecked\tenabled\tsubmenu"}, &seen)) << seen;
    run({"menu", "choose", "Language"});
    ASSERT_TRUE(menu_shows({"item\tGerman\tunchecked", "item\tenglish\tchecked"}, &seen)) << seen;
    run({"menu", "choose", "German"});
    ASSERT_TRUE(noted("language German"));
    EXPECT_TRUE(titles_are({"Formularvorschau", "Inneres Formular"}, &seen)) << seen;
    EXPECT_TRUE(menu_shows({"softkey\tleft\tZur", "softkey\tright\tOptionen\t"}, &seen)) << seen;

    // The next start speaks German at once.
    stop();
    devicectl({"shell", "stop"});
    start();
    EXPECT_TRUE(titles_are({"Formularvorschau"}, &seen)) << seen;
    run({"softkey", "right"});
    ASSERT_TRUE(menu_shows({"item\tBeenden\t", "item\tSprache\t"}, &seen)) << seen;
    run({"menu", "choose", "Beenden"});
    EXPECT_TRUE(eventually([&] { return ::waitpid(demo_, nullptr, WNOHANG) == demo_; }));
    demo_ = -1;
}

}  // namespace
