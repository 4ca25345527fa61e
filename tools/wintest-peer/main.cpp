// A second process for the window-system tests. Its whole command line is
// one argument (as a device program receives it from ShellExecuteEx), words
// separated by spaces:
//   serve CLASS TITLE      a top-level window that answers WM_COPYDATA with
//                          1000 + cbData after appending the text to
//                          <state>/peer-CLASS.txt (slowly, so a sender that
//                          did not wait would notice); WM_CLOSE ends it
//   echo CLASS BACKCLASS   like serve, but before answering it sends the
//                          text back to the window of class BACKCLASS
//   mutex NAME HOLD_MS     writes <state>/ready-PID, waits for <state>/go, opens the named mutex
//                          (prints "new" or "existing") and tries it once;
//                          prints "owner" (and holds it HOLD_MS) or "busy"
//   hold NAME              takes the named mutex, prints "held", sleeps
//   screen CLASS RRGGBB X Y W H
//                          a visible window at X Y of W x H that paints
//                          itself in colour RRGGBB and appends the input
//                          it gets to <state>/peer-input-CLASS.txt
//                          ("down X,Y", "up X,Y", "key VK", "char C");
//                          <state>/peer-painted-CLASS once it painted
//   chrome CLASS TITLE RRGGBB X Y W H
//                          like screen, titled TITLE (_ for none), with the
//                          title bar's OK button shown; it logs every input
//                          and key message ("keyup VK", "syskey VK",
//                          "syskeyup VK", "syschar C", "move X,Y", "held MS"
//                          after an up), WM_COMMAND ("command N") and
//                          WM_SETTINGCHANGE ("setting N"); key H hides the
//                          OK button, key C takes the capture, key R lets it go
// It also writes its argument count to <state>/peer-argc-CLASS for serve.
#include "platform/device/device.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/host_text.h"
#include "platform/process/mutex.h"
#include "platform/system/clock.h"
#include "platform/window/device_shell.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "platform/window/window_table.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every mode serves its windows until WM_QUIT.
int run_messages() {
    ce::MSG m;
    while (ce::GetMessage(&m, nullptr, 0, 0) > 0) {
        ce::TranslateMessage(&m);
        ce::DispatchMessage(&m);
    }
    return 0;
}

std::string peer_class;
std::u16string back_class;

ce::LRESULT peer_proc(ce::HWND hwnd, ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam) {
    if (message == ce::WM_COPYDATA) {
        const auto* cds = reinterpret_cast<const ce::COPYDATASTRUCT*>(lparam);
        std::u16string text(static_cast<const char16_t*>(cds->lpData), cds->cbData / 2);
        if (!back_class.empty()) {
            const ce::HWND back = ce::FindWindow(back_class.c_str(), nullptr);
            std::u16string reply = u"echo:" + text;
            ce::COPYDATASTRUCT out{0, ce::DWORD(reply.size() * 2), reply.data()};
            if (back) ce::SendMessage(back, ce::WM_COPYDATA, 0, ce::LPARAM(&out));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        std::ofstream(ce::device_state_dir() / ("peer-" + peer_class + ".txt"), std::ios::app)
            << ce::to_host_text(text) << "\n";
        return ce::LRESULT(1000 + cds->cbData);
    }
    if (message == ce::WM_DESTROY) ce::PostQuitMessage(0);
    return ce::DefWindowProc(hwnd, message, wparam, lparam);
}

int serve(const std::string& cls, const std::string& title, int argc) {
    peer_class = cls;
    std::ofstream(ce::device_state_dir() / ("peer-argc-" + cls)) << argc << "\n";
    const std::u16string wide_class = ce::from_host_text(cls), wide_title = ce::from_host_text(title);
    ce::WNDCLASS wc{};
    wc.lpfnWndProc = peer_proc;
    wc.lpszClassName = wide_class.c_str();
    ce::RegisterClass(&wc);
    const ce::HWND hwnd =
        ce::CreateWindowEx(0, wide_class.c_str(), wide_title.c_str(), ce::WS_VISIBLE, ce::CW_USEDEFAULT, 0,
                           ce::CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd) return 2;
    return run_messages();
}

ce::COLORREF screen_colour = 0;

void log_input(const std::string& line) {
    std::ofstream(ce::device_state_dir() / ("peer-input-" + peer_class + ".txt"), std::ios::app) << line << "\n";
}

ce::LRESULT screen_proc(ce::HWND hwnd, ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam) {
    const auto point = [&] {
        return std::to_string(short(ce::LOWORD(lparam))) + "," + std::to_string(short(ce::HIWORD(lparam)));
    };
    switch (message) {
    case ce::WM_PAINT: {
        ce::PAINTSTRUCT ps;
        ce::HDC dc = ce::BeginPaint(hwnd, &ps);
        ce::HBRUSH brush = ce::CreateSolidBrush(screen_colour);
        ce::RECT client;
        ce::GetClientRect(hwnd, &client);
        ce::FillRect(dc, &client, brush);
        ce::DeleteObject(brush);
        ce::EndPaint(hwnd, &ps);
        std::ofstream(ce::device_state_dir() / ("peer-painted-" + peer_class)).put('\n');
        return 0;
    }
    case ce::WM_LBUTTONDOWN:
        log_input("down " + point());
        return 0;
    case ce::WM_LBUTTONUP:
        log_input("up " + point());
        return 0;
    case ce::WM_KEYDOWN:
        log_input("key " + std::to_string(wparam));
        return 0;
    case ce::WM_CHAR:
        log_input("char " + ce::to_host_text(std::u16string(1, char16_t(wparam))));
        return 0;
    case ce::WM_DESTROY:
        ce::PostQuitMessage(0);
        return 0;
    default:
        return ce::DefWindowProc(hwnd, message, wparam, lparam);
    }
}

int screen(const std::vector<std::string>& w) {
    peer_class = w[1];
    const unsigned long rgb = std::stoul(w[2], nullptr, 16);
    screen_colour = ce::COLORREF(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    const std::u16string wide_class = ce::from_host_text(peer_class);
    ce::WNDCLASS wc{};
    wc.lpfnWndProc = screen_proc;
    wc.lpszClassName = wide_class.c_str();
    ce::RegisterClass(&wc);
    const ce::HWND hwnd =
        ce::CreateWindowEx(0, wide_class.c_str(), wide_class.c_str(), ce::WS_VISIBLE, std::stoi(w[3]), std::stoi(w[4]),
                           std::stoi(w[5]), std::stoi(w[6]), nullptr, nullptr, nullptr, nullptr);
    if (!hwnd) return 2;
    return run_messages();
}

ce::DWORD down_at = 0;

ce::LRESULT chrome_proc(ce::HWND hwnd, ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam) {
    const auto point = [&] {
        return std::to_string(short(ce::LOWORD(lparam))) + "," + std::to_string(short(ce::HIWORD(lparam)));
    };
    switch (message) {
    case ce::WM_LBUTTONDOWN:
        down_at = ce::GetTickCount();
        log_input("down " + point());
        return 0;
    case ce::WM_LBUTTONUP:
        log_input("up " + point());
        log_input("held " + std::to_string(ce::GetTickCount() - down_at));
        return 0;
    case ce::WM_MOUSEMOVE:
        log_input("move " + point());
        return 0;
    case ce::WM_KEYDOWN:
        log_input("key " + std::to_string(wparam));
        if (wparam == 'H') ce::SHDoneButton(hwnd, ce::SHDB_HIDE);
        if (wparam == 'C') ce::SetCapture(hwnd);
        if (wparam == 'R') ce::ReleaseCapture();
        return 0;
    case ce::WM_KEYUP:
        log_input("keyup " + std::to_string(wparam));
        return 0;
    case ce::WM_SYSKEYDOWN:
        log_input("syskey " + std::to_string(wparam));
        return 0;
    case ce::WM_SYSKEYUP:
        log_input("syskeyup " + std::to_string(wparam));
        return 0;
    case ce::WM_SYSCHAR:
        log_input("syschar " + ce::to_host_text(std::u16string(1, char16_t(wparam))));
        return 0;
    case ce::WM_COMMAND:
        log_input("command " + std::to_string(wparam));
        return 0;
    case ce::WM_SETTINGCHANGE:
        log_input("setting " + std::to_string(wparam));
        return 0;
    default:
        return screen_proc(hwnd, message, wparam, lparam);
    }
}

int chrome(const std::vector<std::string>& w) {
    peer_class = w[1];
    const unsigned long rgb = std::stoul(w[3], nullptr, 16);
    screen_colour = ce::COLORREF(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    const std::u16string wide_class = ce::from_host_text(peer_class);
    const std::u16string title = w[2] == "_" ? u"" : ce::from_host_text(w[2]);
    ce::WNDCLASS wc{};
    wc.lpfnWndProc = chrome_proc;
    wc.lpszClassName = wide_class.c_str();
    ce::RegisterClass(&wc);
    const ce::HWND hwnd =
        ce::CreateWindowEx(0, wide_class.c_str(), title.c_str(), ce::WS_VISIBLE, std::stoi(w[4]), std::stoi(w[5]),
                           std::stoi(w[6]), std::stoi(w[7]), nullptr, nullptr, nullptr, nullptr);
    if (!hwnd) return 2;
    ce::SHDoneButton(hwnd, ce::SHDB_SHOW);
    return run_messages();
}

int try_mutex(const std::string& name, int hold_ms) {
    std::ofstream(ce::device_state_dir() / ("ready-" + std::to_string(::getpid()))).put('\n');
    const auto go = ce::device_state_dir() / "go";
    while (!std::filesystem::exists(go)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const std::u16string wide = ce::from_host_text(name);
    ce::HANDLE h = ce::CreateMutex(nullptr, 0, wide.c_str());
    if (!h) return 2;
    const char* made = ce::GetLastError() == ce::ERROR_ALREADY_EXISTS ? "existing" : "new";
    if (ce::WaitForSingleObject(h, 0) == ce::WAIT_OBJECT_0) {
        std::printf("owner %s\n", made);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
        ce::ReleaseMutex(h);
    } else {
        std::printf("busy %s\n", made);
        std::fflush(stdout);
        // Kept open as long as the owner holds it, so every racer's open
        // overlaps every other's.
        std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
    }
    ce::CloseHandle(h);
    return 0;
}

int hold(const std::string& name) {
    const std::u16string wide = ce::from_host_text(name);
    ce::HANDLE h = ce::CreateMutex(nullptr, 0, wide.c_str());
    if (!h || ce::WaitForSingleObject(h, ce::INFINITE) != ce::WAIT_OBJECT_0) return 2;
    std::printf("held\n");
    std::fflush(stdout);
    for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words;
    if (argc > 1) {
        std::istringstream in(argv[1]);
        for (std::string w; in >> w;) words.push_back(w);
    }
    if (words.size() == 3 && words[0] == "serve") return serve(words[1], words[2], argc);
    if (words.size() == 3 && words[0] == "echo") {
        back_class = ce::from_host_text(words[2]);
        return serve(words[1], "echo", argc);
    }
    if (words.size() == 3 && words[0] == "mutex") return try_mutex(words[1], std::stoi(words[2]));
    if (words.size() == 2 && words[0] == "hold") return hold(words[1]);
    if (words.size() == 7 && words[0] == "screen") return screen(words);
    if (words.size() == 8 && words[0] == "chrome") return chrome(words);
    std::fprintf(stderr, "wintest-peer: unknown command line\n");
    return 64;
}
