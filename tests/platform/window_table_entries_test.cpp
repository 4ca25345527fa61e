// Entries of the device's window table as other processes leave them: live,
// of a process that died, or of a pid that a later process has taken over;
// and a sender facing a peer that answers badly.
#include "platform/window/message_queue.h"
#include "platform/window/window_system.h"
#include "platform/window/window_table.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

enum class Owner { this_process_as_started, this_process_restarted, dead_process };

struct StaleCase {
    const char* name;
    Owner owner;
    bool listed;       // the window is still in the table
    bool socket_kept;  // the owner's message socket is left alone
};

void PrintTo(const StaleCase& c, std::ostream* os) {
    *os << c.name;
}

class TableEntries : public ::testing::TestWithParam<StaleCase> {
protected:
    testing_support::TempDevice device_;
};

std::uint32_t dead_pid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return std::uint32_t(child);
}

// Writes the table entry of a top-level window of class "Peer" of process
// pid, as that process would; returns the entry's file.
fs::path write_entry(std::uint64_t handle, std::uint32_t pid, std::uint64_t start) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.win", static_cast<unsigned long long>(handle));
    const fs::path run = ce::device_run_dir();
    fs::create_directories(run / "windows");
    const fs::path entry = run / "windows" / name;
    std::ofstream out(entry);
    // class "Peer" as hex UTF-16 units
    out << "pid=" << pid << "\nstart=" << start << "\nowner=\nvisible=1\nz=5\nclass=0050006500650072\ntitle=\n";
    return entry;
}

TEST_P(TableEntries, StaleEntriesGoWithoutTakingALiveProcessSocket) {
    const StaleCase& c = GetParam();
    const std::uint32_t pid = c.owner == Owner::dead_process ? dead_pid() : std::uint32_t(::getpid());
    const std::uint64_t own_start = ce::detail::process_start_time(std::uint32_t(::getpid()));
    const std::uint64_t start = c.owner == Owner::this_process_restarted ? own_start + 12345 : own_start;
    const fs::path run = ce::device_run_dir();
    const fs::path entry = write_entry((std::uint64_t(pid) << 32) | 0x7FFF0001u, pid, start);
    const fs::path socket = run / (std::to_string(pid) + ".sock");
    std::ofstream(socket).put('x');

    const ce::HWND found = ce::FindWindow(u"Peer", nullptr);
    EXPECT_EQ(found != nullptr, c.listed);
    EXPECT_EQ(fs::exists(entry), c.listed);
    EXPECT_EQ(fs::exists(socket), c.socket_kept);
}

const StaleCase stale_cases[] = {
    {"live", Owner::this_process_as_started, true, true},
    // The pid runs again, in another process that listens on that socket now.
    {"pid_taken_over", Owner::this_process_restarted, false, true},
    {"owner_died", Owner::dead_process, false, false},
};

INSTANTIATE_TEST_SUITE_P(Owners, TableEntries, ::testing::ValuesIn(stale_cases),
                         [](const auto& row) { return std::string(row.param.name); });

// A listener standing in for another process of the device: it takes one
// request and answers with the first reply_bytes bytes of a reply that
// delivers the result 42; then it hangs up, or stays silent until released.
struct PeerCase {
    const char* name;
    bool post;  // PostMessage, else SendMessage
    size_t reply_bytes;
    bool hangs_up;
    long long result;
};

void PrintTo(const PeerCase& c, std::ostream* os) {
    *os << c.name;
}

class BadPeer : public ::testing::TestWithParam<PeerCase> {
protected:
    void SetUp() override {
        child_ = ::fork();
        if (child_ == 0) {
            ::pause();
            ::_exit(0);
        }
        ASSERT_GT(child_, 0);
    }
    void TearDown() override {
        ::kill(child_, SIGKILL);
        int status = 0;
        ::waitpid(child_, &status, 0);
    }
    testing_support::TempDevice device_;
    pid_t child_ = -1;
};

TEST_P(BadPeer, CallerGetsNothingInsteadOfHanging) {
    const PeerCase& c = GetParam();
    const std::uint32_t pid = std::uint32_t(child_);
    const std::uint64_t handle = (std::uint64_t(pid) << 32) | 1u;
    write_entry(handle, pid, 0);

    const fs::path socket_path = ce::device_run_dir() / (std::to_string(pid) + ".sock");
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.string().size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, socket_path.c_str());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 4), 0);

    std::promise<void> release;
    std::thread peer([&, done = release.get_future()] {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) return;
        char request[48];
        size_t got = 0;
        while (got < sizeof request) {
            const ssize_t n = ::recv(fd, request + got, sizeof request - got, 0);
            if (n <= 0) break;
            got += size_t(n);
        }
        struct {
            std::int64_t result;
            std::uint32_t delivered;
            std::uint32_t pad;
        } reply{42, 1, 0};
        static_assert(sizeof reply == 16);
        if (c.reply_bytes) ::send(fd, &reply, c.reply_bytes, MSG_NOSIGNAL);
        if (!c.hangs_up) done.wait();
        ::close(fd);
    });

    const auto hwnd = reinterpret_cast<ce::HWND>(std::uintptr_t(handle));
    const long long result =
        c.post ? ce::PostMessage(hwnd, ce::WM_USER + 1, 7, 0) : ce::SendMessage(hwnd, ce::WM_USER + 1, 7, 0);
    release.set_value();
    peer.join();
    ::close(listener);
    EXPECT_EQ(result, c.result);
}

const PeerCase peer_cases[] = {
    {"whole_reply", false, 16, true, 42},
    {"closes_without_reply", false, 0, true, 0},
    {"part_of_a_reply_then_silence", false, 4, false, 0},
    {"post_delivered", true, 16, true, 1},
    // Only a send waits for the other side's window; a post is queued by the
    // peer at once, so silence there means a peer that is stuck.
    {"post_never_answered", true, 0, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Replies, BadPeer, ::testing::ValuesIn(peer_cases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
