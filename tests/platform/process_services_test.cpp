// Mutexes within one process, starting programs, the device's answers about
// itself, and libraries.
#include "platform/device/device.h"
#include "platform/process/module.h"
#include "platform/process/mutex.h"
#include "platform/process/shell_execute.h"
#include "platform/shell/registry_notify.h"
#include "platform/system/last_error.h"
#include "platform/system/system_info.h"
#include "platform/window/window_system.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace ce;
namespace fs = std::filesystem;

// The id of a process that has ended.
pid_t ended_process() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

// A socket file nobody listens on, as a killed process leaves it.
void leave_socket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0) << path;
    ::close(fd);
}

TEST(RunFolder, FilesOfEndedProcessesAreRemovedByWhoeverFindsThem) {
    testing_support::TempDevice device;
    const fs::path run = device.host(".device/run");
    const std::string dead = std::to_string(ended_process());
    const std::string alive = std::to_string(::getppid());  // whoever started the tests
    leave_socket(run / (dead + ".sock"));
    leave_socket(run / (alive + ".sock"));
    for (const char* ext : {".lock", ".ref", ".guard"}) std::ofstream(run / (std::string("mutex-Left") + ext));

    HANDLE held = CreateMutex(nullptr, FALSE, u"Held");
    ASSERT_NE(held, nullptr);
    detail::ensure_message_listener();
    HANDLE other = CreateMutex(nullptr, FALSE, u"Other");
    ASSERT_NE(other, nullptr);
    struct Row {
        std::string file;
        bool kept;
    } rows[] = {
        {dead + ".sock", false},    {alive + ".sock", true},   {std::to_string(::getpid()) + ".sock", true},
        {"mutex-Left.lock", false}, {"mutex-Left.ref", false}, {"mutex-Left.guard", false},
        {"mutex-Held.lock", true},  {"mutex-Held.ref", true},  {"mutex-Held.guard", true},
    };
    for (const auto& r : rows) EXPECT_EQ(fs::exists(run / r.file), r.kept) << r.file;

    // The last handle of a mutex takes its files along; one still open
    // elsewhere keeps them.
    HANDLE again = CreateMutex(nullptr, FALSE, u"Held");
    CloseHandle(held);
    EXPECT_TRUE(fs::exists(run / "mutex-Held.ref"));
    CloseHandle(again);
    CloseHandle(other);
    for (const char* file : {"mutex-Held.lock", "mutex-Held.ref", "mutex-Held.guard", "mutex-Other.ref"})
        EXPECT_FALSE(fs::exists(run / file)) << file;
}

TEST(Mutex, OwnershipIsPerThreadAndRecursive) {
    testing_support::TempDevice device;
    HANDLE h = CreateMutex(nullptr, 1, u"Owned");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // again: now held twice
    DWORD other_wait = 0;
    BOOL other_release = 1;
    std::thread([&] {
        other_wait = WaitForSingleObject(h, 20);
        other_release = ReleaseMutex(h);
    }).join();
    EXPECT_EQ(other_wait, WAIT_TIMEOUT);
    EXPECT_FALSE(other_release);
    EXPECT_TRUE(ReleaseMutex(h));
    std::thread([&] { other_wait = WaitForSingleObject(h, 20); }).join();
    EXPECT_EQ(other_wait, WAIT_TIMEOUT) << "still held once";
    EXPECT_TRUE(ReleaseMutex(h));
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(h));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    CloseHandle(h);
}

TEST(Mutex, ASecondHandleSeesTheNameAndWaitsForTheOwner) {
    testing_support::TempDevice device;
    HANDLE first = CreateMutex(nullptr, 0, u"Shared");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateMutex(nullptr, 0, u"Shared");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    ASSERT_EQ(WaitForSingleObject(first, INFINITE), WAIT_OBJECT_0);
    DWORD waited = WAIT_FAILED;
    std::thread t([&] {
        waited = WaitForSingleObject(second, INFINITE);
        ReleaseMutex(second);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ReleaseMutex(first);
    t.join();
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    CloseHandle(first);
    CloseHandle(second);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_FAILED);
}

TEST(Mutex, AnOwnerThatEndsAbandonsIt) {
    testing_support::TempDevice device;
    HANDLE h = CreateMutex(nullptr, 0, u"Abandoned");
    std::thread([&] { EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0); }).join();
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(h));
    CloseHandle(h);
}

TEST(Mutex, NamesWithSeparatorsStayInTheRunFolder) {
    testing_support::TempDevice device;
    HANDLE h = CreateMutex(nullptr, 0, u"..\\..\\escape/../x");
    ASSERT_NE(h, nullptr);
    for (const auto& e : fs::recursive_directory_iterator(device.root())) {
        if (e.path().filename().string().find("escape") != std::string::npos) {
            EXPECT_EQ(e.path().parent_path(), ce::device_run_dir()) << e.path();
        }
    }
    EXPECT_FALSE(fs::exists(device.root().parent_path() / "x.lock"));
    CloseHandle(h);
}

TEST(Mutex, ALongNameAndAShortOneNeverShareTheirFiles) {
    testing_support::TempDevice device;
    // A long name is kept under a digest of it; a short name spelling out
    // that digest is still another mutex.
    const std::string long_name(300, 'a');
    char tail[4];
    std::snprintf(tail, sizeof tail, "%02zx", long_name.size() & 0xFF);
    const std::string short_name = "h" + std::to_string(std::hash<std::string>{}(long_name)) + "-" + tail;
    HANDLE first = CreateMutex(nullptr, 1, std::u16string(long_name.begin(), long_name.end()).c_str());
    ASSERT_NE(first, nullptr);
    HANDLE second = CreateMutex(nullptr, 1, std::u16string(short_name.begin(), short_name.end()).c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    int lock_files = 0;
    for (const auto& e : fs::directory_iterator(ce::device_run_dir()))
        if (e.path().extension() == ".lock") ++lock_files;
    EXPECT_EQ(lock_files, 2);
    ReleaseMutex(second);
    ReleaseMutex(first);
    CloseHandle(second);
    CloseHandle(first);
}

struct ShellCase {
    const char* name;
    const char16_t* file;
    DWORD error;
};

class ShellExecuteRefuses : public ::testing::TestWithParam<ShellCase> {};

TEST_P(ShellExecuteRefuses, WithTheRightError) {
    testing_support::TempDevice device;
    fs::create_directories(device.host("Program Files/Voxtrel"));
    std::ofstream(device.host("Program Files/Voxtrel/Plain.exe")) << "not a program";
    ::chmod(device.host("Program Files/Voxtrel/Plain.exe").c_str(), 0644);
    std::ofstream(device.host("My Documents.txt")) << "x";
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.lpFile = GetParam().file;
    info.lpParameters = u"record";
    SetLastError(0);
    EXPECT_FALSE(ShellExecuteEx(&info));
    EXPECT_EQ(GetLastError(), GetParam().error);
    const std::string log = [&] {
        std::ifstream in(device.host(".device/shell.log"));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    EXPECT_NE(log.find("ShellExecuteEx "), std::string::npos) << "every request is recorded";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShellExecuteRefuses,
    ::testing::Values(ShellCase{"missing", u"\\Program Files\\Voxtrel\\Missing.exe", ERROR_FILE_NOT_FOUND},
                      ShellCase{"not_executable", u"\\program files\\voxtrel\\PLAIN.EXE", ERROR_ACCESS_DENIED},
                      ShellCase{"document", u"\\My Documents.txt", ERROR_NO_ASSOCIATION},
                      ShellCase{"climbing_out", u"\\..\\..\\bin\\sh.exe", ERROR_FILE_NOT_FOUND},
                      ShellCase{"quoted_missing", u"\"\\Windows\\none.exe\"", ERROR_FILE_NOT_FOUND}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ShellExecute, ARequestStaysOneLineOfTheLog) {
    testing_support::TempDevice device;
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.lpFile = u"\\Windows\\none.exe";
    info.lpParameters = u"a\nShellExecuteEx \\Windows\\x.exe -> started 1\rb";
    EXPECT_FALSE(ShellExecuteEx(&info));
    std::ifstream in(device.host(".device/shell.log"));
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(log.find('\r'), std::string::npos) << log;
    EXPECT_NE(log.find("-> not found\n"), std::string::npos) << log;
}

struct PlatformCase {
    const char* name;
    const char* platform;
    const char* os_major;
    const char16_t* type;
    DWORD major;
};

class SystemInfo : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(SystemInfo, ComesFromTheProfile) {
    auto profile = default_device_profile();
    if (*GetParam().platform)
        profile.set("platform", GetParam().platform);
    else
        profile.set("platform", "");
    profile.set("os_major", GetParam().os_major);
    testing_support::TempDevice device(profile);
    char16_t text[200] = {};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETPLATFORMTYPE, sizeof text, text, 0));
    EXPECT_EQ(std::u16string(text), GetParam().type);
    OSVERSIONINFO v{};
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionEx(&v));
    EXPECT_EQ(v.dwMajorVersion, GetParam().major);
    char16_t small[4];
    EXPECT_FALSE(SystemParametersInfo(SPI_GETPLATFORMTYPE, sizeof small, small, 0));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemInfo,
                         ::testing::Values(PlatformCase{"pocketpc5", "PocketPC", "5", u"PocketPC", 5},
                                           PlatformCase{"pocketpc4", "PocketPC", "4", u"PocketPC", 4},
                                           PlatformCase{"smartphone", "Smartphone", "5", u"SmartPhone", 5},
                                           PlatformCase{"smartphone_case", "SMARTPHONE", "6", u"SmartPhone", 6},
                                           PlatformCase{"empty_is_pocketpc", "", "5", u"PocketPC", 5}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Libraries, ShellLibraryOffersNotificationsUnlessSwitchedOff) {
    for (bool off : {false, true}) {
        auto profile = default_device_profile();
        if (off) profile.set("no_notifications", "1");
        testing_support::TempDevice device(profile);
        HMODULE ayg = LoadLibrary(u"aygshell.dll");
        ASSERT_NE(ayg, nullptr);
        auto notify = reinterpret_cast<RegistryNotifyAppFn>(GetProcAddress(ayg, "RegistryNotifyApp"));
        auto stop = reinterpret_cast<RegistryStopNotificationFn>(GetProcAddress(ayg, "RegistryStopNotification"));
        if (off) {
            EXPECT_EQ(notify, nullptr);
            EXPECT_EQ(stop, nullptr);
            EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
        } else {
            ASSERT_NE(notify, nullptr);
            ASSERT_NE(stop, nullptr);
            EXPECT_EQ(stop(u"QuarnVoxtrel.Call"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));  // none registered
        }
        EXPECT_EQ(GetProcAddress(ayg, "NoSuchFunction"), nullptr);
        EXPECT_TRUE(FreeLibrary(ayg));
    }
}

TEST(Libraries, UnknownLibrariesAndHandlesFail) {
    testing_support::TempDevice device;
    SetLastError(0);
    EXPECT_EQ(LoadLibrary(u"\\Windows\\nothing.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_NE(LoadLibraryEx(u"tapres.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(std::uintptr_t(0x42))));
}

}  // namespace
