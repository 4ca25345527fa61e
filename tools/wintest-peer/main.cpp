// A second process for the window-system tests. Its whole command line is
// one argument (as a device program receives it from ShellExecuteEx), words
// separated by spaces:
//   serve CLASS TITLE      a top-level window that answers WM_COPYDATA with
//                          1000 + cbData after appending the text to
//                          <state>/peer-CLASS.txt (slowly, so a sender that
//                          did not wait would notice); WM_CLOSE ends it
//   echo CLASS BACKCLASS   like serve, but before answering it sends the
//                          text back to the window of class BACKCLASS
//   mutex NAME HOLD_MS     writes <state>/ready-PID, waits for <state>/go, tries the named mutex once;
//                          prints "owner" (and holds it HOLD_MS) or "busy"
//   hold NAME              takes the named mutex, prints "held", sleeps
// It also writes its argument count to <state>/peer-argc-CLASS for serve.
#include "platform/device/device.h"
#include "platform/process/mutex.h"
#include "platform/system/utf.h"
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
            << ce::utf8_from_utf16(text) << "\n";
        return ce::LRESULT(1000 + cds->cbData);
    }
    if (message == ce::WM_DESTROY) ce::PostQuitMessage(0);
    return ce::DefWindowProc(hwnd, message, wparam, lparam);
}

int serve(const std::string& cls, const std::string& title, int argc) {
    peer_class = cls;
    std::ofstream(ce::device_state_dir() / ("peer-argc-" + cls)) << argc << "\n";
    const std::u16string wide_class = ce::utf16_from_utf8(cls), wide_title = ce::utf16_from_utf8(title);
    ce::WNDCLASS wc{};
    wc.lpfnWndProc = peer_proc;
    wc.lpszClassName = wide_class.c_str();
    ce::RegisterClass(&wc);
    const ce::HWND hwnd = ce::CreateWindowEx(0, wide_class.c_str(), wide_title.c_str(), ce::WS_VISIBLE,
                                             ce::CW_USEDEFAULT, 0, ce::CW_USEDEFAULT, 0, nullptr, nullptr,
                                             nullptr, nullptr);
    if (!hwnd) return 2;
    ce::MSG m;
    while (ce::GetMessage(&m, nullptr, 0, 0) > 0) {
        ce::TranslateMessage(&m);
        ce::DispatchMessage(&m);
    }
    return 0;
}

int try_mutex(const std::string& name, int hold_ms) {
    std::ofstream(ce::device_state_dir() / ("ready-" + std::to_string(::getpid()))).put('\n');
    const auto go = ce::device_state_dir() / "go";
    while (!std::filesystem::exists(go)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const std::u16string wide = ce::utf16_from_utf8(name);
    ce::HANDLE h = ce::CreateMutex(nullptr, 0, wide.c_str());
    if (!h) return 2;
    if (ce::WaitForSingleObject(h, 0) == ce::WAIT_OBJECT_0) {
        std::printf("owner\n");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
        ce::ReleaseMutex(h);
    } else {
        std::printf("busy\n");
    }
    ce::CloseHandle(h);
    return 0;
}

int hold(const std::string& name) {
    const std::u16string wide = ce::utf16_from_utf8(name);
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
        back_class = ce::utf16_from_utf8(words[2]);
        return serve(words[1], "echo", argc);
    }
    if (words.size() == 3 && words[0] == "mutex") return try_mutex(words[1], std::stoi(words[2]));
    if (words.size() == 2 && words[0] == "hold") return hold(words[1]);
    std::fprintf(stderr, "wintest-peer: unknown command line\n");
    return 64;
}
