// Entries of the device's window table as other processes leave them: live,
// of a process that died, or of a pid that a later process has taken over.
#include "platform/window/window_internal.h"
#include "platform/window/window_table.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

enum class Owner { this_process_as_started, this_process_restarted, dead_process };

struct StaleCase {
    const char* name;
    Owner owner;
    bool listed;       // the window is still in the table
    bool socket_kept;  // the owner's message socket is left alone
};

void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }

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

TEST_P(TableEntries, StaleEntriesGoWithoutTakingALiveProcessSocket) {
    const StaleCase& c = GetParam();
    const std::uint32_t pid = c.owner == Owner::dead_process ? dead_pid() : std::uint32_t(::getpid());
    const std::uint64_t own_start = ce::detail::process_start_time(std::uint32_t(::getpid()));
    const std::uint64_t start = c.owner == Owner::this_process_restarted ? own_start + 12345 : own_start;

    const std::uint64_t handle = (std::uint64_t(pid) << 32) | 0x7FFF0001u;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.win", static_cast<unsigned long long>(handle));
    const fs::path run = ce::device_run_dir();
    fs::create_directories(run / "windows");
    const fs::path entry = run / "windows" / name;
    {
        std::ofstream out(entry);
        // class "Peer" as hex UTF-16 units
        out << "pid=" << pid << "\nstart=" << start << "\nowner=\nvisible=1\nz=5\nclass=0050006500650072\ntitle=\n";
    }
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
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
