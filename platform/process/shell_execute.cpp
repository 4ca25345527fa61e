#include "platform/process/shell_execute.h"

#include "platform/device/device.h"
#include "platform/device/device_path.h"
#include "platform/kernel/host_text.h"
#include "platform/system/last_error.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

extern char** environ;

namespace ce {
namespace {

namespace fs = std::filesystem;

// The child is reaped by a thread of its own, so no zombie stays behind
// whether or not anybody keeps a handle.
struct ChildState {
    std::mutex m;
    std::condition_variable cv;
    bool ended = false;
    DWORD exit_code = STILL_ACTIVE;
};

class ProcessObject final : public KernelObject {
public:
    explicit ProcessObject(std::shared_ptr<ChildState> s) : s_(std::move(s)) {}
    DWORD wait(DWORD timeout_ms) override {
        std::unique_lock lock(s_->m);
        if (timeout_ms == INFINITE) {
            s_->cv.wait(lock, [&] { return s_->ended; });
            return WAIT_OBJECT_0;
        }
        return s_->cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return s_->ended; }) ? WAIT_OBJECT_0
                                                                                                       : WAIT_TIMEOUT;
    }
    DWORD exit_code() {
        std::lock_guard lock(s_->m);
        return s_->exit_code;
    }

private:
    std::shared_ptr<ChildState> s_;
};

// Control characters are written as \xNN, so that parameters cannot forge
// lines of the log.
std::string loggable(const std::string& text) {
    std::string out;
    char buf[8];
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            std::snprintf(buf, sizeof buf, "\\x%02x", unsigned(static_cast<unsigned char>(c)));
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

std::string loggable(const std::u16string& text) {
    return loggable(to_host_text(text));
}

void append_to_log(const std::string& line) {
    const fs::path log = device_state_dir() / "shell.log";
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
    ::close(fd);
}

void record(const std::u16string& file, const std::u16string& parameters, const std::string& outcome) {
    std::string line = "ShellExecuteEx " + loggable(file);
    if (!parameters.empty()) line += " " + loggable(parameters);
    append_to_log(line + " -> " + outcome + "\n");
}

// The handler's program on the host, empty when there is none.
std::string find_handler(HostHandler which) {
    const bool mail = which == HostHandler::mail;
    std::string name = device_profile().get(mail ? "mail_handler" : "open_handler", mail ? "xdg-email" : "xdg-open");
    if (name.empty() || name == "none") return {};
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

// An address with a scheme of two letters or more ("http:", "mailto:");
// one letter would be a drive.
bool is_address(const std::u16string& s, std::u16string* scheme) {
    std::size_t i = 0;
    while (i < s.size() &&
           ((s[i] >= u'a' && s[i] <= u'z') || (s[i] >= u'A' && s[i] <= u'Z') ||
            (i > 0 && ((s[i] >= u'0' && s[i] <= u'9') || s[i] == u'+' || s[i] == u'.' || s[i] == u'-'))))
        ++i;
    if (i < 2 || i >= s.size() || s[i] != u':') return false;
    scheme->clear();
    for (std::size_t k = 0; k < i; ++k) *scheme += char16_t(s[k] >= u'A' && s[k] <= u'Z' ? s[k] - u'A' + u'a' : s[k]);
    return true;
}

void reap_in_background(pid_t pid, std::shared_ptr<ChildState> state) {
    std::thread([pid, state] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        if (!state) return;
        std::lock_guard lock(state->m);
        state->ended = true;
        state->exit_code = WIFEXITED(status) ? DWORD(WEXITSTATUS(status)) : DWORD(128 + WTERMSIG(status));
        state->cv.notify_all();
    }).detach();
}

std::u16string unquote(std::u16string s) {
    if (s.size() >= 2 && s.front() == u'"' && s.back() == u'"') s = s.substr(1, s.size() - 2);
    return s;
}

bool ends_with_exe(const std::u16string& s) {
    if (s.size() < 4) return false;
    std::u16string tail = s.substr(s.size() - 4);
    for (auto& c : tail)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return tail == u".exe";
}

BOOL fail(DWORD code, const std::u16string& file, const std::u16string& params, const std::string& why) {
    record(file, params, why);
    SetLastError(code);
    return 0;
}

// A document or an address: the host's handler shows it.
BOOL hand_over(SHELLEXECUTEINFO* info, const std::u16string& file, const std::u16string& params) {
    std::u16string scheme;
    std::string target;
    HostHandler handler = HostHandler::open;
    if (is_address(file, &scheme)) {
        target = to_host_text(file);
        if (scheme == u"mailto") handler = HostHandler::mail;
    } else {
        const auto host = host_path_of(file);
        std::error_code ec;
        if (!host || !fs::exists(*host, ec)) return fail(ERROR_FILE_NOT_FOUND, file, params, "not found");
        target = host->string();
    }
    const std::string program = find_handler(handler);
    if (program.empty()) return fail(ERROR_NO_ASSOCIATION, file, params, "no host handler");
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return fail(ERROR_NO_ASSOCIATION, file, params, "cannot start " + program);
    record(file, params, "handed to " + program + " " + loggable(target));
    reap_in_background(pid, nullptr);
    info->hInstApp = reinterpret_cast<HINSTANCE>(std::uintptr_t(33));
    return 1;
}

// A bare program name ("iexplore.exe") is the handheld's: found at the
// root, else in \Windows.
std::optional<fs::path> program_host_path(const std::u16string& file) {
    auto host = host_path_of(file);
    std::error_code ec;
    if (host && fs::is_regular_file(*host, ec)) return host;
    if (file.find_first_of(u"\\/") == std::u16string::npos)
        if (auto in_windows = host_path_of(u"\\Windows\\" + file); in_windows) return in_windows;
    return host;
}

}  // namespace

int hand_to_host(HostHandler handler, const std::vector<std::string>& arguments, const std::string& requester) {
    const std::string line = loggable(requester);
    std::string shown;
    for (const auto& a : arguments) shown += " " + loggable(a);
    const std::string program = find_handler(handler);
    if (program.empty()) {
        append_to_log(line + " -> no host handler\n");
        return 0;
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        append_to_log(line + " -> cannot start " + program + "\n");
        return 0;
    }
    append_to_log(line + " -> handed to " + program + shown + "\n");
    return pid;
}

void record_shell_request(const std::string& line) {
    append_to_log(loggable(line) + "\n");
}

BOOL ShellExecuteEx(SHELLEXECUTEINFO* info) {
    if (!info || !info->lpFile || !*info->lpFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string file = unquote(info->lpFile);
    const std::u16string params = info->lpParameters ? info->lpParameters : u"";
    info->hProcess = nullptr;
    if (!ends_with_exe(file)) return hand_over(info, file, params);
    const auto host = program_host_path(file);
    std::error_code ec;
    if (!host || !fs::is_regular_file(*host, ec)) return fail(ERROR_FILE_NOT_FOUND, file, params, "not found");
    if (::access(host->c_str(), X_OK) != 0) return fail(ERROR_ACCESS_DENIED, file, params, "not executable");

    const std::string path = host->string();
    const std::string arg = to_host_text(params);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    if (!params.empty()) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const std::string device_var = "VOXTREL_DEVICE=" + device_root().string();
    std::vector<char*> envp;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "VOXTREL_DEVICE=", 15) != 0) envp.push_back(*e);
    envp.push_back(const_cast<char*>(device_var.c_str()));
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int r = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), envp.data());
    if (r != 0) return fail(ERROR_BAD_EXE_FORMAT, file, params, "cannot start");
    record(file, params, ("started " + std::to_string(pid)).c_str());

    auto state = std::make_shared<ChildState>();
    reap_in_background(pid, state);
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS) info->hProcess = register_handle(std::make_shared<ProcessObject>(state));
    info->hInstApp = reinterpret_cast<HINSTANCE>(std::uintptr_t(33));  // > 32: success
    return 1;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exit_code) {
    auto object = std::dynamic_pointer_cast<ProcessObject>(object_of_handle(process));
    if (!object || !exit_code) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    *exit_code = object->exit_code();
    return 1;
}

}  // namespace ce
