// The recorder as its users start it: installed on a fresh device with
// devicectl, started with a command line, answered through devicectl, its
// files and its log looked at afterwards. A skin that cannot be used ends it
// after a box that says why; a start for a call that records nothing ends it;
// "record" records before the form shows; a second start hands its command
// line to the first.
#include "tests/e2e/support.h"
#include "tests/support/devicectl.h"
#include "tests/support/temp_device.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using e2e::bin;
using testing_support::devicectl;
using testing_support::eventually;

// A skin that carries only what the start checks, and a form for the main
// form's place.
std::string skin_source(const std::string& version, const std::string& platforms) {
    return "version \"" + version + "\"\nplatforms \"" + platforms +
           "\"\nlayout 240 320\n"
           "form FormMain {\n    point Size = 240 268\n}\n";
}

using e2e::settings_bytes;

class Recorder : public ::testing::Test {
protected:
    explicit Recorder(const ce::DeviceProfile& profile = ce::default_device_profile()) : device_(profile) {}
    void SetUp() override {
        ASSERT_EQ(devicectl("init").status, 0);
        ASSERT_EQ(devicectl("reg set HKCU\\Software\\QUARN Log dword 1").status, 0);
        const auto installed = devicectl("install " + std::string(VOXTREL_BIN_DIR));
        ASSERT_EQ(installed.status, 0) << installed.out;
        ASSERT_TRUE(fs::exists(program()));
    }
    ~Recorder() override {
        for (pid_t pid : started_)
            if (::kill(pid, 0) == 0) ::kill(pid, SIGKILL);
        for (pid_t pid : started_) e2e::wait_for(pid);
        devicectl("shell stop");
    }

    fs::path folder() const { return device_.host("Program Files/Voxtrel"); }
    fs::path program() const { return folder() / "Voxtrel.exe"; }
    fs::path main_skin() const { return folder() / "skins/default/default.skin"; }
    fs::path recordings() const { return device_.host("My Documents/My Voxtrel"); }

    // The build's own main skin when it ships one; else a stand-in for the
    // start's checks.
    void use_working_skin() {
        const fs::path shipped = fs::path(VOXTREL_BIN_DIR) / "skins/default/default.skin";
        if (fs::exists(shipped)) return;
        install_skin(skin_source("Voxtrel_1.01", ""));
    }
    void install_skin(const std::string& source) {
        fs::create_directories(main_skin().parent_path());
        const fs::path src = device_.host("Temp/test.skinsrc");
        std::ofstream(src) << source;
        std::string out;
        ASSERT_EQ(e2e::run({bin("skinc"), src.string(), "-o", main_skin().string()}, &out), 0) << out;
    }

    // The program started as the shell starts it: its path, and the
    // parameters as one argument.
    pid_t start(const std::string& command_line) {
        std::vector<std::string> argv{program().string()};
        if (!command_line.empty()) argv.push_back(command_line);
        const pid_t pid = e2e::spawn(argv, device_.host("Temp/program.out").string());
        if (pid > 0) started_.push_back(pid);
        return pid;
    }
    // Its exit code once it has ended, or -1 while it still runs after ms.
    static int exit_within(pid_t pid, int ms) {
        int status = 0;
        const bool ended = eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, ms);
        if (!ended) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string log() const { return e2e::read_device_log(device_.host("Temp/Voxtrel.exe.txt")); }
    std::string shell_log() const { return e2e::read_file(device_.host(".device/shell.log")); }
    // The main form's windows, by `devicectl windows` ("visible"/"hidden").
    std::vector<std::string> form_windows() const {
        std::vector<std::string> out;
        const std::string listing = devicectl("windows").out;
        std::size_t start = 0;
        while (start < listing.size()) {
            std::size_t end = listing.find('\n', start);
            if (end == std::string::npos) end = listing.size();
            const std::string line = listing.substr(start, end - start);
            if (line.find("\tPellardClass_Voxtrel\t") != std::string::npos)
                out.push_back(line.find("\tvisible\t") != std::string::npos ? "visible" : "hidden");
            start = end + 1;
        }
        return out;
    }
    std::vector<fs::path> recorded() const {
        std::vector<fs::path> out;
        std::error_code ec;
        if (!fs::exists(recordings(), ec)) return out;
        for (const auto& e : fs::recursive_directory_iterator(recordings(), ec))
            if (e.is_regular_file(ec)) out.push_back(e.path());
        return out;
    }
    void write_settings(const std::string& lines) {
        std::ofstream(folder() / "Settings.ini", std::ios::binary) << settings_bytes(lines);
    }

    testing_support::TempDevice device_;
    std::vector<pid_t> started_;
};

// --- A main skin that cannot be used --------------------------------------

struct SkinFailure {
    const char* name;
    const char* skin;  // "missing", "garbage", or a version tag
    const char* platforms;
    int screen_width, screen_height;
    const char* box_text;
};

void PrintTo(const SkinFailure& c, std::ostream* os) {
    *os << c.name;
}

const SkinFailure skin_failures[] = {
    {"Missing", "missing", "", 240, 320,
     "Skin failed to load, because the file \\Program Files\\Voxtrel\\skins\\default\\default.skin is missing"},
    {"Damaged", "garbage", "", 240, 320,
     "Skin failed to load, because the file \\Program Files\\Voxtrel\\skins\\default\\default.skin is damaged or "
     "incomplete"},
    {"OtherVersion", "Voxtrel_1.00", "", 240, 320,
     "Skin failed to load, because it is version Voxtrel_1.00, and this program needs Voxtrel_1.01"},
    {"NoVersion", "", "", 240, 320,
     "Skin failed to load, because it has no version, and this program needs Voxtrel_1.01"},
    {"ForSmartphones", "Voxtrel_1.01", "S", 240, 320,
     "Skin failed to load, because it is made for another kind of device"},
    {"ScreenTooSmall", "Voxtrel_1.01", "", 200, 200,
     "Skin failed to load, because it has no layout for this 200 x 200 screen"},
};

ce::DeviceProfile profile_with_screen(int width, int height) {
    auto p = ce::default_device_profile();
    p.set("screen_width", std::to_string(width));
    p.set("screen_height", std::to_string(height));
    return p;
}

class RecorderSkinFailure : public Recorder, public ::testing::WithParamInterface<SkinFailure> {
protected:
    RecorderSkinFailure() : Recorder(profile_with_screen(GetParam().screen_width, GetParam().screen_height)) {}
};

TEST_P(RecorderSkinFailure, NamesTheCauseEndsAndLeavesTheSettingsAlone) {
    const SkinFailure& c = GetParam();
    const std::string skin = c.skin;
    if (skin == "missing") {
        fs::remove(main_skin());
    } else if (skin == "garbage") {
        fs::create_directories(main_skin().parent_path());
        std::ofstream(main_skin(), std::ios::binary) << std::string(600, 'x');
    } else {
        install_skin(skin_source(skin, c.platforms));
    }
    const std::string settings = "AutoRecord false\nFormat 4\n";
    write_settings(settings);

    const pid_t pid = start("record");
    ASSERT_GT(pid, 0);
    const std::string box = std::string("MessageBoxW caption=\"QUARN Voxtrel\" text=\"") + c.box_text + "\"";
    ASSERT_TRUE(eventually([&] { return shell_log().find(box) != std::string::npos; })) << shell_log();
    // The shell logs the box as it is asked for; it takes answers once it is up.
    EXPECT_TRUE(eventually([&] { return devicectl("answer ok").status == 0; }));
    EXPECT_EQ(exit_within(pid, 10000), 0);

    const std::string l = log();
    EXPECT_NE(l.find("Cmd={record}\n"), std::string::npos) << l;
    EXPECT_NE(l.find("~Document\n"), std::string::npos) << l;
    EXPECT_EQ(l.find("====2 "), std::string::npos) << "no form after a failed check\n" << l;
    EXPECT_EQ(e2e::read_file(folder() / "Settings.ini"), settings_bytes(settings));
    EXPECT_TRUE(recorded().empty());
}

INSTANTIATE_TEST_SUITE_P(Causes, RecorderSkinFailure, ::testing::ValuesIn(skin_failures),
                         [](const auto& row) { return std::string(row.param.name); });

// --- A start for a call ------------------------------------------------------

struct CallStart {
    const char* name;
    const char* settings;
};

void PrintTo(const CallStart& c, std::ostream* os) {
    *os << c.name;
}

class RecorderCallStart : public Recorder, public ::testing::WithParamInterface<CallStart> {};

// Nothing to record, so nothing to stay for: a hidden, idle recorder would
// only keep the next start from starting one that shows.
TEST_P(RecorderCallStart, ThatRecordsNothingEnds) {
    use_working_skin();
    write_settings(GetParam().settings);
    const pid_t pid = start("call");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(exit_within(pid, 15000), 0) << log();
    EXPECT_TRUE(recorded().empty());
    EXPECT_TRUE(form_windows().empty());
    const std::string l = log();
    EXPECT_NE(l.find("Cmd={call}\n"), std::string::npos) << l;
    EXPECT_NE(l.find("~Document\n"), std::string::npos) << l;
    EXPECT_EQ(l.find("====4 "), std::string::npos) << "the modal run is not entered\n" << l;

    // The next start is a recorder of its own that shows.
    start("");
    EXPECT_TRUE(eventually([&] { return form_windows() == std::vector<std::string>{"visible"}; }));
}

INSTANTIATE_TEST_SUITE_P(NoCall, RecorderCallStart,
                         ::testing::Values(CallStart{"AutoRecordOff", "AutoRecord false\n"},
                                           CallStart{"AutoRecordOnNoTalkingCall", "AutoRecord true\n"}),
                         [](const auto& row) { return std::string(row.param.name); });

// With a call talking and AutoRecord on, the call is recorded out of sight
// until a later start shows the form.
TEST_F(Recorder, CallStartThatRecordsStaysHiddenUntilALaterStart) {
    use_working_skin();
    write_settings("AutoRecord true\n");
    ASSERT_EQ(devicectl("phone incoming --number 123 --name Anna").status, 0);
    ASSERT_EQ(devicectl("phone connect").status, 0);
    const pid_t pid = start("call");
    ASSERT_TRUE(eventually(
        [&] {
            const auto files = recorded();
            return files.size() == 1 && fs::file_size(files[0]) > 0;
        },
        15000))
        << log();
    const fs::path file = recorded().front();
    EXPECT_EQ(file.parent_path().filename(), "Incoming");
    EXPECT_EQ(file.filename().string().rfind("Anna ", 0), 0u) << file;
    EXPECT_EQ(form_windows(), std::vector<std::string>{"hidden"});
    EXPECT_EQ(exit_within(pid, 0), -1);

    EXPECT_EQ(exit_within(start(""), 10000), 0);
    EXPECT_TRUE(eventually([&] { return form_windows() == std::vector<std::string>{"visible"}; })) << log();
}

// --- Command words at start ---------------------------------------------------

struct StartWords {
    const char* command_line;
    bool records;
};

void PrintTo(const StartWords& c, std::ostream* os) {
    *os << '"' << c.command_line << '"';
}

class RecorderStartWords : public Recorder, public ::testing::WithParamInterface<StartWords> {};

TEST_P(RecorderStartWords, RecordBeforeTheFormShowsOnlyForTheExactWord) {
    use_working_skin();
    const StartWords& c = GetParam();
    ASSERT_GT(start(c.command_line), 0);
    ASSERT_TRUE(eventually([&] { return form_windows() == std::vector<std::string>{"visible"}; }, 15000)) << log();
    ASSERT_TRUE(eventually([&] { return log().find("====4 ") != std::string::npos; })) << log();
    const std::string l = log();
    EXPECT_NE(l.find("Cmd={" + std::string(c.command_line) + "}\n"), std::string::npos) << l;
    const auto record_line = l.find("record folder:");
    if (c.records) {
        // Between the form's making and the start of its modal run: before
        // it shows.
        ASSERT_NE(record_line, std::string::npos) << l;
        EXPECT_LT(l.find("====3 "), record_line) << l;
        EXPECT_LT(record_line, l.find("====4 ")) << l;
        ASSERT_TRUE(eventually([&] {
            const auto files = recorded();
            return files.size() == 1 && fs::file_size(files[0]) > 0;
        })) << l;
    } else {
        EXPECT_EQ(record_line, std::string::npos) << l;
        EXPECT_TRUE(recorded().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Words, RecorderStartWords,
                         ::testing::Values(StartWords{"", false}, StartWords{"record", true},
                                           StartWords{"recording now", true}, StartWords{"RECORD", false},
                                           StartWords{"Call", false}, StartWords{"reco", false}));

// --- The end -------------------------------------------------------------------

TEST_F(Recorder, ExitFromTheMenuSavesTheSettingsAndEndsWithZero) {
    use_working_skin();
    const pid_t pid = start("");
    ASSERT_TRUE(eventually([&] { return log().find("====4 ") != std::string::npos; }, 15000)) << log();
    ASSERT_TRUE(eventually([&] { return devicectl("softkey right").status == 0; }));
    ASSERT_TRUE(eventually([&] { return devicectl("menu choose Exit").status == 0; })) << devicectl("menu").out;
    EXPECT_EQ(exit_within(pid, 10000), 0) << log();
    EXPECT_TRUE(form_windows().empty());
    const std::string settings = e2e::read_file(folder() / "Settings.ini");
    EXPECT_EQ(settings.rfind(settings_bytes("AutoRecord false\nSpeaker false\n"), 0), 0u);
    const std::string l = log();
    EXPECT_LT(l.find("====4 "), l.find("~Document\n")) << l;
}

// --- A second start -----------------------------------------------------------

struct Forwarded {
    const char* command_line;
    const char* received;  // what the running recorder's form is given
    bool records;          // the running recorder starts a recording
};

void PrintTo(const Forwarded& c, std::ostream* os) {
    *os << '"' << c.command_line << '"';
}

class RecorderSecondStart : public Recorder, public ::testing::WithParamInterface<Forwarded> {};

TEST_P(RecorderSecondStart, HandsItsCommandLineToTheFirstAndEnds) {
    use_working_skin();
    const pid_t first = start("");
    ASSERT_TRUE(eventually([&] { return log().find("====4 ") != std::string::npos; }, 15000)) << log();
    const pid_t second = start(GetParam().command_line);
    EXPECT_EQ(exit_within(second, 10000), 0);
    // The log is the first one's: the second has none while the first
    // writes it.
    const std::string line = std::string("on_other_instance_started ") + GetParam().received + " ";
    EXPECT_TRUE(eventually([&] { return log().find(line) != std::string::npos; })) << log();
    EXPECT_EQ(exit_within(first, 0), -1) << "the first runs on";
    EXPECT_EQ(form_windows(), std::vector<std::string>{"visible"});
    if (GetParam().records)
        EXPECT_TRUE(eventually([&] {
            const auto files = recorded();
            return files.size() == 1 && fs::file_size(files[0]) > 0;
        })) << log();
    else
        EXPECT_TRUE(recorded().empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, RecorderSecondStart,
                         ::testing::Values(Forwarded{"something else", "something else", false},
                                           Forwarded{"", "%CommandLineEmpty%", false},
                                           Forwarded{"record", "record", true}));

TEST_F(Recorder, StartsAtOnceMakeOneRecorder) {
    use_working_skin();
    std::vector<pid_t> pids;
    for (int i = 0; i < 4; ++i) pids.push_back(start(""));
    // All but one end once the survivor's form exists.
    int ended = 0;
    ASSERT_TRUE(eventually(
        [&] {
            for (pid_t& pid : pids)
                if (pid > 0 && exit_within(pid, 0) == 0) {
                    pid = 0;
                    ++ended;
                }
            return ended == 3;
        },
        20000));
    EXPECT_EQ(form_windows(), std::vector<std::string>{"visible"});
}

}  // namespace
