// Two and more real processes on one device: finding a window of another
// process, WM_COPYDATA answered only after it was handled, senders that are
// sent to while they wait, dead processes, and named mutexes between
// processes. The other side is tools/wintest-peer.
#include "platform/device/device.h"
#include "platform/process/mutex.h"
#include "platform/process/shell_execute.h"
#include "platform/system/last_error.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"
#include "platform/window/window_table.h"
#include "tests/support/eventually.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace ce;
namespace fs = std::filesystem;

const std::string peer_binary = std::string(VOXTREL_BIN_DIR) + "/wintest-peer";

using testing_support::eventually;
using testing_support::read_file;

// Starts the peer directly (not through the shell) with stdout to a file.
pid_t spawn_peer(const std::string& command_line, const fs::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv{const_cast<char*>(peer_binary.c_str()), const_cast<char*>(command_line.c_str()), nullptr};
    pid_t pid = 0;
    const int r = posix_spawn(&pid, peer_binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return r == 0 ? pid : -1;
}

class Processes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(peer_binary)) << peer_binary;
        fs::create_directories(device_.host("Windows"));
        // A copy, not a link: the device refuses links that lead out of it.
        fs::copy_file(peer_binary, device_.host("Windows/wintest-peer.exe"));
    }
    // Through the shell, as the programs of the device start each other.
    HANDLE start(const std::u16string& parameters) {
        SHELLEXECUTEINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpFile = u"\\WINDOWS\\WinTest-Peer.EXE";
        info.lpParameters = parameters.c_str();
        EXPECT_TRUE(ShellExecuteEx(&info)) << GetLastError();
        return info.hProcess;
    }
    HWND wait_for_window(const char16_t* cls) {
        HWND h = nullptr;
        eventually([&] { return (h = FindWindow(cls, nullptr)) != nullptr; });
        return h;
    }
    static LRESULT send_text(HWND to, const std::u16string& text) {
        COPYDATASTRUCT cds{0, DWORD(text.size() * 2), const_cast<char16_t*>(text.data())};
        return SendMessage(to, WM_COPYDATA, 0, LPARAM(&cds));
    }

    testing_support::TempDevice device_;
};

TEST_F(Processes, CopyDataIsAnsweredAfterTheReceiverHandledIt) {
    HANDLE process = start(u"serve PeerClass PeerTitle");
    ASSERT_NE(process, nullptr);
    HWND peer = wait_for_window(u"PeerClass");
    ASSERT_NE(peer, nullptr);

    DWORD pid = 0;
    GetWindowThreadProcessId(peer, &pid);
    EXPECT_NE(pid, GetCurrentProcessId());
    char16_t text[260];
    EXPECT_EQ(std::u16string(text, size_t(GetWindowText(peer, text, 260))), u"PeerTitle");
    EXPECT_EQ(std::u16string(text, size_t(GetClassName(peer, text, 39))), u"PeerClass");
    EXPECT_EQ(GetParent(peer), nullptr);

    EXPECT_EQ(send_text(peer, u"%CommandLineEmpty%"), 1000 + 36);
    // The answer came after the handler wrote its file, not before.
    EXPECT_EQ(read_file(device_.host(".device/peer-PeerClass.txt")), "%CommandLineEmpty%\n");
    EXPECT_EQ(read_file(device_.host(".device/peer-argc-PeerClass")), "2\n") << "parameters are one argument";
    EXPECT_NE(read_file(device_.host(".device/shell.log"))
                  .find("ShellExecuteEx \\WINDOWS\\WinTest-Peer.EXE serve PeerClass PeerTitle -> started"),
              std::string::npos);

    SendMessage(peer, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(process, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(FindWindow(u"PeerClass", nullptr), nullptr);
    CloseHandle(process);
}

std::vector<std::u16string> received;
LRESULT back_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COPYDATA) {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        received.emplace_back(static_cast<const char16_t*>(cds->lpData), cds->cbData / 2);
        return 1;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}

TEST_F(Processes, ASenderIsServedWhileTheReceiverSendsBack) {
    received.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = back_proc;
    wc.lpszClassName = u"BackClass";
    RegisterClass(&wc);
    HWND mine = CreateWindowEx(0, u"BackClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HANDLE process = start(u"echo EchoClass BackClass");
    HWND peer = wait_for_window(u"EchoClass");
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(send_text(peer, u"ping"), 1000 + 8);
    EXPECT_EQ(received, (std::vector<std::u16string>{u"echo:ping"}));
    PostMessage(peer, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    CloseHandle(process);
    DestroyWindow(mine);
}

std::vector<std::string> settings_seen;
LRESULT settings_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_SETTINGCHANGE) settings_seen.push_back(std::to_string(wparam));
    return DefWindowProc(hwnd, message, wparam, lparam);
}

TEST_F(Processes, ABroadcastReachesTopLevelWindowsOfEveryProcess) {
    settings_seen.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = settings_proc;
    wc.lpszClassName = u"SettingsClass";
    RegisterClass(&wc);
    HWND mine = CreateWindowEx(0, u"SettingsClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowEx(0, u"SettingsClass", u"", WS_CHILD, 0, 0, 1, 1, mine, nullptr, nullptr, nullptr);
    HANDLE process = start(u"serve BroadcastClass B");
    HWND peer = wait_for_window(u"BroadcastClass");
    ASSERT_NE(peer, nullptr);
    SendMessage(HWND_BROADCAST(), WM_SETTINGCHANGE, 224, 0);
    EXPECT_EQ(settings_seen, (std::vector<std::string>{"224"})) << "the child is not told";
    // The peer handled it too if it still answers after: its queue is in order.
    EXPECT_EQ(send_text(peer, u"x"), 1002);
    PostMessage(HWND_BROADCAST(), WM_CLOSE, 0, 0);  // also closes our own window, later
    EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    CloseHandle(process);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    EXPECT_FALSE(IsWindow(mine));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(Processes, WindowsOfAKilledProcessDisappear) {
    HANDLE process = start(u"serve DoomedClass Doomed");
    HWND peer = wait_for_window(u"DoomedClass");
    ASSERT_NE(peer, nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(peer, &pid);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    EXPECT_FALSE(IsWindow(peer));
    EXPECT_EQ(FindWindow(u"DoomedClass", nullptr), nullptr);
    EXPECT_EQ(send_text(peer, u"anyone?"), 0);
    CloseHandle(process);
}

TEST_F(Processes, TwentyRacersGiveExactlyOneOwner) {
    std::vector<pid_t> pids;
    for (int i = 0; i < 20; ++i) {
        pids.push_back(spawn_peer("mutex PellardClass_Voxtrel 1000", device_.host("out" + std::to_string(i))));
        ASSERT_GT(pids.back(), 0);
    }
    // All are waiting before any may try, so the owner's hold covers every try.
    ASSERT_TRUE(eventually(
        [&] {
            for (pid_t p : pids)
                if (!fs::exists(device_.host(".device/ready-" + std::to_string(p)))) return false;
            return true;
        },
        30000));
    std::ofstream(device_.host(".device/go")).put('\n');
    int owners = 0, busy = 0, made = 0;
    for (size_t i = 0; i < pids.size(); ++i) {
        int status = 0;
        waitpid(pids[i], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const std::string out = read_file(device_.host("out" + std::to_string(i)));
        owners += out.rfind("owner ", 0) == 0;
        busy += out.rfind("busy ", 0) == 0;
        made += out.find(" new\n") != std::string::npos;
    }
    EXPECT_EQ(owners, 1);
    EXPECT_EQ(busy, 19);
    // Every open overlaps the others, so exactly one racer made the mutex and
    // the rest were told it already existed (what the single-instance check
    // relies on).
    EXPECT_EQ(made, 1);
}

TEST_F(Processes, AMutexIsFreedWhenItsOwnerIsKilled) {
    const fs::path out = device_.host("held");
    const pid_t pid = spawn_peer("hold PellardClass_Voxtrel", out);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(eventually([&] { return read_file(out) == "held\n"; }));
    HANDLE h = CreateMutex(nullptr, 0, u"PellardClass_Voxtrel");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(h, 50), WAIT_TIMEOUT);
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(h));
    CloseHandle(h);
    // With every handle closed the name is free: a new mutex is not "existing".
    HANDLE again = CreateMutex(nullptr, 0, u"PellardClass_Voxtrel");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(again);
}

}  // namespace
