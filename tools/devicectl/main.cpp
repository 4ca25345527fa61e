// devicectl: creates and drives an emulated handheld (the device folder).
#include "tools/devicectl/verbs.h"

#include "platform/device/device.h"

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

// A verb's usage, one form a line, as "devicectl FORM  what it does".
void print_verb_usage(const devicectl::Verb& verb) {
    std::string usage = verb.usage;
    std::size_t start = 0;
    while (start < usage.size()) {
        std::size_t end = usage.find('\n', start);
        if (end == std::string::npos) end = usage.size();
        const std::string line = usage.substr(start, end - start);
        const std::size_t text = line.find_first_not_of(' ');
        // A form starts two spaces in; deeper lines go on describing it.
        if (text == 2)
            std::printf("usage: devicectl %s\n", line.c_str() + text);
        else if (text != std::string::npos)
            std::printf("               %s\n", line.c_str());
        start = end + 1;
    }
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
    for (const auto& v : devicectl::verbs()) {
        if (args[0] != v.name) continue;
        // Asked anywhere on the line, so that "--help" never becomes a file
        // name, a card or a registry key.
        if (std::find(args.begin() + 1, args.end(), "--help") != args.end()) {
            print_verb_usage(v);
            return 0;
        }
        if (v.needs_device && !std::filesystem::exists(ce::device_profile_path()))
            return devicectl::fail("no device at " + ce::device_root().string() + " (run devicectl init)");
        return v.run(args);
    }
    devicectl::fail("unknown verb '" + args[0] + "'");
    print_usage(stderr);
    return 2;
}
