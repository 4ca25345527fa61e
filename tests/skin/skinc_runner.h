// Runs the skin compiler on a source text in a temporary folder, so that the
// skin tests read files exactly as the build writes them.
#pragma once

#include "tests/support/host_files.h"
#include "tests/support/run_tool.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace skin_testing {

struct CompileResult {
    int status = -1;
    std::string messages;        // what skinc printed
    std::vector<uint8_t> bytes;  // the compiled file when status is 0
};

using testing_support::read_bytes;
inline std::string read_text(const std::filesystem::path& path) {
    return testing_support::read_file(path);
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

    // skinc with these arguments; its messages are what it printed.
    CompileResult run(const std::vector<std::string>& arguments) const {
        std::vector<std::string> argv{std::string(VOXTREL_BIN_DIR) + "/skinc"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const testing_support::ToolResult r = testing_support::run_tool(argv);
        CompileResult result;
        result.status = r.status;
        result.messages = r.out;
        return result;
    }

    CompileResult compile(const std::string& source, const std::string& name = "test.skinsrc") const {
        const auto src = dir_ / name;
        std::ofstream(src, std::ios::binary) << source;
        const auto out = dir_ / "test.skin";
        std::filesystem::remove(out);
        CompileResult result = run({"--no-picture-check", src.string(), "-o", out.string()});
        if (result.status == 0) result.bytes = read_bytes(out);
        return result;
    }

private:
    std::filesystem::path dir_;
};

}  // namespace skin_testing
