// start: runs an installed program of the device the way its shell does, with
// the verb "open" and the arguments as the program's one command line.
#include "platform/device/device_path.h"
#include "platform/device/special_folders.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/host_text.h"
#include "platform/process/shell_execute.h"
#include "platform/registry/notifications.h"
#include "platform/shell/shortcut.h"
#include "platform/system/last_error.h"
#include "tools/devicectl/verbs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>

namespace devicectl {
namespace {

namespace fs = std::filesystem;

std::string utf8(const std::u16string& s) {
    return ce::to_host_text(s);
}

std::u16string lower(std::u16string s) {
    for (auto& c : s)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return s;
}

bool ends_with(const std::u16string& text, const std::u16string& tail) {
    return text.size() >= tail.size() && lower(text.substr(text.size() - tail.size())) == lower(tail);
}

struct Command {
    std::u16string program;
    std::u16string parameters;
};

// A shortcut of the Start menu by its name, as a tap on it runs it: the
// part of its target before a '?' (the icon source follows it).
std::optional<Command> from_shortcut(const std::u16string& name) {
    const std::u16string file = ends_with(name, u".lnk") ? name : name + u".lnk";
    for (int folder : {ce::CSIDL_PROGRAMS, ce::CSIDL_STARTMENU}) {
        const auto target = ce::shell::read_shortcut_target(ce::special_folder_path(folder) + u"\\" + file);
        if (!target) continue;
        Command c;
        ce::split_command_line(target->substr(0, target->find(u'?')), &c.program, &c.parameters);
        if (!c.program.empty()) return c;
    }
    return std::nullopt;
}

// A program in a folder of \Program Files, by its file name (".exe" may be
// left out).
std::optional<std::u16string> from_program_files(const std::u16string& name) {
    const std::u16string file = ends_with(name, u".exe") ? name : name + u".exe";
    const std::u16string root = ce::special_folder_path(ce::CSIDL_PROGRAM_FILES);
    const auto host_root = ce::host_path_of(root);
    std::error_code ec;
    if (!host_root || !fs::is_directory(*host_root, ec)) return std::nullopt;
    for (const auto& entry : fs::directory_iterator(*host_root, ec)) {
        if (!entry.is_directory(ec)) continue;
        const std::u16string candidate =
            root + u"\\" + ce::from_host_text(entry.path().filename().string()) + u"\\" + file;
        const auto host = ce::host_path_of(candidate);
        if (host && fs::is_regular_file(*host, ec)) return candidate;
    }
    return std::nullopt;
}

// A device path as it stands; a bare name is a Start-menu shortcut, else a
// program in \Program Files, else whatever the shell itself finds by that
// name (the root, then \Windows).
Command resolve(const std::u16string& program) {
    if (program.find_first_of(u"\\/") != std::u16string::npos) return {program, {}};
    if (!ends_with(program, u".exe"))
        if (auto c = from_shortcut(program)) return *c;
    if (auto p = from_program_files(program)) return {*p, {}};
    return {program, {}};
}

// A program that devicectl only starts must not hold devicectl's standard
// streams: a script reading them through a pipe would wait for the program
// to end. While the program is started they point at /dev/null, which it
// inherits; devicectl gets its own back right after.
class DetachedStreams {
public:
    DetachedStreams() {
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null < 0) return;
        for (int fd = 0; fd < 3; ++fd) {
            saved_[fd] = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
            if (saved_[fd] >= 0) ::dup2(null, fd);
        }
        ::close(null);
    }
    ~DetachedStreams() {
        std::fflush(stdout);
        std::fflush(stderr);
        for (int fd = 0; fd < 3; ++fd)
            if (saved_[fd] >= 0) {
                ::dup2(saved_[fd], fd);
                ::close(saved_[fd]);
            }
    }
    DetachedStreams(const DetachedStreams&) = delete;
    DetachedStreams& operator=(const DetachedStreams&) = delete;

private:
    int saved_[3] = {-1, -1, -1};
};

int start(const std::vector<std::string>& args) {
    std::size_t first = 1;
    bool wait = false;
    if (args.size() > 1 && args[1] == "--wait") {
        wait = true;
        first = 2;
    }
    if (args.size() <= first) return fail("usage: start [--wait] PROGRAM [ARGS...]");
    Command command = resolve(ce::from_host_text(args[first]));
    for (std::size_t i = first + 1; i < args.size(); ++i) {
        if (!command.parameters.empty()) command.parameters += u' ';
        command.parameters += ce::from_host_text(args[i]);
    }
    ce::SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.fMask = wait ? ce::SEE_MASK_NOCLOSEPROCESS : 0;
    info.lpVerb = u"open";
    info.lpFile = command.program.c_str();
    info.lpParameters = command.parameters.c_str();
    info.nShow = 1;
    const std::string shown =
        utf8(command.program) + (command.parameters.empty() ? "" : " " + utf8(command.parameters));
    bool started = false;
    {
        std::optional<DetachedStreams> detached;
        if (!wait) detached.emplace();
        started = ce::ShellExecuteEx(&info) != 0;
    }
    if (!started) {
        const ce::DWORD error = ce::GetLastError();
        const char* why = error == ce::ERROR_FILE_NOT_FOUND   ? "no such program"
                          : error == ce::ERROR_ACCESS_DENIED  ? "not executable"
                          : error == ce::ERROR_NO_ASSOCIATION ? "nothing on the host opens it"
                          : error == ce::ERROR_BAD_EXE_FORMAT ? "the system cannot run it"
                                                              : "it did not start";
        return fail("cannot start " + shown + ": " + why);
    }
    std::printf("started %s\n", shown.c_str());
    std::fflush(stdout);
    if (!wait || !info.hProcess) return 0;
    ce::WaitForSingleObject(info.hProcess, ce::INFINITE);
    ce::DWORD code = 0;
    ce::GetExitCodeProcess(info.hProcess, &code);
    ce::CloseHandle(info.hProcess);
    return int(code);
}

VerbRegistration start_verb({"start",
                             "  start [--wait] PROGRAM [ARGS] run an installed program as the shell does, ARGS its\n"
                             "                                command line (--wait: until it ends, with its status)",
                             start});

}  // namespace
}  // namespace devicectl
