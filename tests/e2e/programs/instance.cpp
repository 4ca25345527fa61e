// One start of a program that runs the single-instance check, as the
// recorder and the launcher do:
//   e2e-instance NAME OUT [COMMAND_LINE] [--busy MS]
// A start that finds a running instance hands it the command line and ends
// ("returned" in OUT). One that finds none becomes the instance: it makes its
// main window (and two windows the check must not choose), releases the lock
// and records every command line it receives in OUT, taking MS milliseconds
// over each, until it receives "quit".
//   e2e-instance --dialog NAME OUT
// shows only a message box titled NAME until it is brought to the front.
#include "foundation/application.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string out_file;
int busy_ms = 0;

void record(const std::string& line) {
    const std::string l = line + "\n";
    const int fd = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return;
    [[maybe_unused]] auto n = ::write(fd, l.data(), l.size());
    ::close(fd);
}

std::u16string wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}
std::string narrow(const std::u16string& s) {
    return std::string(s.begin(), s.end());
}

ce::LRESULT main_proc(ce::HWND hwnd, ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam) {
    if (message == ce::WM_COPYDATA) {
        const auto* data = reinterpret_cast<const ce::COPYDATASTRUCT*>(lparam);
        const std::u16string text(static_cast<const char16_t*>(data->lpData), data->cbData / 2);
        if (busy_ms) std::this_thread::sleep_for(std::chrono::milliseconds(busy_ms));
        record("copydata " + std::to_string(data->dwData) + " " + std::to_string(data->cbData) + " " + narrow(text));
        if (text == u"quit") ce::PostQuitMessage(0);
        return 1;
    }
    return ce::DefWindowProc(hwnd, message, wparam, lparam);
}

ce::LRESULT decoy_proc(ce::HWND hwnd, ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam) {
    if (message == ce::WM_COPYDATA) record("decoy got copydata");
    return ce::DefWindowProc(hwnd, message, wparam, lparam);
}

void register_class(const std::u16string& name, ce::WNDPROC proc) {
    ce::WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name.c_str();
    ce::RegisterClass(&wc);
}

int run_dialog(const std::string& name) {
    register_class(u"Dialog", &decoy_proc);
    const std::u16string title = wide(name);
    ce::HWND box = ce::CreateWindowEx(0, u"Dialog", title.c_str(), ce::WS_POPUP | ce::WS_VISIBLE, 0, 0, 100, 50,
                                      nullptr, nullptr, nullptr, nullptr);
    record("dialog up");
    for (int i = 0; i < 2000 && ce::GetForegroundWindow() != box; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    record(ce::GetForegroundWindow() == box ? "dialog in front" : "dialog never in front");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--dialog") {
        out_file = argv[3];
        return run_dialog(argv[2]);
    }
    if (argc < 3) return 2;
    const std::u16string name = wide(argv[1]);
    out_file = argv[2];
    std::string command_line;
    for (int i = 3; i < argc; ++i) {
        if (std::string(argv[i]) == "--busy" && i + 1 < argc)
            busy_ms = std::atoi(argv[++i]);
        else
            command_line = argv[i];
    }
    if (Application::show_running_instance_open_bracket(wide(command_line), name)) {
        record("returned " + command_line);
        return 0;
    }
    Application app(nullptr, name);
    const std::u16string class_name = app.window_class_name();
    register_class(class_name, &main_proc);
    const std::u16string longer = class_name + u"Plus";
    register_class(longer, &decoy_proc);
    ce::HWND main_window = ce::CreateWindowEx(0, class_name.c_str(), name.c_str(), ce::WS_VISIBLE, 0, 0, 100, 100,
                                              nullptr, nullptr, nullptr, nullptr);
    // Made after the main window, so the check meets them first: an owned
    // and a child window of the same class, and a window whose class only
    // begins so.
    ce::HWND owned = ce::CreateWindowEx(0, class_name.c_str(), u"owned", ce::WS_POPUP, 0, 0, 10, 10, main_window,
                                        nullptr, nullptr, nullptr);
    ce::SetWindowLong(owned, ce::GWL_WNDPROC, reinterpret_cast<ce::LONG_PTR>(&decoy_proc));
    ce::HWND child = ce::CreateWindowEx(0, class_name.c_str(), u"child", ce::WS_CHILD | ce::WS_VISIBLE, 0, 0, 10, 10,
                                        main_window, nullptr, nullptr, nullptr);
    ce::SetWindowLong(child, ce::GWL_WNDPROC, reinterpret_cast<ce::LONG_PTR>(&decoy_proc));
    ce::CreateWindowEx(0, longer.c_str(), u"prefix", ce::WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    record("instance " + command_line);
    Application::show_running_instance_close_bracket();
    ce::MSG msg;
    while (ce::GetMessage(&msg, nullptr, 0, 0) > 0) ce::DispatchMessage(&msg);
    return 0;
}
