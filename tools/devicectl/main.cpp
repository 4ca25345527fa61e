// devicectl: creates and drives an emulated handheld (the device folder).
#include "tools/devicectl/verbs.h"

#include <algorithm>
#include <cstdio>

namespace devicectl {

std::vector<Verb>& verbs() {
    static std::vector<Verb> all;
    return all;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "devicectl: %s\n", message.c_str());
    return 1;
}

}  // namespace devicectl

namespace {

void print_usage(std::FILE* out) {
    auto all = devicectl::verbs();
    std::sort(all.begin(), all.end(),
              [](const devicectl::Verb& a, const devicectl::Verb& b) { return std::string(a.name) < b.name; });
    std::fprintf(out, "usage: devicectl VERB [ARGS]\n");
    for (const auto& v : all) std::fprintf(out, "%s\n", v.usage);
    std::fprintf(out, "  help                          this text\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        print_usage(stderr);
        return 2;
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args[0] == "help" || args[0] == "--help") {
        print_usage(stdout);
        return 0;
    }
    for (const auto& v : devicectl::verbs())
        if (args[0] == v.name) return v.run(args);
    devicectl::fail("unknown verb '" + args[0] + "'");
    print_usage(stderr);
    return 2;
}
