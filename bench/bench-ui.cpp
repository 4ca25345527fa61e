// What the recorder's screen costs with 10,000 recordings in the list, on a
// headless device at 240x320 and at 480x640 (scale 2): one whole paint of
// the main form in its idle, playing and recording layouts and one paint of
// the file list scrolled to its middle (aims: below 5 ms and 15 ms), and one
// keypad-search step over the whole list. Then the installed Voxtrel.exe,
// started with "record" on a device whose clock runs at real time, records
// MP3 with its 0.2 s update running: its CPU per second (aim: below 3% of
// one core) against bench-record's chain alone at the same format.
//
// The paints go through the form window's own WM_PAINT (the back buffer and
// its copy to the screen included); the reference is one copy of a whole
// screen between two memory bitmaps, the least a paint can cost.
#include "app/document.h"
#include "app/form_main.h"
#include "app/keypad_search.h"
#include "foundation/application.h"
#include "foundation/platform_detection.h"
#include "foundation/text.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "skin/form_impl.h"
#include "skin/properties.h"
#include "skin/screen_metrics.h"
#include "tests/support/temp_device.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path bin = VOXTREL_BIN_DIR;
constexpr int folders = 100;
constexpr int files_per_folder = 100;
constexpr int repeats = 40;
// With --shots DIR, the screen after each measured paint, to see what was painted.
fs::path shots;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// 10,000 recordings of the names a person makes, newest first, in 100 day
// folders; each a byte long (the list never opens them).
void make_recordings(const fs::path& root) {
    static const char* const words[] = {"Note", "Meeting", "Anna", "Lecture", "Idea", "Interview", "Call", "Reminder"};
    const auto now = fs::file_time_type::clock::now();
    int age = 0;
    for (int folder = 0; folder < folders; ++folder) {
        const fs::path dir = root / ("Day " + std::to_string(folder));
        fs::create_directories(dir);
        for (int file = 0; file < files_per_folder; ++file) {
            char name[96];
            std::snprintf(name, sizeof name, "%s 2026_%02d_%02d %02d_%02d_%02d.mp3", words[(folder + file) % 8],
                          1 + folder % 12, 1 + file % 28, file % 24, (folder * 7 + file) % 60, (file * 13) % 60);
            const fs::path p = dir / name;
            std::ofstream(p) << "x";
            fs::last_write_time(p, now - std::chrono::seconds(++age));
        }
    }
}

struct ScreenFigures {
    const char* name;
    int width, height;
    double idle = 0, playing = 0, recording = 0, list = 0, reference = 0;
    double search_step = 0, search_back = 0, phone_keys = 0;
    std::size_t rows = 0, matched = 0;
};

void pump() {
    ce::MSG m;
    while (ce::PeekMessage(&m, nullptr, 0, 0, ce::PM_REMOVE)) skin::pretranslate_message(m);
}

// The median time of the paint that each invalidation asks for.
double paint_ms(skin::Form& form, const std::function<void()>& invalidate) {
    std::vector<double> times;
    for (int i = 0; i < repeats + 2; ++i) {
        invalidate();
        const auto start = Clock::now();
        ce::UpdateWindow(form.window());
        if (i >= 2) times.push_back(ms_since(start));  // the first makes the back buffer
    }
    return median(times);
}

void shot(const char* screen, const char* what) {
    if (!shots.empty()) ce::display().save_screenshot(shots / (std::string(screen) + "-" + what + ".png"));
}

double whole_paint_ms(skin::Form& form) {
    pump();
    return paint_ms(form, [&] { form.invalidate_rect({0, 0}, form.size()); });
}

// One whole-screen copy between two memory bitmaps of the screen's kind.
double copy_reference_ms(int width, int height) {
    const ce::HDC screen = skin::get_screen_dc();
    const ce::HBITMAP a = ce::CreateCompatibleBitmap(screen, width, height);
    const ce::HBITMAP b = ce::CreateCompatibleBitmap(screen, width, height);
    const ce::HDC from = ce::CreateCompatibleDC(screen);
    const ce::HDC to = ce::CreateCompatibleDC(screen);
    const ce::HGDIOBJ old_from = ce::SelectObject(from, a);
    const ce::HGDIOBJ old_to = ce::SelectObject(to, b);
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        ce::BitBlt(to, 0, 0, width, height, from, 0, 0, ce::SRCCOPY);
        times.push_back(ms_since(start));
    }
    ce::SelectObject(from, old_from);
    ce::SelectObject(to, old_to);
    ce::DeleteDC(from);
    ce::DeleteDC(to);
    ce::DeleteObject(a);
    ce::DeleteObject(b);
    return median(times);
}

void copy_tree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
}

ScreenFigures measure_screen(const char* name, int width, int height, int dpi) {
    ScreenFigures out{name, width, height};
    ce::DeviceProfile profile = ce::default_device_profile();
    profile.set("platform", "PocketPC");
    profile.set("screen_width", std::to_string(width));
    profile.set("screen_height", std::to_string(height));
    profile.set("screen_dpi", std::to_string(dpi));
    profile.set("display", "headless");
    profile.set("audio", "null");
    profile.set("shell", "off");
    testing_support::TempDevice device(profile);
    skin::release_screen_dc();
    ce::shutdown_display();
    forget_platform_detection_for_testing();
    make_recordings(device.host("My Documents/My Voxtrel"));
    copy_tree(bin / "skins" / "default", device.host("Temp/skins/default"));
    fs::copy_file(bin / "English.lng", device.host("Temp/English.lng"), fs::copy_options::overwrite_existing);

    {
        Application app(nullptr, u"BenchUi");
        Document document;
        const skin::Point screen = skin::get_screen_size();
        document.main_properties.load(u"\\Temp\\skins\\default\\default.skin", screen, {0, 0});
        document.main_properties.load_language(u"\\Temp\\English.lng");
        auto form = std::make_unique<FormMain>(
            skin::FormImpl::create(nullptr, document.main_properties, u"FormMain", false), document.main_properties);
        form->show(true);
        document.refresh_files();
        pump();
        ControlFiles& list = form->files();
        out.rows = std::size_t(list.row_count());

        // The newest recording selected, as after a start.
        list.set_selected(0, true);
        form->on_change_broadcast(list);
        out.idle = whole_paint_ms(*form);
        shot(name, "idle");

        form->show_playing();
        DisplayPanel& play = form->play_panel().display();
        play.title().set_text(u"Anna 2026_12_26 18_02_11");
        play.info().set_text(format_info_text(44100, 16, 64000));
        play.set_time_text(83);
        form->play_panel().levels().left().set_position(0.55);
        form->play_panel().levels().right().set_position(0.8);
        form->play_panel().position().position_bar().set_position_in_range(0, 240, 83);
        out.playing = whole_paint_ms(*form);
        shot(name, "playing");

        form->show_recording();
        DisplayPanel& record = form->record_panel().display();
        record.title().set_text(u"Record 2026_12_27 04_10_00.mp3");
        record.info().set_text(format_info_text(44100, 16, 64000));
        record.set_time_text(-3600);
        form->record_panel().levels().left().set_position(0.6);
        form->record_panel().levels().right().set_position(0.6);
        form->size_label().set_text(u"1.2M");
        out.recording = whole_paint_ms(*form);
        shot(name, "recording");

        form->show_idle();
        pump();
        const int32_t middle = list.row_count() / 2;
        list.clear();
        list.set_selected(middle, true);
        list.scroll_to_row(middle);
        form->on_change_broadcast(list);
        pump();
        out.list = paint_ms(*form, [&] { list.invalidate(); });
        shot(name, "list");

        // A letter typed over the whole list, and taken back; each step
        // rebuilds the rows and keeps the selection.
        std::vector<double> step, back;
        for (int i = 0; i < repeats; ++i) {
            auto start = Clock::now();
            list.add_search_text(u"l");
            step.push_back(ms_since(start));
            out.matched = std::size_t(list.row_count());
            start = Clock::now();
            list.remove_search_char();
            back.push_back(ms_since(start));
        }
        out.search_step = median(step);
        out.search_back = median(back);

        // A Smartphone's digit: the same match with the letters of key 6.
        std::vector<std::u16string> names;
        for (const FileRecord& r : document.records) names.push_back(to_lower(r.file_name));
        std::vector<double> phone;
        for (int i = 0; i < 10; ++i) {
            const auto start = Clock::now();
            std::size_t hits = 0;
            for (const std::u16string& n : names) hits += keypad_match(n, u"6", true) != -1;
            phone.push_back(ms_since(start));
            if (hits == 0) std::printf("(no phone-key match)\n");
        }
        out.phone_keys = median(phone);

        out.reference = copy_reference_ms(width, height);
        form.reset();
    }
    skin::release_screen_dc();
    ce::shutdown_display();
    forget_platform_detection_for_testing();
    return out;
}

// --- The whole recorder's CPU ------------------------------------------------

pid_t spawn(const std::vector<std::string>& args, const fs::path& output) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int run(const std::vector<std::string>& args, const fs::path& output) {
    const pid_t pid = spawn(args, output);
    if (pid < 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// User and system CPU seconds of a live process, all its threads.
double process_cpu_seconds(pid_t pid) {
    const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    // Fields from the state (3) on; utime and stime are 14 and 15.
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14) utime = std::atof(field.c_str());
        if (n == 15) stime = std::atof(field.c_str());
    }
    return (utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

std::uintmax_t tree_bytes(const fs::path& root, const std::string& extension) {
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(root, ec))
        if (e.is_regular_file(ec) && e.path().extension() == extension && e.file_size(ec) > 1) total += e.file_size(ec);
    return total;
}

struct RecorderFigures {
    bool ran = false;
    double seconds = 0, cpu = 0, reference_percent = -1;
    double start_seconds = 0, start_cpu = 0;  // to the end of the start scan
    std::uintmax_t bytes = 0;
    std::string failure;
};

RecorderFigures measure_recorder(double seconds) {
    RecorderFigures out;
    ce::DeviceProfile profile = ce::default_device_profile();
    profile.set("display", "headless");
    profile.set("audio", "file");
    profile.set("audio_speed", "1");
    profile.set("mic", "tone:440");
    testing_support::TempDevice device(profile);
    const fs::path log = device.host("Temp/bench-ui.out");
    fs::create_directories(log.parent_path());
    const std::string devicectl = (bin / "devicectl").string();
    if (run({devicectl, "init"}, log) != 0 || run({devicectl, "install", bin.string()}, log) != 0) {
        out.failure = "devicectl init/install failed: " + read_text(log);
        return out;
    }
    const fs::path recordings = device.host("My Documents/My Voxtrel");
    make_recordings(recordings);

    const pid_t pid = spawn({device.host("Program Files/Voxtrel/Voxtrel.exe").string(), "record"}, log);
    if (pid < 0) {
        out.failure = "Voxtrel.exe did not start";
        return out;
    }
    // The start (the skin, and the scan of 10,000 recordings, one entry a
    // millisecond) ends when, past its first seconds, a whole second costs
    // less than a tenth of a core; the recording runs meanwhile.
    const auto launched = Clock::now();
    double cpu_start = 0;
    for (double before = 0;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        cpu_start = process_cpu_seconds(pid);
        if (cpu_start < 0 || ms_since(launched) > 120'000) break;
        if (ms_since(launched) > 4000 && cpu_start - before < 0.1) break;
        before = cpu_start;
    }
    out.start_seconds = ms_since(launched) / 1000.0;
    out.start_cpu = cpu_start;
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu_end = process_cpu_seconds(pid);
    out.seconds = ms_since(start) / 1000.0;
    out.bytes = tree_bytes(recordings, ".mp3");
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    run({devicectl, "shell", "stop"}, device.host("Temp/shell-stop.out"));
    if (cpu_start < 0 || cpu_end < 0) {
        out.failure = "Voxtrel.exe ended early: " + read_text(log);
        return out;
    }
    out.ran = true;
    out.cpu = cpu_end - cpu_start;

    // The chain alone at the recorder's default format (MP3, 44.1 kHz, 64 kbit/s).
    const fs::path chain = device.host("Temp/bench-record.out");
    const fs::path host_out = device.host("Temp/chain.mp3");
    if (run({(bin / "bench-record").string(), host_out.string(), "--seconds", std::to_string(int(seconds)), "--codec",
             "mp3", "--rate", "44100", "--bitrate", "64"},
            chain) == 0) {
        const std::string text = read_text(chain);
        const std::size_t line = text.find("cpu per audio s");
        const std::size_t open = line == std::string::npos ? line : text.find('(', line);
        if (open != std::string::npos) out.reference_percent = std::atof(text.c_str() + open + 1);
    }
    return out;
}

const char* verdict(double ms, double aim) {
    return ms < aim ? "" : "  ABOVE THE AIM";
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (a == "--shots" && i + 1 < argc)
            shots = fs::absolute(argv[++i]);
        else {
            std::fprintf(stderr, "usage: bench-ui [--seconds S] [--shots DIR]\n");
            return 2;
        }
    }
    if (!shots.empty()) fs::create_directories(shots);
    if (!fs::exists(bin / "skins/default/default.skin")) {
        std::fprintf(stderr, "bench-ui: no shipped skin in %s\n", bin.c_str());
        return 1;
    }
    const std::array<std::tuple<const char*, int, int, int, double>, 2> screens{
        std::tuple{"240x320", 240, 320, 96, 5.0}, std::tuple{"480x640", 480, 640, 192, 15.0}};
    for (const auto& [name, width, height, dpi, aim] : screens) {
        const ScreenFigures f = measure_screen(name, width, height, dpi);
        std::printf("--- %s, %zu recordings listed (aim per paint: below %.0f ms)\n", f.name, f.rows, aim);
        std::printf("paint, idle layout         %7.3f ms%s\n", f.idle, verdict(f.idle, aim));
        std::printf("paint, playing layout      %7.3f ms%s\n", f.playing, verdict(f.playing, aim));
        std::printf("paint, recording layout    %7.3f ms%s\n", f.recording, verdict(f.recording, aim));
        std::printf("paint, list at its middle  %7.3f ms%s\n", f.list, verdict(f.list, aim));
        std::printf("keypad search, one letter  %7.3f ms (%zu rows match), taken back %.3f ms\n", f.search_step,
                    f.matched, f.search_back);
        std::printf("  phone key 6, match alone %7.3f ms over every name\n", f.phone_keys);
        std::printf("reference: one screen copy %7.3f ms; idle paint / reference %.1f\n", f.reference,
                    f.reference > 0 ? f.idle / f.reference : 0.0);
    }

    const RecorderFigures r = measure_recorder(seconds);
    std::printf("--- Voxtrel.exe \"record\", MP3 44.1 kHz 64 kbit/s, audio_speed 1, 10,000 recordings\n");
    if (!r.ran) {
        std::printf("not measured: %s\n", r.failure.c_str());
        return 1;
    }
    const double percent = 100.0 * r.cpu / r.seconds;
    std::printf("recorder CPU, steady       %.3f s in %.1f s = %.2f%% of one core (aim: below 3%%)%s\n", r.cpu,
                r.seconds, percent, percent < 3.0 ? "" : "  ABOVE THE AIM");
    std::printf("  the start before it      %.3f s of CPU in its first %.0f s (the list's scan included)\n",
                r.start_cpu, r.start_seconds);
    std::printf("  recorded so far          %ju bytes of MP3\n", r.bytes);
    if (r.reference_percent >= 0)
        std::printf("reference: bench-record    %.2f%% of one core; recorder / chain %.2f\n", r.reference_percent,
                    r.reference_percent > 0 ? percent / r.reference_percent : 0.0);
    else
        std::printf("reference: bench-record did not run\n");
    return 0;
}
