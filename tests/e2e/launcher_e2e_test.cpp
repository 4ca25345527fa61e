// The launcher between real processes of one device, with a stand-in for the
// recorder installed as Voxtrel.exe next to it (e2e-recorder): it starts the
// recorder or hands the running one its command line, one recorder however
// many launchers start at once, and a splash that shows while the recorder
// starts and goes when its window exists.
#include "tests/e2e/support.h"
#include "tests/launcher/placeholder_bmp.h"
#include "tests/support/devicectl.h"
#include "tests/support/image_compare.h"
#include "tests/support/run_tool.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_device.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using e2e::bin;
using testing_support::devicectl;
using testing_support::eventually;

const std::string launcher_device_path = "\\Program Files\\Voxtrel\\VoxtrelCommands.exe";

class Launcher : public ::testing::Test {
protected:
    Launcher() {
        fs::create_directories(folder());
        fs::copy_file(bin("VoxtrelCommands.exe"), folder() / "VoxtrelCommands.exe");
        fs::copy_file(bin("e2e-recorder"), folder() / "Voxtrel.exe");
    }
    ~Launcher() override {
        // Whatever recorder is left, and the shell the splash brought.
        for (const auto& line : notes())
            if (line.rfind("pid ", 0) == 0) ::kill(std::stoi(line.substr(4)), SIGKILL);
        devicectl("shell stop");
    }
    fs::path folder() const { return device_.host("Program Files/Voxtrel"); }
    // The art's splash when the build has one, else a placeholder; its size.
    std::pair<int, int> install_splash() {
        const fs::path art = bin("splash.bmp");
        if (fs::exists(art)) {
            fs::copy_file(art, folder() / "splash.bmp");
            const std::string bytes = testing_support::read_file(art);
            auto le32 = [&](std::size_t at) {
                return int(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8 |
                           std::uint8_t(bytes[at + 2]) << 16 | std::uint8_t(bytes[at + 3]) << 24);
            };
            return {le32(18), std::abs(le32(22))};
        }
        launcher_testing::write_placeholder_bmp(folder() / "splash.bmp", 120, 80);
        return {120, 80};
    }
    pid_t launch(const std::string& command_line) {
        std::vector<std::string> argv{(folder() / "VoxtrelCommands.exe").string()};
        if (!command_line.empty()) argv.push_back(command_line);  // the shell's one argument
        return e2e::spawn(argv);
    }
    std::vector<std::string> notes() const { return e2e::lines_of(device_.host("recorder.txt")); }
    std::vector<std::string> noted(const std::string& kind) const {
        std::vector<std::string> out;
        for (const auto& line : notes())
            if (line.rfind(kind + " ", 0) == 0) out.push_back(line.substr(kind.size() + 1));
        return out;
    }
    bool has_note(const std::string& line) const {
        const auto n = notes();
        return std::find(n.begin(), n.end(), line) != n.end();
    }
    // How often the shell was asked to start the recorder.
    int recorder_starts() const {
        const std::string log = testing_support::read_file(device_.host(".device/shell.log"));
        int n = 0;
        for (std::size_t at = 0; (at = log.find("\\Voxtrel\\Voxtrel.exe", at)) != std::string::npos; ++at) ++n;
        return n;
    }
    // The splash as `devicectl windows` lists it ("visible" or "hidden"), or
    // empty when there is none.
    std::string splash_state() const {
        const auto r = devicectl("windows");
        std::size_t start = 0;
        while (start < r.out.size()) {
            std::size_t end = r.out.find('\n', start);
            if (end == std::string::npos) end = r.out.size();
            const std::string line = r.out.substr(start, end - start);
            if (line.find("\tVoxtrelCommands\tVoxtrel") != std::string::npos)
                return line.find("\tvisible\t") != std::string::npos ? "visible" : "hidden";
            start = end + 1;
        }
        return "";
    }
    void quit_recorder() {
        EXPECT_EQ(e2e::wait_for(launch("quit")), 0);
        EXPECT_TRUE(eventually([&] { return has_note("received quit"); }));
    }

    testing_support::TempDevice device_;
};

struct Start {
    std::string command_line;
    bool splash;  // the launcher waits for the recorder's window
};

void PrintTo(const Start& c, std::ostream* os) {
    *os << '"' << c.command_line << '"';
}

class LauncherStarts : public Launcher, public ::testing::WithParamInterface<Start> {};

TEST_P(LauncherStarts, TheRecorderWithTheSameCommandLineWhenNoneRuns) {
    install_splash();
    testing_support::ScopedEnv slow_start("VOXTREL_E2E_STARTUP_MS", "1500");
    const pid_t launcher = launch(GetParam().command_line);
    EXPECT_EQ(e2e::wait_for(launcher), 0);
    // Only the splash keeps the launcher until the recorder's window exists;
    // without one it ends as soon as it has asked for the start.
    EXPECT_EQ(!noted("started").empty(), GetParam().splash);
    ASSERT_TRUE(eventually([&] { return !noted("started").empty(); }));
    EXPECT_EQ(noted("started"), std::vector<std::string>{GetParam().command_line});
    EXPECT_TRUE(noted("forwarded").empty());
    EXPECT_EQ(recorder_starts(), 1);
    quit_recorder();
}

INSTANTIATE_TEST_SUITE_P(Launcher, LauncherStarts,
                         ::testing::Values(Start{"call", false}, Start{"record", true}, Start{"", true},
                                           Start{"recording", true}, Start{"Record", false},
                                           Start{"frobnicate now", false}));

struct Forward {
    std::string command_line;
    std::string received;
};

void PrintTo(const Forward& c, std::ostream* os) {
    *os << '"' << c.command_line << '"';
}

class LauncherForwards : public Launcher, public ::testing::WithParamInterface<Forward> {};

TEST_P(LauncherForwards, ToTheRunningRecorderWithoutASecondOneOrASplash) {
    install_splash();
    EXPECT_EQ(e2e::wait_for(launch("call")), 0);
    ASSERT_TRUE(eventually([&] { return has_note("started call"); }));
    EXPECT_EQ(e2e::wait_for(launch(GetParam().command_line)), 0);
    EXPECT_EQ(noted("received"), std::vector<std::string>{GetParam().received});
    EXPECT_EQ(noted("started"), std::vector<std::string>{"call"});
    EXPECT_EQ(recorder_starts(), 1);
    EXPECT_EQ(splash_state(), "");
    quit_recorder();
}

INSTANTIATE_TEST_SUITE_P(Launcher, LauncherForwards,
                         ::testing::Values(Forward{"call", "call"}, Forward{"record", "record"},
                                           Forward{"", "%CommandLineEmpty%"}, Forward{"stop", "stop"},
                                           Forward{"frobnicate now", "frobnicate now"}));

TEST_F(Launcher, TwentyAtOnceGiveOneRecorderAndDeliverEveryCommand) {
    install_splash();
    testing_support::ScopedEnv slow_start("VOXTREL_E2E_STARTUP_MS", "300");
    std::vector<pid_t> pids;
    std::set<std::string> sent;
    for (int i = 0; i < 20; ++i) {
        const std::string command = (i % 2 ? "record " : "call ") + std::to_string(i);
        sent.insert(command);
        pids.push_back(launch(command));
    }
    for (pid_t p : pids) EXPECT_EQ(e2e::wait_for(p), 0);
    // Every command line reaches the one recorder: the one it started with
    // or one it received. A launcher that slipped in between another's
    // start request and the recorder's own check starts a second recorder,
    // which finds the first and hands it the line.
    ASSERT_TRUE(eventually([&] { return noted("started").size() + noted("received").size() >= 20; }, 30000));
    EXPECT_EQ(noted("started").size(), 1u);
    std::multiset<std::string> delivered;
    for (const auto& c : noted("started")) delivered.insert(c);
    for (const auto& c : noted("received")) delivered.insert(c);
    EXPECT_EQ(delivered, std::multiset<std::string>(sent.begin(), sent.end()));
    EXPECT_EQ(recorder_starts(), 1 + int(noted("forwarded").size()));
    std::printf("recorder starts for 20 launchers: %d\n", recorder_starts());
    quit_recorder();
}

// Pixels of the screenshot's rectangle that differ from the picture.
long differing_pixels(const fs::path& shot, const fs::path& picture, int x, int y, int w, int h) {
    const std::string crop =
        std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y);
    const fs::path cut = shot.parent_path() / "cut.png";
    if (testing_support::run_tool({"convert", shot.string(), "-crop", crop, "+repage", cut.string()}).status != 0)
        return -1;
    return testing_support::differing_pixels(cut.string(), picture.string());
}

TEST_F(Launcher, TheSplashShowsCentredWhileTheRecorderStartsAndGoesWithItsWindow) {
    const auto [width, height] = install_splash();
    testing_support::ScopedEnv slow_start("VOXTREL_E2E_STARTUP_MS", "4000");
    const pid_t launcher = launch("record");
    ASSERT_TRUE(eventually([&] { return splash_state() == "visible"; }));
    const fs::path shot = device_.host("splash.png");
    ASSERT_EQ(devicectl("screenshot " + shot.string()).status, 0);
    // The device's screen is 240 x 320.
    EXPECT_EQ(differing_pixels(shot, folder() / "splash.bmp", (240 - width) / 2, (320 - height) / 2, width, height), 0);
    ASSERT_TRUE(noted("started").empty()) << "the recorder was quicker than the screenshot";
    ASSERT_TRUE(eventually([&] { return has_note("started record"); }));
    const auto window_up = std::chrono::steady_clock::now();
    EXPECT_EQ(e2e::wait_for(launcher), 0);
    // Looked for every second: gone within about one second of the window.
    EXPECT_LT(std::chrono::steady_clock::now() - window_up, std::chrono::milliseconds(2500));
    EXPECT_EQ(splash_state(), "");
    quit_recorder();
}

TEST_F(Launcher, WithoutThePictureItWaitsForTheRecorderAllTheSame) {
    testing_support::ScopedEnv slow_start("VOXTREL_E2E_STARTUP_MS", "2500");
    const pid_t launcher = launch("");
    ASSERT_TRUE(eventually([&] { return splash_state() != ""; }));
    EXPECT_EQ(e2e::wait_for(launcher), 0);
    EXPECT_EQ(noted("started"), std::vector<std::string>{""});
    EXPECT_EQ(splash_state(), "");
    quit_recorder();
}

TEST_F(Launcher, WritesItsOwnLogWhenLoggingIsOnAndLeavesTheLogKeyBehind) {
    fs::create_directories(device_.host("Temp"));
    EXPECT_NE(devicectl("reg get HKEY_CURRENT_USER\\Software\\QUARN").status, 0);
    EXPECT_EQ(e2e::wait_for(launch("call")), 0);
    ASSERT_TRUE(eventually([&] { return has_note("started call"); }));
    // Reading the switch made the key, empty.
    EXPECT_EQ(devicectl("reg get HKEY_CURRENT_USER\\Software\\QUARN").status, 0);
    ASSERT_EQ(devicectl("reg set HKEY_CURRENT_USER\\Software\\QUARN Log dword 1").status, 0);
    EXPECT_EQ(e2e::wait_for(launch("record")), 0);
    EXPECT_EQ(noted("received"), std::vector<std::string>{"record"});
    const std::string log = e2e::read_device_log(device_.host("Temp/VoxtrelCommands.exe.txt"));
    EXPECT_NE(log.find("Application::show_running_instance_open_bracket cmd_line=record\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Application::EnumProc window found 2\n"), std::string::npos) << log;
    quit_recorder();
}

// devicectl start finds the program however it is named (a device path, a
// file of \Program Files with or without ".exe", a Start-menu shortcut), and
// hands its arguments over as the one command line.
struct Named {
    std::string arguments;
    std::string expected;  // what the recorder starts with
};

void PrintTo(const Named& c, std::ostream* os) {
    *os << '"' << c.arguments << '"';
}

class DevicectlStart : public Launcher, public ::testing::WithParamInterface<Named> {};

TEST_P(DevicectlStart, RunsTheInstalledProgramWithItsArguments) {
    // A Start-menu shortcut as the quick-record one: the command, then '?'
    // and the icon's source.
    const std::string target = "\"" + launcher_device_path + "\" record?\\Program Files\\Voxtrel\\Voxtrel.exe,0";
    fs::create_directories(device_.host("Windows/Start Menu/Programs"));
    std::ofstream(device_.host("Windows/Start Menu/Programs/Quick Record.lnk"))
        << std::to_string(target.size()) << "#" << target;
    // Into a file: the recorder it starts keeps devicectl's output open.
    const fs::path out = device_.host("devicectl.txt");
    std::vector<std::string> argv{bin("devicectl"), "start"};
    for (auto& word : testing_support::words(GetParam().arguments)) argv.push_back(word);
    EXPECT_EQ(e2e::wait_for(e2e::spawn(argv, out.string())), 0);
    const std::string said = testing_support::read_file(out);
    EXPECT_EQ(said.rfind("started ", 0), 0u) << said;
    ASSERT_TRUE(eventually([&] { return !noted("started").empty(); }));
    EXPECT_EQ(noted("started"), std::vector<std::string>{GetParam().expected});
    quit_recorder();
}

INSTANTIATE_TEST_SUITE_P(Launcher, DevicectlStart,
                         ::testing::Values(Named{"--wait '" + launcher_device_path + "' call", "call"},
                                           Named{"--wait VoxtrelCommands.exe call", "call"},
                                           Named{"--wait voxtrelcommands record now", "record now"},
                                           Named{"--wait 'Quick Record' again", "record again"},
                                           // the recorder itself runs on: no waiting for it
                                           Named{"Voxtrel.exe", ""}, Named{"Voxtrel.exe stop", "stop"}));

// A script that reads what devicectl says through a pipe must get its end
// when devicectl ends, not when the program it started ends.
TEST_F(Launcher, DevicectlStartLeavesItsOutputToItselfWithoutWaiting) {
    testing_support::ToolOptions options;
    options.timeout_ms = 10000;
    const auto said = testing_support::run_tool({bin("devicectl"), "start", "Voxtrel.exe", "stop"}, options);
    EXPECT_FALSE(said.timed_out);
    EXPECT_EQ(said.status, 0) << said.out;
    EXPECT_EQ(said.out.rfind("started ", 0), 0u) << said.out;
    ASSERT_TRUE(eventually([&] { return !noted("started").empty(); }));
    quit_recorder();
}

TEST_F(Launcher, DevicectlStartSaysWhatItCannotStart) {
    struct Row {
        std::string arguments;
        std::string message;
    };
    const Row rows[] = {
        {"start Nothing", "cannot start Nothing: no such program"},
        {"start '\\Program Files\\Voxtrel\\Missing.exe' call",
         "cannot start \\Program Files\\Voxtrel\\Missing.exe call: no such program"},
        {"start", "usage: start [--wait] PROGRAM [ARGS...]"},
        {"start --wait", "usage: start [--wait] PROGRAM [ARGS...]"},
    };
    for (const auto& row : rows) {
        const auto r = devicectl(row.arguments);
        EXPECT_EQ(r.status, 1) << row.arguments;
        EXPECT_NE(r.out.find(row.message), std::string::npos) << row.arguments << ": " << r.out;
    }
    EXPECT_TRUE(notes().empty());
}

}  // namespace
