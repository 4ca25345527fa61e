#include "platform/process/shell_execute.h"

#include "platform/device/device.h"
#include "platform/process/device_path.h"
#include "platform/system/last_error.h"
#include "platform/window/window_internal.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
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
        return s_->cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return s_->ended; })
                   ? WAIT_OBJECT_0
                   : WAIT_TIMEOUT;
    }
    DWORD exit_code() {
        std::lock_guard lock(s_->m);
        return s_->exit_code;
    }

private:
    std::shared_ptr<ChildState> s_;
};

void record(const std::u16string& file, const std::u16string& parameters, const char* outcome) {
    const fs::path log = device_state_dir() / "shell.log";
    std::string line = "ShellExecuteEx " + detail::to_utf8(file);
    if (!parameters.empty()) line += " " + detail::to_utf8(parameters);
    line += std::string(" -> ") + outcome + "\n";
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
    ::close(fd);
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

BOOL fail(DWORD code, const std::u16string& file, const std::u16string& params, const char* why) {
    record(file, params, why);
    SetLastError(code);
    return 0;
}

}  // namespace

BOOL ShellExecuteEx(SHELLEXECUTEINFO* info) {
    if (!info || !info->lpFile || !*info->lpFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string file = unquote(info->lpFile);
    const std::u16string params = info->lpParameters ? info->lpParameters : u"";
    info->hProcess = nullptr;
    if (!ends_with_exe(file)) return fail(ERROR_NO_ASSOCIATION, file, params, "no program");
    const auto host = process::host_path_of(file);
    std::error_code ec;
    if (!host || !fs::is_regular_file(*host, ec)) return fail(ERROR_FILE_NOT_FOUND, file, params, "not found");
    if (::access(host->c_str(), X_OK) != 0) return fail(ERROR_ACCESS_DENIED, file, params, "not executable");

    const std::string path = host->string();
    const std::string arg = detail::to_utf8(params);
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
    std::thread([pid, state] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        std::lock_guard lock(state->m);
        state->ended = true;
        state->exit_code = WIFEXITED(status) ? DWORD(WEXITSTATUS(status)) : DWORD(128 + WTERMSIG(status));
        state->cv.notify_all();
    }).detach();
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
        info->hProcess = register_handle(std::make_shared<ProcessObject>(state));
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
