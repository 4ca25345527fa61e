// Runs the skin compiler on a source text in a temporary folder, so that the
// skin tests read files exactly as the build writes them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace skin_testing {

struct CompileResult {
    int status = -1;
    std::string messages;        // what skinc printed on stderr
    std::vector<uint8_t> bytes;  // the compiled file when status is 0
};

inline std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SkincRunner {
public:
    SkincRunner() {
        char tmpl[] = "/tmp/voxtrel-skinc-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
    }
    ~SkincRunner() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    SkincRunner(const SkincRunner&) = delete;
    SkincRunner& operator=(const SkincRunner&) = delete;

    const std::filesystem::path& dir() const { return dir_; }

    // Arguments are passed through the shell; they are our own paths and
    // option words, never input.
    CompileResult run(const std::string& arguments) const {
        const auto err = dir_ / "stderr.txt";
        const std::string command = std::string(VOXTREL_BIN_DIR) + "/skinc " + arguments + " 2>'" + err.string() + "'";
        CompileResult result;
        const int raw = std::system(command.c_str());
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.messages = read_text(err);
        return result;
    }

    CompileResult compile(const std::string& source, const std::string& name = "test.skinsrc") const {
        const auto src = dir_ / name;
        std::ofstream(src, std::ios::binary) << source;
        const auto out = dir_ / "test.skin";
        std::filesystem::remove(out);
        CompileResult result = run("--no-picture-check '" + src.string() + "' -o '" + out.string() + "'");
        if (result.status == 0) result.bytes = read_bytes(out);
        return result;
    }

private:
    std::filesystem::path dir_;
};

}  // namespace skin_testing
