// Running a tool (sox, ffmpeg, sqlite3, devicectl, ...) from a test or a
// bench: always with an argument vector, never through a shell, so that a
// file name with quotes, spaces or '$' is one argument as it stands.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

struct ToolResult {
    int status = -1;  // the exit status; -1 when it could not start or was killed
    bool timed_out = false;
    std::string out;  // what it wrote to stdout (and stderr when merged)
};

struct ToolOptions {
    std::string input;             // written to its stdin, which is then closed
    bool merge_stderr = true;      // else stderr is dropped
    int timeout_ms = 0;            // 0: wait as long as it runs; else killed after
    std::vector<std::string> env;  // "NAME=value" to set for it, "NAME" to unset
};

// Our environment with `changes` made: "NAME=value" sets, "NAME" unsets.
inline std::vector<std::string> environment_with(const std::vector<std::string>& changes) {
    auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (std::none_of(changes.begin(), changes.end(),
                         [&](const std::string& c) { return name_of(c) == name_of(entry); }))
            out.push_back(entry);
    }
    for (const auto& c : changes)
        if (c.find('=') != std::string::npos) out.push_back(c);
    return out;
}

// A started tool with pipes to its stdin and from its stdout (stderr
// merged); killed and reaped when the object goes.
class ToolProcess {
public:
    explicit ToolProcess(const std::vector<std::string>& argv, bool merge_stderr = true,
                         const std::vector<std::string>& env = {}) {
        // A tool that ends before it read all its input must not end us.
        ::signal(SIGPIPE, SIG_IGN);
        int in[2], out[2];
        if (argv.empty() || ::pipe2(in, O_CLOEXEC) != 0) return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (merge_stderr)
            posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        else
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const std::vector<std::string> own_env = environment_with(env);
        std::vector<char*> envp;
        for (const auto& e : own_env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        if (::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~ToolProcess() {
        close_input();
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (from_ >= 0) ::close(from_);
    }
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    bool started() const { return pid_ > 0; }

    bool write(const std::string& text) {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(to_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += std::size_t(n);
        }
        return true;
    }
    void close_input() {
        if (to_ >= 0) ::close(to_);
        to_ = -1;
    }

    // Reads until the output so far contains `text` (true), the tool closes
    // its output or the time is up (false).
    bool read_until(const std::string& text, int timeout_ms) { return read(&text, timeout_ms); }
    // Reads until the tool closes its output (true) or the time is up.
    bool read_all(int timeout_ms) { return read(nullptr, timeout_ms); }
    const std::string& output() const { return out_; }

    // Its exit status once it ended; -1 when killed.
    int wait() {
        if (pid_ <= 0) return status_;
        int raw = 0;
        while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {}
        pid_ = -1;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return status_;
    }
    void kill() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
    }

private:
    bool read(const std::string* text, int timeout_ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        char buffer[4096];
        for (;;) {
            if (text && out_.find(*text) != std::string::npos) return true;
            if (from_ < 0) return !text;
            int left = -1;
            if (timeout_ms > 0) {
                left = int(
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                        .count());
                if (left <= 0) return false;
            }
            pollfd p{from_, POLLIN, 0};
            const int r = ::poll(&p, 1, left);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            const ssize_t n = ::read(from_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(from_);
                from_ = -1;
                continue;
            }
            out_.append(buffer, std::size_t(n));
        }
    }

    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    int status_ = -1;
    std::string out_;
};

// Runs the tool to its end (or its time-out) and gives what it wrote.
inline ToolResult run_tool(const std::vector<std::string>& argv, const ToolOptions& options = {}) {
    ToolResult result;
    ToolProcess tool(argv, options.merge_stderr, options.env);
    if (!tool.started()) return result;
    if (!options.input.empty()) tool.write(options.input);
    tool.close_input();
    const bool ended = tool.read_all(options.timeout_ms);
    if (!ended) {
        result.timed_out = true;
        tool.kill();
    }
    result.status = tool.wait();
    if (result.timed_out) result.status = -1;
    result.out = tool.output();
    return result;
}

// Fixed option words of a test table ("-b 64", "-draw 'point 1,0'") as
// arguments: split at spaces, single quotes hold words together as a shell's
// do. For a table's own words only, never for paths or input.
inline std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    bool in_word = false, quoted = false;
    for (const char c : text) {
        if (c == '\'') {
            quoted = !quoted;
            in_word = true;
        } else if (c == ' ' && !quoted) {
            if (in_word) out.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) out.push_back(word);
    return out;
}

// Whether a program of that name is on PATH, as posix_spawnp would find it.
inline bool have_tool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t at = 0; at <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', at), dirs.size());
        const std::string dir = end > at ? dirs.substr(at, end - at) : ".";
        if (::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

}  // namespace testing_support
