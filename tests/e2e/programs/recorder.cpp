// A stand-in for the recorder, installed as Voxtrel.exe next to the launcher:
// it runs the single-instance check under the recorder's name and notes in
// <device>/recorder.txt what happens to each command line:
//   "forwarded TEXT"  a recorder ran already and got TEXT; this start ended
//   "started TEXT"    this start became the recorder (its form window follows)
//   "received TEXT"   the running recorder got TEXT from a later start
//   "pid N"           the process that became the recorder
// VOXTREL_E2E_STARTUP_MS holds the lock that long before the window exists,
// as the recorder does while it loads its skin. "quit" ends it.
#include "foundation/application.h"
#include "platform/device/device.h"
#include "platform/kernel/host_text.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

void note(const std::string& line) {
    const std::string l = line + "\n";
    const std::string path = (ce::device_root() / "recorder.txt").string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return;
    [[maybe_unused]] auto n = ::write(fd, l.data(), l.size());
    ::close(fd);
}

ce::LRESULT form_proc(ce::HWND hwnd, ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam) {
    if (message == ce::WM_COPYDATA) {
        const auto* data = reinterpret_cast<const ce::COPYDATASTRUCT*>(lparam);
        const std::u16string text(static_cast<const char16_t*>(data->lpData), data->cbData / 2);
        note("received " + ce::to_host_text(text));
        if (text == u"quit") ce::PostQuitMessage(0);
        return 1;
    }
    return ce::DefWindowProc(hwnd, message, wparam, lparam);
}

}  // namespace

int main(int argc, char** argv) {
    std::string command_line;
    for (int i = 1; i < argc; ++i) command_line += (i > 1 ? " " : "") + std::string(argv[i]);
    const std::u16string name = u"Voxtrel";
    if (Application::show_running_instance_open_bracket(ce::from_host_text(command_line), name)) {
        note("forwarded " + command_line);
        return 0;
    }
    Application app(nullptr, name);
    if (const char* ms = std::getenv("VOXTREL_E2E_STARTUP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
    ce::WNDCLASS wc{};
    wc.lpfnWndProc = form_proc;
    wc.lpszClassName = app.window_class_name().c_str();
    ce::RegisterClass(&wc);
    // Noted just before the window exists, so that whoever sees the window
    // (and ends because of it) finds the note.
    note("pid " + std::to_string(::getpid()));
    note("started " + command_line);
    // Hidden, as the recorder's form is for "call": the check finds it all
    // the same.
    ce::CreateWindowEx(0, wc.lpszClassName, name.c_str(), 0, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    Application::show_running_instance_close_bracket();
    ce::MSG msg;
    while (ce::GetMessage(&msg, nullptr, 0, 0) > 0) ce::DispatchMessage(&msg);
    return 0;
}
