// This build's devicectl, run the way a person types it: the words of one
// command line, single quotes holding words together, never through a shell.
#pragma once

#include "tests/support/run_tool.h"

#include <string>
#include <vector>

namespace testing_support {

// Its output and errors together, and its exit status.
inline ToolResult devicectl(const std::string& arguments) {
    std::vector<std::string> argv{std::string(VOXTREL_BIN_DIR) + "/devicectl"};
    for (auto& word : words(arguments)) argv.push_back(std::move(word));
    return run_tool(argv);
}

}  // namespace testing_support
