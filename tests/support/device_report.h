// What a test that failed with another process of its device should show:
// the shell's output, the run folder and the window table as devicectl sees
// them, so that a rare failure under load can be understood afterwards.
#pragma once

#include "tests/support/host_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {

inline std::string device_report(const std::filesystem::path& root, const std::string& devicectl) {
    namespace fs = std::filesystem;
    std::string out = "--- .device/shell.out\n" + read_file(root / ".device" / "shell.out");
    out += "--- .device/run\n";
    std::error_code ec;
    for (auto it = fs::directory_iterator(root / ".device" / "run", ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        out += it->path().filename().string();
        const std::string name = it->path().filename().string();
        if (name == "display" || name == "shell" || name == "foreground")
            out += ": " + read_file(it->path());
        else
            out += "\n";
    }
    out += "--- devicectl windows\n";
    if (FILE* p = ::popen((devicectl + " windows 2>&1").c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    // VOXTREL_KEEP_FAILED_DEVICES=FOLDER keeps a copy of the device there
    // (its sockets and pictures in use cannot be copied and are left out).
    if (const char* keep = std::getenv("VOXTREL_KEEP_FAILED_DEVICES"); keep && *keep) {
        const fs::path copy = fs::path(keep) / root.filename();
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            std::error_code one;
            const fs::path to = copy / fs::relative(it->path(), root, one);
            if (it->is_directory(one))
                fs::create_directories(to, one);
            else if (it->is_regular_file(one))
                fs::copy_file(it->path(), to, one);
        }
        out += "--- kept in " + copy.string() + "\n";
    }
    return out;
}

}  // namespace testing_support
