// Running the device's tools and helper programs as real processes.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/device_log.h"
#include "tests/support/eventually.h"
#include "tests/support/host_files.h"
#include "tests/support/run_tool.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

// Settings.ini as the program writes it: UTF-16LE after FF FE.
inline std::string settings_bytes(const std::string& lines) {
    std::string out = "\xFF\xFE";
    for (char c : lines) {
        out += c;
        out += '\0';
    }
    return out;
}

inline std::string bin(const std::string& name) {
    return std::string(VOXTREL_BIN_DIR) + "/" + name;
}

inline pid_t spawn(const std::vector<std::string>& argv, const std::string& output = "/dev/null") {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline int wait_for(pid_t pid) {
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs a program to its end; its output (stdout and stderr) goes to *output.
inline int run(const std::vector<std::string>& argv, std::string* output = nullptr) {
    const auto result = testing_support::run_tool(argv);
    if (output) *output = result.out;
    return result.status;
}

using testing_support::read_file;

inline std::vector<std::string> lines_of(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

using testing_support::read_device_log;

using testing_support::eventually;

}  // namespace e2e
