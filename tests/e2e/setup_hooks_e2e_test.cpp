// The hooks of setup.dll as the installer calls them, each scenario in a
// process of its own (the library keeps its own copy of the platform, which
// reads the device once).
#include "foundation/app_notification.h"
#include "foundation/hardware_key.h"
#include "foundation/log.h"
#include "foundation/platform_detection.h"
#include "foundation/registry.h"
#include "platform/device/special_folders.h"
#include "setup/setup_hooks.h"
#include "tests/e2e/support.h"
#include "tests/support/temp_device.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const char16_t* const install_dir = u"\\Program Files\\Voxtrel";

struct Hooks {
    InstallExitFn install_exit;
    UninstallInitFn uninstall_init;
};

// Runs body with the library's hooks in a child process; true when the
// child got them and ended normally.
bool with_setup(const std::function<void(const Hooks&)>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        void* lib = ::dlopen(e2e::bin("setup.dll").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) ::_exit(10);
        Hooks h{reinterpret_cast<InstallExitFn>(::dlsym(lib, "Install_Exit")),
                reinterpret_cast<UninstallInitFn>(::dlsym(lib, "Uninstall_Init"))};
        if (!h.install_exit || !h.uninstall_init || ::dlsym(lib, "DllMain") || ::dlsym(lib, "get_log")) ::_exit(11);
        body(h);
        ::_exit(0);
    }
    return e2e::wait_for(pid) == 0;
}

void install(const Hooks& h, const char16_t* dir = install_dir) {
    h.install_exit(nullptr, dir, 0, 0, 0, 0, 0);
}
void uninstall(const Hooks& h) {
    h.uninstall_init(nullptr, install_dir);
}

class SetupHooks : public ::testing::TestWithParam<const char*> {
protected:
    static ce::DeviceProfile profile() {
        auto p = ce::default_device_profile();
        p.set("platform", GetParam());
        return p;
    }
    SetupHooks() : device_(profile()) {}
    void SetUp() override {
        forget_platform_detection_for_testing();  // this process looks at the keys too
        ASSERT_TRUE(ce::create_device_folders());
        fs::create_directories(device_.host("Program Files/Voxtrel"));
        ASSERT_TRUE(write_registry_dword(u"HKEY_CURRENT_USER\\Software\\QUARN", u"Log", 1));
        ASSERT_TRUE(
            write_registry_string(u"HKEY_LOCAL_MACHINE\\Software\\Apps\\QUARN Voxtrel", u"InstallDir", install_dir));
        std::ofstream(folder() / "Voxtrel.lnk") << "35#\"\\Program Files\\Voxtrel\\Voxtrel.exe\"";
    }
    bool smartphone() const { return std::string(GetParam()) == "Smartphone"; }
    fs::path folder() const {
        return device_.host(smartphone() ? "Windows/Start Menu" : "Windows/Start Menu/Programs");
    }
    void language(const std::string& text) { std::ofstream(device_.host("Program Files/Voxtrel/chinese.lng")) << text; }
    // The library's log, without the platform-detection lines.
    std::string log() const {
        std::istringstream all(e2e::read_device_log(device_.host("Temp/e2e_tests.txt")));
        std::string kept;
        for (std::string line; std::getline(all, line);)
            if (line.rfind("static_capability_is_smartphone=", 0) != 0) kept += line + "\n";
        return kept;
    }
    std::vector<std::string> shortcuts() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder()))
            if (e.is_regular_file()) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    testing_support::TempDevice device_;
};

const std::string portal = VOXTREL_PORTAL_ID;

TEST_P(SetupHooks, InstallMakesTheQuickRecordShortcutOnlyOnASmartphone) {
    ASSERT_TRUE(with_setup([](const Hooks& h) { install(h); }));
    const std::vector<std::string> expected_shortcuts =
        smartphone() ? std::vector<std::string>{"Voxtrel Quick Record.lnk", "Voxtrel.lnk"}
                     : std::vector<std::string>{"Voxtrel.lnk"};
    EXPECT_EQ(shortcuts(), expected_shortcuts);
    // Without chinese.lng nothing is moved; a Pocket PC tries only the
    // program shortcut.
    const std::string expected = smartphone()
                                     ? "Hello 1\nchinese.lng not found\nHello 2\nchinese.lng not found\nHello 3\n"
                                     : "Hello 1\nHello 2\nchinese.lng not found\nHello 3\n";
    EXPECT_NE(log().find(expected), std::string::npos) << log();
}

TEST_P(SetupHooks, TheRightPortalTranslatesTheShortcutsAndRemovalGivesTheNamesBack) {
    language("PORTAL=" + portal + "\nskin_ProgramName=Luyin\nskin_QuickRecordLnk=Kuai Luyin\n");
    ASSERT_TRUE(with_setup([](const Hooks& h) { install(h); }));
    const std::vector<std::string> translated =
        smartphone() ? std::vector<std::string>{"Kuai Luyin.lnk", "Luyin.lnk"} : std::vector<std::string>{"Luyin.lnk"};
    EXPECT_EQ(shortcuts(), translated);
    EXPECT_NE(log().find("PORTAL is {" + portal + "}\n"), std::string::npos) << log();
    ASSERT_TRUE(with_setup([](const Hooks& h) { uninstall(h); }));
    // Back to its English name; the quick-record shortcut is deleted.
    EXPECT_EQ(shortcuts(), std::vector<std::string>{"Voxtrel.lnk"});
}

TEST_P(SetupHooks, AnotherPortalOrAMissingKeyDecideTheName) {
    struct Case {
        std::string language;
        std::string shortcut;
    };
    const Case cases[] = {
        {"PORTAL=ELSEWHERE\nskin_ProgramName=Luyin\n", "Voxtrel.lnk"},
        {"skin_ProgramName=Luyin\n", "Voxtrel.lnk"},                             // no PORTAL at all
        {"PORTAL=" + portal + "\n", "skin_ProgramName.lnk"},                     // the key itself
        {"PORTAL=" + portal + "\nskin_ProgramName=..\\..\\x\n", "Voxtrel.lnk"},  // not a file name: refused
    };
    for (const auto& c : cases) {
        fs::remove_all(folder());
        fs::create_directories(folder());
        std::ofstream(folder() / "Voxtrel.lnk") << "1#x";
        language(c.language);
        ASSERT_TRUE(with_setup([](const Hooks& h) { install(h); }));
        const auto names = shortcuts();
        EXPECT_NE(std::find(names.begin(), names.end(), c.shortcut), names.end()) << c.language;
    }
}

TEST_P(SetupHooks, AMissingFolderIsLogged) {
    ASSERT_TRUE(with_setup([](const Hooks& h) { install(h, nullptr); }));
    EXPECT_NE(log().find("Dir is NULL\n"), std::string::npos) << log();
}

TEST_P(SetupHooks, RemovalResetsTheProgramsButtonsAndStopsTheNotification) {
    const std::u16string ours = u"\"\\Program Files\\Voxtrel\\VoxtrelCommands.exe\" record";
    const std::u16string lower = u"\\Apps\\voxtrel-like.exe";  // the name in lower case only
    if (smartphone()) {
        std::ofstream(device_.host("Windows/Long_HOME.lnk")) << "19#\\Apps\\voicenote.exe";
        std::ofstream(device_.host("Windows/Long_POC.lnk"))
            << std::to_string(lower.size()) + "#\\Apps\\voxtrel-like.exe";
        HardwareKey key(u"Hold Home", u"%windows%/Long_HOME.lnk");
        key.load();
        ASSERT_TRUE(key.assign(ours));
    } else {
        for (const auto& [sub, command] : {std::pair{u"40C1", ours}, std::pair{u"40C2", lower}}) {
            ASSERT_TRUE(write_registry_string(hardware_keys_root + u"\\" + sub, u"ResetCmd", u"\\Apps\\calendar.exe"));
            ASSERT_TRUE(write_registry_string(hardware_keys_root + u"\\" + sub, u"", command));
        }
    }
    // Uninstall without a registered notification goes on all the same; a
    // registered one is stopped.
    for (bool registered : {false, true}) {
        if (registered) {
            ASSERT_TRUE(set_app_notification(u"QuarnVoxtrel.Call", ours));
        }
        // What this process did above logged, so it holds the log file; the
        // installer's library can only write it once it is let go.
        ASSERT_TRUE(write_registry_dword(u"HKEY_CURRENT_USER\\Software\\QUARN", u"Log", 0));
        get_log();
        ASSERT_TRUE(write_registry_dword(u"HKEY_CURRENT_USER\\Software\\QUARN", u"Log", 1));
        ASSERT_TRUE(with_setup([](const Hooks& h) { uninstall(h); }));
        EXPECT_NE(log().find("Bye 5\n"), std::string::npos) << log();
    }
    EXPECT_TRUE(stop_app_notification(u"QuarnVoxtrel.Call"));  // gone already: "not found" counts as stopped
    std::vector<HardwareKey> keys = list_hardware_keys();
    for (auto& k : keys) k.load();
    ASSERT_EQ(keys.size(), 2u);
    for (const auto& k : keys) {
        EXPECT_EQ(k.command().find(u"Voxtrel"), std::u16string::npos);
        if (k.command().find(u"voxtrel") != std::u16string::npos) {
            EXPECT_EQ(k.command(), lower);
        }
    }
    if (smartphone()) {
        EXPECT_EQ(e2e::read_file(device_.host("Windows/Long_HOME.lnk")), "19#\\Apps\\voicenote.exe");
    }
}

INSTANTIATE_TEST_SUITE_P(Platforms, SetupHooks, ::testing::Values("PocketPC", "Smartphone"));

}  // namespace
