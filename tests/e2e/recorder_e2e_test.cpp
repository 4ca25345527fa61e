// The whole recorder as a person uses it: installed on a fresh device,
// started through the launcher and the hardware buttons, recordings made,
// cut short and killed, the files judged by the host's own tools (ffprobe,
// ffmpeg, mp3val, sox) rather than by our decoder.
#include "tests/e2e/support.h"
#include "tests/support/devicectl.h"
#include "tests/support/temp_device.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using e2e::bin;
using testing_support::devicectl;
using testing_support::eventually;

using e2e::settings_bytes;

// The device ticks on the lines of the log that carry one after `prefix`.
std::vector<long> ticks_after(const std::string& log, const std::string& prefix) {
    std::vector<long> out;
    for (std::size_t at = 0; (at = log.find(prefix, at)) != std::string::npos; at += prefix.size())
        if (at == 0 || log[at - 1] == '\n') out.push_back(std::atol(log.c_str() + at + prefix.size()));
    return out;
}

// When the microphone started: the tick of the buffers queued just before it.
long record_start_tick(const std::string& log) {
    const auto good = log.find("recorder good start");
    if (good == std::string::npos) return -1;
    const auto ticks = ticks_after(log.substr(0, good), "recorder add ");
    return ticks.empty() ? -1 : ticks.back();
}

// Seconds of audio in a file by ffprobe; -1 when it cannot tell.
double probed_seconds(const fs::path& file) {
    std::string out;
    if (e2e::run(
            {"/usr/bin/ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file.string()},
            &out) != 0)
        return -1;
    return out.empty() ? -1 : std::atof(out.c_str());
}

// ffmpeg's complaints while decoding the whole file; empty when it decodes
// cleanly.
std::string decode_errors(const fs::path& file) {
    std::string out;
    const int status =
        e2e::run({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-i", file.string(), "-f", "null", "-"}, &out);
    if (status != 0 && out.empty()) return "ffmpeg status " + std::to_string(status);
    return out;
}

// mp3val's findings beyond the missing tags our recordings never carry.
std::string mp3val_problems(const fs::path& file) {
    std::string out;
    e2e::run({"/usr/bin/mp3val", file.string()}, &out);
    std::istringstream in(out);
    std::string problems;
    for (std::string line; std::getline(in, line);)
        if ((line.rfind("WARNING", 0) == 0 && line.find("No supported tags") == std::string::npos) ||
            line.rfind("ERROR", 0) == 0)
            problems += line + "\n";
    return problems;
}

// sox reads the whole WAV; its length in seconds, -1 when it refuses it.
double sox_seconds(const fs::path& file) {
    std::string out;
    if (e2e::run({"/usr/bin/sox", file.string(), "-n", "stat"}, &out) != 0) return -1;
    const auto at = out.find("Length (seconds):");
    return at == std::string::npos ? -1 : std::atof(out.c_str() + at + 17);
}

ce::DeviceProfile profile_with(const std::map<std::string, std::string>& keys) {
    auto p = ce::default_device_profile();
    for (const auto& [k, v] : keys) p.set(k, v);
    return p;
}

// One installed recorder on its own device, logging, started only through
// the launcher, devicectl and its command line.
class InstalledRecorder : public ::testing::Test {
protected:
    explicit InstalledRecorder(const ce::DeviceProfile& profile = ce::default_device_profile(), bool logging = true)
        : device_(profile), logging_(logging) {}
    void SetUp() override {
        ASSERT_EQ(devicectl("init").status, 0);
        if (logging_) {
            ASSERT_EQ(devicectl("reg set HKCU\\Software\\QUARN Log dword 1").status, 0);
        }
        const auto installed = devicectl("install " + std::string(VOXTREL_BIN_DIR));
        ASSERT_EQ(installed.status, 0) << installed.out;
        ASSERT_TRUE(fs::exists(folder() / "Voxtrel.exe"));
    }
    ~InstalledRecorder() override {
        for (pid_t pid : started_)
            if (::kill(pid, 0) == 0) ::kill(pid, SIGKILL);
        for (pid_t pid : started_) e2e::wait_for(pid);
        // Whatever recorder the launchers started.
        for (pid_t pid : recorder_pids()) ::kill(pid, SIGKILL);
        devicectl("shell stop");
    }

    fs::path folder() const { return device_.host("Program Files/Voxtrel"); }
    fs::path recordings() const { return device_.host("My Documents/My Voxtrel"); }

    void write_settings(const std::string& lines) {
        std::ofstream(folder() / "Settings.ini", std::ios::binary) << settings_bytes(lines);
    }
    pid_t spawn(const std::vector<std::string>& argv) {
        const pid_t pid = e2e::spawn(argv, device_.host("Temp/programs.out").string());
        if (pid > 0) started_.push_back(pid);
        return pid;
    }
    pid_t launch(const std::string& command_line) {
        std::vector<std::string> argv{(folder() / "VoxtrelCommands.exe").string()};
        if (!command_line.empty()) argv.push_back(command_line);
        return spawn(argv);
    }
    // A launcher run to its end, as a hardware button or a shortcut runs it.
    int launch_and_wait(const std::string& command_line) { return e2e::wait_for(launch(command_line)); }
    pid_t start_recorder(const std::string& command_line) {
        std::vector<std::string> argv{(folder() / "Voxtrel.exe").string()};
        if (!command_line.empty()) argv.push_back(command_line);
        return spawn(argv);
    }

    std::string log() const { return e2e::read_device_log(device_.host("Temp/Voxtrel.exe.txt")); }
    std::string shell_log() const { return e2e::read_file(device_.host(".device/shell.log")); }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    bool box_shown(const std::string& text) const {
        return shell_log().find("text=\"" + text + "\"") != std::string::npos;
    }

    // The main form's windows, "visible" or "hidden", and the processes
    // that own them.
    std::vector<std::string> form_windows() const { return windows_of("PellardClass_Voxtrel").first; }
    std::set<pid_t> recorder_pids() const { return windows_of("PellardClass_Voxtrel").second; }
    std::pair<std::vector<std::string>, std::set<pid_t>> windows_of(const std::string& window_class) const {
        std::pair<std::vector<std::string>, std::set<pid_t>> out;
        std::istringstream in(devicectl("windows").out);
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> cols;
            std::istringstream fields(line);
            for (std::string c; std::getline(fields, c, '\t');) cols.push_back(c);
            if (cols.size() < 4 || cols[3] != window_class) continue;
            out.first.push_back(cols[2]);
            out.second.insert(std::atoi(cols[1].c_str()));
        }
        return out;
    }

    std::vector<fs::path> files_under(const fs::path& top) const {
        std::vector<fs::path> out;
        std::error_code ec;
        if (!fs::exists(top, ec)) return out;
        for (const auto& e : fs::recursive_directory_iterator(top, ec))
            if (e.is_regular_file(ec)) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<fs::path> recorded() const { return files_under(recordings()); }
    // Waits for the one recording of a folder to hold at least `bytes`.
    bool one_recording_grows_to(const fs::path& where, std::uintmax_t bytes, int ms = 15000) const {
        return eventually(
            [&] {
                const auto files = files_under(where);
                std::error_code ec;
                return files.size() == 1 && fs::file_size(files[0], ec) >= bytes;
            },
            ms);
    }
    // "stop" is not taken in the first second of a recording; a person
    // presses again.
    bool stop_through_launcher() {
        const std::size_t stopped = ticks_after(log(), "stop add ").size();
        for (int presses = 0; presses < 10; ++presses) {
            launch_and_wait("stop");
            if (eventually([&] { return ticks_after(log(), "stop add ").size() > stopped; }, 1000)) return true;
        }
        return false;
    }
    // A devicectl step that may start device programs (the call
    // notification does): waited for by its end, not by its output, which
    // the programs it starts keep open.
    int device_step(const std::string& arguments) {
        std::vector<std::string> argv{bin("devicectl")};
        for (auto& word : testing_support::words(arguments)) argv.push_back(std::move(word));
        return e2e::wait_for(e2e::spawn(argv, device_.host("Temp/programs.out").string()));
    }
    bool answer_ok() {
        return eventually([&] { return devicectl("answer ok").status == 0; });
    }

    testing_support::TempDevice device_;
    bool logging_;
    std::vector<pid_t> started_;
};

// --- Quick record, pause, resume and stop from launcher starts ------------------

TEST_F(InstalledRecorder, LauncherRecordsPausesResumesAndStopsAnMp3OfTheRecordedLength) {
    ASSERT_EQ(launch_and_wait("record"), 0);
    ASSERT_TRUE(one_recording_grows_to(recordings(), 1)) << log();
    ASSERT_TRUE(eventually([&] { return record_start_tick(log()) > 0; })) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(launch_and_wait("record"), 0);  // pause
    ASSERT_TRUE(eventually([&] { return logged("on_menu_item_click_broadcast Pause"); })) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(launch_and_wait("record"), 0);  // resume
    ASSERT_TRUE(eventually([&] { return logged("on_menu_item_click_broadcast Resume"); })) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(stop_through_launcher()) << log();
    ASSERT_TRUE(eventually([&] { return logged("stop add "); })) << log();

    const std::string l = log();
    const auto forwarded = ticks_after(l, "on_other_instance_started record ");
    // The press that stopped it: a later one finds nothing to stop.
    const auto stops = ticks_after(l.substr(0, l.find("stop add ")), "on_menu_item_click_broadcast Stop ==== ");
    ASSERT_EQ(forwarded.size(), 2u) << l;
    ASSERT_FALSE(stops.empty()) << l;
    const double expected = (forwarded[0] - record_start_tick(l) + stops.back() - forwarded[1]) / 1000.0;

    const auto files = recorded();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".mp3");
    EXPECT_NEAR(probed_seconds(files[0]), expected, 0.3) << l;
    EXPECT_EQ(decode_errors(files[0]), "");
    EXPECT_EQ(mp3val_problems(files[0]), "");
    // One recorder did all of it, and it is still there for the next one.
    EXPECT_EQ(recorder_pids().size(), 1u);
}

// --- Many launchers at once --------------------------------------------------------

class RecorderManyLaunchers : public InstalledRecorder, public ::testing::WithParamInterface<bool> {};

// Every launcher ends, one recorder is left, and it shows. With a recorder
// already there every command reaches it, each once. Started together with
// no recorder, several launchers each start one and the extra ones hand
// their command on; the log is then the first writer's, which may be an
// extra one, so only the recorder's windows tell.
TEST_P(RecorderManyLaunchers, TwentyAtOnceLeaveOneRecorderThatHearsEveryCommand) {
    const bool running = GetParam();
    if (running) {
        start_recorder("");
        ASSERT_TRUE(eventually([&] { return logged("====4 "); }, 15000)) << log();
    }
    std::vector<pid_t> launchers;
    for (int i = 0; i < 20; ++i) launchers.push_back(launch("note " + std::to_string(i)));
    for (pid_t pid : launchers) EXPECT_EQ(e2e::wait_for(pid), 0);
    EXPECT_TRUE(eventually([&] { return recorder_pids().size() == 1; }, 15000));
    EXPECT_EQ(form_windows(), std::vector<std::string>{"visible"});
    // A moment for any extra recorder to hand its command on and end.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(recorder_pids().size(), 1u);
    if (!running) return;
    std::map<std::string, int> heard;
    ASSERT_TRUE(eventually(
        [&] {
            heard.clear();
            const std::string l = log();
            for (int i = 0; i < 20; ++i) {
                const std::string form = "on_other_instance_started note " + std::to_string(i) + " ";
                int& n = heard[form];
                for (std::size_t at = 0; (at = l.find(form, at)) != std::string::npos; at += form.size()) ++n;
            }
            return std::all_of(heard.begin(), heard.end(), [](const auto& h) { return h.second == 1; });
        },
        15000))
        << log();
}

INSTANTIATE_TEST_SUITE_P(Recorder, RecorderManyLaunchers, ::testing::Bool(),
                         [](const auto& row) { return std::string(row.param ? "Running" : "NotRunning"); });

// --- Every recording format, recorded and played back ------------------------------

struct FormatRow {
    const char* name;
    const char* entry;  // the menu's text
    const char* extension;
    int rate;
};

void PrintTo(const FormatRow& c, std::ostream* os) {
    *os << c.name;
}

class RecorderFormat : public InstalledRecorder, public ::testing::WithParamInterface<FormatRow> {
protected:
    RecorderFormat() : InstalledRecorder(profile_with({{"audio_speed", "4"}})) {}
};

// sox's rough frequency of a WAV, or -1.
double rough_frequency(const fs::path& file) {
    std::string out;
    if (e2e::run({"/usr/bin/sox", file.string(), "-n", "stat"}, &out) != 0) return -1;
    const auto at = out.find("Rough   frequency:");
    return at == std::string::npos ? -1 : std::atof(out.c_str() + at + 18);
}

TEST_P(RecorderFormat, ChosenFromTheMenuRecordsAndPlaysBackWhatWasRecorded) {
    const FormatRow& c = GetParam();
    start_recorder("");
    ASSERT_TRUE(eventually([&] { return logged("====4 "); }, 15000)) << log();
    for (const std::string choice : {"Recording", "Recording format", c.entry})
        ASSERT_TRUE(eventually([&] {
            if (choice == "Recording" && devicectl("menu").out.find("\topen\t") == std::string::npos)
                devicectl("softkey right");
            return devicectl("menu choose '" + choice + "'").status == 0;
        })) << choice
            << "\n"
            << devicectl("menu").out;

    ASSERT_EQ(launch_and_wait("record"), 0);
    ASSERT_TRUE(one_recording_grows_to(recordings(), 1)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    ASSERT_TRUE(stop_through_launcher()) << log();
    const auto files = recorded();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), c.extension);
    EXPECT_EQ(decode_errors(files[0]), "");
    const double length = probed_seconds(files[0]);
    EXPECT_GT(length, 3.0);
    std::string rate;
    e2e::run(
        {"/usr/bin/ffprobe", "-v", "error", "-show_entries", "stream=sample_rate", "-of", "csv=p=0", files[0].string()},
        &rate);
    EXPECT_EQ(std::atoi(rate.c_str()), c.rate);

    // The new recording is the selected row; a tap on it opens its menu.
    // Play is not taken in the second after a stop.
    devicectl("speaker --clear");
    const fs::path speaker = device_.host(".device/speaker.wav");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_TRUE(eventually([&] {
        devicectl("tap 100 35");
        return devicectl("menu choose Play").status == 0;
    })) << devicectl("menu").out;
    ASSERT_TRUE(eventually([&] { return logged("Document::play"); })) << log();
    ASSERT_TRUE(eventually([&] { return sox_seconds(speaker) >= length - 0.3; }, 15000)) << sox_seconds(speaker);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NEAR(sox_seconds(speaker), length, 0.3);
    // The microphone's tone, heard back.
    EXPECT_NEAR(rough_frequency(speaker), 440, 40);
}

INSTANTIATE_TEST_SUITE_P(Formats, RecorderFormat,
                         ::testing::Values(FormatRow{"Mp3Small", "MP3 22 kHz, 32 kbit/s (small)", ".mp3", 22050},
                                           FormatRow{"Mp3Standard", "MP3 44 kHz, 64 kbit/s (standard)", ".mp3", 44100},
                                           FormatRow{"Mp3Best", "MP3 44 kHz, 96 kbit/s (best)", ".mp3", 44100},
                                           FormatRow{"Wav8k", "WAV 8 kHz (speech)", ".wav", 8000},
                                           FormatRow{"Wav22k", "WAV 22 kHz", ".wav", 22050},
                                           FormatRow{"Wav44k", "WAV 44 kHz (CD quality)", ".wav", 44100}),
                         [](const auto& row) { return std::string(row.param.name); });

// --- A hardware button ---------------------------------------------------------

class RecorderButton : public InstalledRecorder, public ::testing::WithParamInterface<bool> {};

TEST_P(RecorderButton, AssignedInTheFormStartsARecording) {
    const pid_t first = start_recorder("");
    ASSERT_TRUE(eventually([&] { return logged("====4 "); }, 15000)) << log();
    ASSERT_TRUE(eventually([&] { return devicectl("softkey right").status == 0; }));
    ASSERT_TRUE(eventually([&] { return devicectl("menu choose Recording").status == 0; })) << devicectl("menu").out;
    ASSERT_TRUE(eventually([&] { return devicectl("menu choose 'Record button…'").status == 0; }))
        << devicectl("menu").out;
    ASSERT_TRUE(eventually([&] { return windows_of("PellardClass_Voxtrel").first.size() == 2; }));
    // The first row of the form's list: "Button 1".
    ASSERT_TRUE(eventually([&] { return devicectl("tap 13 38").status == 0; }));
    ASSERT_TRUE(eventually([&] { return devicectl("softkey left").status == 0; }));
    ASSERT_TRUE(eventually([&] {
        return devicectl("keys").out.find("Button 1\t\"\\Program Files\\Voxtrel\\VoxtrelCommands.exe\" record") !=
               std::string::npos;
    })) << devicectl("keys").out;
    if (!GetParam()) {
        ASSERT_TRUE(eventually([&] { return form_windows().size() == 1; }));
        ASSERT_TRUE(eventually([&] { return devicectl("softkey right").status == 0; }));
        ASSERT_TRUE(eventually([&] { return devicectl("menu choose Exit").status == 0; })) << devicectl("menu").out;
        ASSERT_TRUE(eventually([&] { return recorder_pids().empty(); }, 10000)) << log();
        EXPECT_EQ(e2e::wait_for(first), 0);
        started_.clear();
    }
    ASSERT_TRUE(recorded().empty());
    ASSERT_EQ(device_step("button 'Button 1'"), 0);
    ASSERT_TRUE(one_recording_grows_to(recordings(), 1000)) << log();
    EXPECT_EQ(recorder_pids().size(), 1u);
    EXPECT_EQ(form_windows(), std::vector<std::string>{"visible"});
}

INSTANTIATE_TEST_SUITE_P(Recorder, RecorderButton, ::testing::Bool(),
                         [](const auto& row) { return std::string(row.param ? "Running" : "NotRunning"); });

// --- Calls recorded by themselves -------------------------------------------

struct AutoCall {
    const char* name;
    const char* phone;  // the devicectl phone call
    bool running;       // the recorder runs when the call comes
    const char* subfolder;
    const char* starts_with;  // the recording's file name
};

void PrintTo(const AutoCall& c, std::ostream* os) {
    *os << c.name;
}

class RecorderAutoCall : public InstalledRecorder, public ::testing::WithParamInterface<AutoCall> {};

TEST_P(RecorderAutoCall, RecordsTheTalkingCallIntoItsFolder) {
    const AutoCall& c = GetParam();
    write_settings("AutoRecord true\n");
    // A first run registers the call notification with the phone.
    const pid_t first = start_recorder("");
    ASSERT_TRUE(eventually([&] { return logged("====4 "); }, 15000)) << log();
    ASSERT_NE(devicectl("notifications").out.find("QuarnVoxtrel.Call"), std::string::npos)
        << devicectl("notifications").out;
    if (!c.running) {
        ASSERT_TRUE(eventually([&] { return devicectl("softkey right").status == 0; }));
        ASSERT_TRUE(eventually([&] { return devicectl("menu choose Exit").status == 0; })) << devicectl("menu").out;
        ASSERT_TRUE(eventually([&] { return recorder_pids().empty(); }, 10000)) << log();
        EXPECT_EQ(e2e::wait_for(first), 0);
        started_.clear();
    }
    ASSERT_EQ(device_step(std::string("phone ") + c.phone), 0);
    ASSERT_EQ(device_step("phone connect"), 0);
    const fs::path where = recordings() / c.subfolder;
    ASSERT_TRUE(one_recording_grows_to(where, 1, 20000)) << log() << shell_log();
    ASSERT_EQ(device_step("phone hangup"), 0);
    ASSERT_TRUE(eventually([&] { return logged("stop add "); }, 10000)) << log();

    const auto files = recorded();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].parent_path(), where);
    EXPECT_EQ(files[0].filename().string().rfind(c.starts_with, 0), 0u) << files[0];
    EXPECT_EQ(decode_errors(files[0]), "");
    EXPECT_EQ(mp3val_problems(files[0]), "");
    EXPECT_EQ(recorder_pids().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, RecorderAutoCall,
    ::testing::Values(AutoCall{"IncomingNamedWithSeparatorsNotRunning", "incoming --number 123 --name 'Ann/Bo\\b:Cy'",
                               false, "Incoming", "Ann"},
                      AutoCall{"OutgoingNumberNotRunning", "outgoing --number 4567", false, "Outgoing", "4567 "},
                      AutoCall{"IncomingNamedWithSeparatorsRunning", "incoming --number 123 --name 'Ann/Bo\\b:Cy'",
                               true, "Incoming", "Ann"},
                      AutoCall{"OutgoingNumberRunning", "outgoing --number 4567", true, "Outgoing", "4567 "}),
    [](const auto& row) { return std::string(row.param.name); });

// --- A recording killed ---------------------------------------------------------

struct Killed {
    const char* name;
    int format;
    const char* extension;
};

void PrintTo(const Killed& c, std::ostream* os) {
    *os << c.name;
}

class RecorderKilled : public InstalledRecorder, public ::testing::WithParamInterface<Killed> {};

// A dead battery or a kill leaves a file that the next reader takes whole,
// missing at most the last second.
TEST_P(RecorderKilled, LeavesAFileThatDecodesUpToTheLastSecond) {
    write_settings("Format " + std::to_string(GetParam().format) + "\n");
    const pid_t recorder = start_recorder("record");
    ASSERT_TRUE(one_recording_grows_to(recordings(), 1)) << log();
    ASSERT_TRUE(eventually([&] { return record_start_tick(log()) > 0; })) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    const std::string before = log();
    ASSERT_EQ(::kill(recorder, SIGKILL), 0);
    e2e::wait_for(recorder);
    const auto adds = ticks_after(before, "recorder add ");
    const double heard = (adds.back() - record_start_tick(before)) / 1000.0;

    const auto files = recorded();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), GetParam().extension);
    EXPECT_EQ(decode_errors(files[0]), "");
    const double length = probed_seconds(files[0]);
    EXPECT_GE(length, heard - 1.0) << before;
    EXPECT_LE(length, heard + 0.5) << before;
    if (std::string(GetParam().extension) == ".mp3") {
        EXPECT_EQ(mp3val_problems(files[0]), "");
    } else {
        EXPECT_NEAR(sox_seconds(files[0]), length, 0.05);
    }

    // Our own player, started afresh, plays it to the same point.
    started_.clear();
    start_recorder("");
    ASSERT_TRUE(eventually([&] { return logged("====4 "); }, 15000)) << log();
    const fs::path speaker = device_.host(".device/speaker.wav");
    ASSERT_TRUE(eventually(
        [&] {
            devicectl("tap 100 35");
            return devicectl("menu choose Play").status == 0 &&
                   eventually([&] { return logged("Document::play"); }, 500);
        },
        10000))
        << devicectl("menu").out << log();
    ASSERT_TRUE(eventually([&] { return sox_seconds(speaker) >= length - 0.3; }, 15000)) << sox_seconds(speaker);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NEAR(sox_seconds(speaker), length, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Formats, RecorderKilled,
                         ::testing::Values(Killed{"Mp3", 1, ".mp3"}, Killed{"PcmWav", 5, ".wav"}),
                         [](const auto& row) { return std::string(row.param.name); });

// --- The storage card ------------------------------------------------------------

// The card's own place for recordings, as the recorder finds it.
const std::string card_folder = "Storage Card/My Documents/My Voxtrel";
const std::string card_store = "StorePath \\Storage Card\\My Documents\\My Voxtrel\n";

struct CardRemoved {
    const char* name;
    int format;
};

void PrintTo(const CardRemoved& c, std::ostream* os) {
    *os << c.name;
}

class RecorderCardRemoved : public InstalledRecorder, public ::testing::WithParamInterface<CardRemoved> {
protected:
    void SetUp() override {
        InstalledRecorder::SetUp();
        ASSERT_EQ(devicectl("card insert 'Storage Card' --size 64").status, 0);
    }
};

TEST_P(RecorderCardRemoved, WarnsAndWhatWasWrittenStaysPlayable) {
    write_settings("Format " + std::to_string(GetParam().format) + "\n" + card_store);
    ASSERT_EQ(launch_and_wait("record"), 0);
    ASSERT_TRUE(one_recording_grows_to(device_.host(card_folder), 40000)) << log();
    ASSERT_EQ(devicectl("card remove 'Storage Card'").status, 0);
    ASSERT_TRUE(
        eventually([&] { return box_shown("The storage card was removed, so the recording was stopped."); }, 10000))
        << shell_log() << log();
    EXPECT_TRUE(answer_ok());
    ASSERT_EQ(devicectl("card insert 'Storage Card' --size 64").status, 0);
    const auto files = files_under(device_.host(card_folder));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(decode_errors(files[0]), "");
    EXPECT_GT(probed_seconds(files[0]), 0.5);
    // The recorder is idle again and takes the next recording.
    EXPECT_EQ(recorder_pids().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Formats, RecorderCardRemoved,
                         ::testing::Values(CardRemoved{"Mp3", 1}, CardRemoved{"PcmWav", 5}),
                         [](const auto& row) { return std::string(row.param.name); });

class RecorderCardFull : public InstalledRecorder {
protected:
    RecorderCardFull() : InstalledRecorder(profile_with({{"audio_speed", "8"}})) {}
    void SetUp() override {
        InstalledRecorder::SetUp();
        ASSERT_EQ(devicectl("card insert 'Storage Card' --size 1").status, 0);
    }
};

TEST_F(RecorderCardFull, WarnsAndLosesNothingWrittenBefore) {
    // 8 kHz PCM: a second of real time is 128 kB at this clock, so the
    // first recording leaves room, the second fills the card.
    write_settings("Format 3\n" + card_store);
    ASSERT_EQ(launch_and_wait("record"), 0);
    ASSERT_TRUE(one_recording_grows_to(device_.host(card_folder), 1)) << log();
    ASSERT_TRUE(stop_through_launcher()) << log();
    ASSERT_TRUE(eventually([&] { return logged("stop add "); })) << log();
    const auto first = files_under(device_.host(card_folder));
    ASSERT_EQ(first.size(), 1u);
    const std::string first_bytes = e2e::read_file(first[0]);
    ASSERT_LT(first_bytes.size(), 700000u) << "no room left for a second recording";

    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the record key comes back
    ASSERT_EQ(launch_and_wait("record"), 0);
    ASSERT_TRUE(eventually([&] { return files_under(device_.host(card_folder)).size() == 2; })) << log();
    ASSERT_TRUE(eventually([&] { return box_shown("There is not enough room to store the recording."); }, 20000))
        << shell_log() << log();
    EXPECT_TRUE(answer_ok());

    const auto files = files_under(device_.host(card_folder));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(e2e::read_file(first[0]), first_bytes);
    for (const auto& f : files) {
        EXPECT_EQ(decode_errors(f), "") << f;
        EXPECT_GT(sox_seconds(f), 1.0) << f;
    }
}

// --- The list's context menu ------------------------------------------------------

class RecorderContextMenu : public InstalledRecorder {
protected:
    void SetUp() override {
        InstalledRecorder::SetUp();
        // In before the start: the recorder finds its places when it starts.
        ASSERT_EQ(devicectl("card insert 'Storage Card' --size 64").status, 0);
    }
    // Opens the menu of the first row, the newest recording, with a tap and
    // chooses the entries in turn (a submenu's entry after its parent).
    bool choose_on_first_row(const std::vector<std::string>& entries) {
        const bool opened = eventually([&] {
            if (devicectl("menu").out.find("popup\t1\t") != std::string::npos) return true;
            devicectl("tap 100 35");
            return false;
        });
        if (!opened) return false;
        for (const auto& entry : entries)
            if (!eventually([&] { return devicectl("menu choose '" + entry + "'").status == 0; })) return false;
        return eventually([&] { return devicectl("menu").out.find("popup\t") == std::string::npos; });
    }
    // The skinned question's left soft key is its "Yes".
    bool answer_yes() {
        return eventually([&] { return devicectl("menu").out.find("softkey\tleft\tYes\t") != std::string::npos; }) &&
               devicectl("softkey left").status == 0;
    }
};

TEST_F(RecorderContextMenu, AppendsRenamesMovesToTheCardAndDeletes) {
    ASSERT_EQ(launch_and_wait("record"), 0);
    ASSERT_TRUE(one_recording_grows_to(recordings(), 1)) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(stop_through_launcher()) << log();
    ASSERT_TRUE(eventually([&] { return logged("stop add "); })) << log();
    const auto first = recorded();
    ASSERT_EQ(first.size(), 1u);
    const double before = probed_seconds(first[0]);

    // Appended: the same file, longer, still one clean stream. The record
    // keys are not taken in the second after a stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const std::size_t stops = ticks_after(log(), "stop add ").size();
    ASSERT_TRUE(choose_on_first_row({"Continue recording"})) << devicectl("menu").out;
    ASSERT_TRUE(eventually([&] { return devicectl("menu").out.find("\tStop\t") != std::string::npos; })) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(stop_through_launcher()) << log();
    ASSERT_TRUE(eventually([&] { return ticks_after(log(), "stop add ").size() > stops; })) << log();
    ASSERT_EQ(recorded(), first);
    EXPECT_GT(probed_seconds(first[0]), before + 1.0);
    EXPECT_EQ(decode_errors(first[0]), "");
    EXPECT_EQ(mp3val_problems(first[0]), "");
    const std::string bytes = e2e::read_file(first[0]);

    // Renamed in place: the extension stays.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_TRUE(choose_on_first_row({"Rename"})) << devicectl("menu").out;
    // The field raises the input panel as it opens: typing goes to it, not
    // to the list's search.
    ASSERT_TRUE(eventually([&] { return devicectl("sip").out.find("input panel on") != std::string::npos; })) << log();
    ASSERT_EQ(devicectl("type Talk").status, 0);
    ASSERT_EQ(devicectl("key Enter").status, 0);
    const fs::path renamed = recordings() / "Talk.mp3";
    ASSERT_TRUE(eventually([&] { return recorded() == std::vector<fs::path>{renamed}; })) << log();
    EXPECT_EQ(e2e::read_file(renamed), bytes);

    // Moved to the card, after the question.
    ASSERT_TRUE(choose_on_first_row({"Move to", "Storage Card"})) << devicectl("menu").out;
    ASSERT_TRUE(answer_yes()) << devicectl("menu").out;
    const fs::path moved = device_.host(card_folder) / "Talk.mp3";
    ASSERT_TRUE(eventually([&] { return files_under(device_.host(card_folder)) == std::vector<fs::path>{moved}; }))
        << log();
    EXPECT_EQ(recorded(), std::vector<fs::path>{});
    EXPECT_EQ(e2e::read_file(moved), bytes);

    // Deleted, after the question; the recorder goes on with an empty list.
    ASSERT_TRUE(choose_on_first_row({"Delete"})) << devicectl("menu").out;
    ASSERT_TRUE(answer_yes()) << devicectl("menu").out;
    ASSERT_TRUE(eventually([&] { return files_under(device_.host(card_folder)).empty(); })) << log();
    EXPECT_EQ(recorder_pids().size(), 1u);
    EXPECT_TRUE(eventually([&] { return devicectl("menu").out.find("\tRecord\t") != std::string::npos; }))
        << devicectl("menu").out;
}

// --- Install and uninstall ------------------------------------------------------

class RecorderUninstalled : public InstalledRecorder {
protected:
    // Without the log, which would be a file of ours in \Temp.
    RecorderUninstalled() : InstalledRecorder(ce::default_device_profile(), false) {}
};

TEST_F(RecorderUninstalled, LeavesNothingOfOursButTheRecordings) {
    const auto before = files_under(device_.root());
    write_settings("AutoRecord true\n");
    ASSERT_EQ(launch_and_wait("record"), 0);
    ASSERT_TRUE(one_recording_grows_to(recordings(), 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    ASSERT_TRUE(eventually(
        [&] {
            launch_and_wait("stop");
            return devicectl("menu").out.find("\tRecord\t") != std::string::npos;
        },
        10000))
        << devicectl("menu").out;
    ASSERT_TRUE(eventually([&] { return devicectl("softkey right").status == 0; }));
    ASSERT_TRUE(eventually([&] { return devicectl("menu choose Exit").status == 0; })) << devicectl("menu").out;
    ASSERT_TRUE(eventually([&] { return recorder_pids().empty(); }, 10000));
    const auto recordings_made = recorded();
    ASSERT_EQ(recordings_made.size(), 1u);
    const std::string recording = e2e::read_file(recordings_made[0]);

    const auto removed = devicectl("uninstall");
    ASSERT_EQ(removed.status, 0) << removed.out;
    EXPECT_FALSE(fs::exists(folder())) << "left in the program folder: " << files_under(folder()).size();
    EXPECT_FALSE(fs::exists(device_.host("Windows/Start Menu/Programs/Voxtrel.lnk")));
    EXPECT_NE(devicectl("reg get 'HKLM\\Software\\Apps\\QUARN Voxtrel'").status, 0);
    EXPECT_NE(devicectl("reg get HKCU\\Software\\QUARN").status, 0);
    EXPECT_EQ(devicectl("notifications").out.find("QuarnVoxtrel"), std::string::npos) << devicectl("notifications").out;
    // Every file of the device but the recording is one the device had
    // before the recorder ran.
    std::vector<std::string> extra;
    for (const auto& f : files_under(device_.root())) {
        const auto rel = fs::relative(f, device_.root()).string();
        // The device's own state, and what this test's programs printed.
        if (rel.rfind(".device/", 0) == 0 || rel == "Temp/programs.out" || f == recordings_made[0]) continue;
        if (std::find(before.begin(), before.end(), f) == before.end()) extra.push_back(rel);
    }
    EXPECT_EQ(extra, std::vector<std::string>{});
    EXPECT_EQ(e2e::read_file(recordings_made[0]), recording);
}

}  // namespace
