// devicectl: creates and drives an emulated handheld (the device folder).
#include "platform/device/device.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage() {
    std::puts(
        "usage: devicectl VERB [ARGS]\n"
        "  init [DIR]            create a device (default: the current device)\n"
        "  status                print the device root and its profile\n"
        "  help                  this text");
    return 2;
}

int cmd_init(int argc, char** argv) {
    if (argc > 2) ce::set_device_root(argv[2]);
    std::error_code ec;
    std::filesystem::create_directories(ce::device_state_dir(), ec);
    if (ec) {
        std::fprintf(stderr, "devicectl: cannot create %s: %s\n", ce::device_state_dir().c_str(),
                     ec.message().c_str());
        return 1;
    }
    ce::device_run_dir();
    if (!std::filesystem::exists(ce::device_profile_path()) &&
        !ce::default_device_profile().save(ce::device_profile_path())) {
        std::fprintf(stderr, "devicectl: cannot write the profile\n");
        return 1;
    }
    std::printf("%s\n", ce::device_root().c_str());
    return 0;
}

int cmd_status() {
    if (!std::filesystem::exists(ce::device_profile_path())) {
        std::fprintf(stderr, "devicectl: no device at %s (run devicectl init)\n", ce::device_root().c_str());
        return 1;
    }
    std::printf("%s\n", ce::device_root().c_str());
    const auto profile = ce::device_profile();
    for (const auto& [k, v] : profile.values()) std::printf("%s = %s\n", k.c_str(), v.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string verb = argv[1];
    if (verb == "init") return cmd_init(argc, argv);
    if (verb == "status") return cmd_status();
    if (verb == "help" || verb == "--help") { usage(); return 0; }
    std::fprintf(stderr, "devicectl: unknown verb '%s'\n", verb.c_str());
    return usage();
}
