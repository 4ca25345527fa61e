// What programs ask of the device shell: the OK button, the input panel,
// starting the shell and talking to it.
#include "platform/window/device_shell.h"

#include "platform/device/device.h"
#include "platform/system/last_error.h"
#include "platform/system/system_info.h"
#include "platform/window/window_internal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

namespace ce {

using namespace detail;
namespace fs = std::filesystem;

namespace {

fs::path sip_file() {
    return run_dir_path() / "sip";
}
fs::path shell_file() {
    return run_dir_path() / "shell";
}

// Keyboard rows of 16 px at 96 dpi, five of them.
int panel_height(const ShellLayout& l) {
    return std::max(1, 80 * l.dpi / 96);
}

void write_whole(const fs::path& file, const std::string& text) {
    const fs::path tmp = file.parent_path() / ("." + file.filename().string() + "-" + std::to_string(::getpid()));
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << text;
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    if (ec) fs::remove(tmp, ec);
}

fs::path find_shell_program() {
    if (const char* env = std::getenv("VOXTREL_SHELL"); env && *env)
        return ::access(env, X_OK) == 0 ? fs::path(env) : fs::path();
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path beside = self.parent_path() / "deviceshell";
        if (::access(beside.c_str(), X_OK) == 0) return beside;
    }
    const std::string configured = device_profile().get("shell_program", "");
    if (!configured.empty() && ::access(configured.c_str(), X_OK) == 0) return configured;
    return {};
}

// Detached twice over: the shell is nobody's child, holds none of the
// caller's descriptors (a test's pipes) and writes to .device/shell.out.
bool spawn_detached(const fs::path& program) {
    const std::string path = program.string();
    const std::string root = device_root().string();
    const std::string out = (device_state_dir() / "shell.out").string();
    const char* argv[] = {path.c_str(), "--device", root.c_str(), nullptr};
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::setsid();
        if (::fork() != 0) ::_exit(0);
        const int in = ::open("/dev/null", O_RDONLY);
        const int log = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (in >= 0) ::dup2(in, 0);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        ::syscall(SYS_close_range, 3u, ~0u, 0u);
        ::execv(path.c_str(), const_cast<char* const*>(argv));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return true;
}

}  // namespace

BOOL SHDoneButton(HWND hwnd, DWORD state) {
    auto w = is_local_handle(hwnd) ? find_window(hwnd) : nullptr;
    if (!w || !w->top_level() || (state != SHDB_SHOW && state != SHDB_HIDE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    {
        std::lock_guard lock(windows_mutex());
        w->done_button = state == SHDB_SHOW;
    }
    republish_window(hwnd);
    return 1;
}

bool input_panel_shown() {
    std::ifstream in(sip_file());
    std::string state;
    return (in >> state) && state == "on";
}

RECT input_panel_rect() {
    const ShellLayout l = shell_layout();
    const int top = std::max(l.work_area.top, l.menu_bar.top - panel_height(l));
    return RECT{0, top, l.width, l.menu_bar.top};
}

bool set_input_panel(bool shown) {
    if (input_panel_shown() == shown) return false;
    write_whole(device_run_dir() / "sip", shown ? "on\n" : "off\n");
    shell_request("wake");
    PostMessage(HWND_BROADCAST(), WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
    return true;
}

BOOL SHSipPreference(HWND, SIPSTATE state) {
    if (device_is_smartphone()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    switch (state) {
    case SIP_UP:
        set_input_panel(true);
        return 1;
    case SIP_DOWN:
    case SIP_FORCEDOWN:
        set_input_panel(false);
        return 1;
    case SIP_UNCHANGED:
    case SIP_INPUTDIALOG:
        return 1;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

BOOL SHSipInfo(UINT action, UINT, void* pv, UINT) {
    auto* info = static_cast<SIPINFO*>(pv);
    if (!info || info->cbSize < sizeof(SIPINFO) || device_is_smartphone() ||
        (action != SPI_GETSIPINFO && action != SPI_SETSIPINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (action == SPI_SETSIPINFO) {
        set_input_panel((info->fdwFlags & SIPF_ON) != 0);
        return 1;
    }
    const ShellLayout l = shell_layout();
    const bool on = input_panel_shown();
    const RECT panel = input_panel_rect();
    info->fdwFlags = SIPF_DOCKED | (on ? SIPF_ON : SIPF_OFF);
    info->rcVisibleDesktop = RECT{0, l.work_area.top, l.width, on ? panel.top : l.menu_bar.top};
    info->rcSipRect = panel;
    info->dwImDataSize = 0;
    info->pvImData = nullptr;
    return 1;
}

DWORD device_shell_process() {
    std::ifstream in(shell_file());
    std::uint32_t pid = 0;
    std::uint64_t start = 0;
    if (!(in >> pid >> start)) return 0;
    return process_is_alive(pid, start) ? pid : 0;
}

bool ensure_device_shell() {
    if (device_shell_process()) return true;
    if (!fs::exists(device_profile_path())) return false;  // the device is gone
    if (device_profile().get("shell", "on") == "off") return false;
    const fs::path program = find_shell_program();
    if (program.empty()) return false;
    // One starter at a time; the others find the shell it started.
    const int lock = ::open((device_run_dir() / "shell-start.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return false;
    ::flock(lock, LOCK_EX);
    bool up = device_shell_process() != 0;
    if (!up && spawn_detached(program)) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(up = device_shell_process() != 0) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(lock);
    return up;
}

bool shell_request(const std::string& request) {
    const DWORD pid = device_shell_process();
    if (!pid || pid == DWORD(::getpid())) return false;
    LRESULT result = 0;
    return request_shell_process(pid, request, &result) && result != 0;
}

void announce_screen_change() {
    if (shell_request("screen")) return;
    std::set<std::uint32_t> told;
    for (const auto& e : read_window_table()) {
        if (!told.insert(e.pid).second) continue;
        if (e.pid == std::uint32_t(::getpid()))
            local_screen_changed();
        else
            tell_screen_changed(e.pid);
    }
    PostMessage(HWND_BROADCAST(), WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
}

}  // namespace ce
