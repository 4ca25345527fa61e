// init and status: creating a device and showing what it is.
#include "platform/device/device.h"
#include "platform/device/special_folders.h"
#include "tools/devicectl/verbs.h"

#include <cstdio>

namespace devicectl {
namespace {

int init(const std::vector<std::string>& args) {
    if (args.size() > 2) return fail("usage: devicectl init [DIR]");
    if (args.size() == 2) {
        // An empty folder name would make a device of the current folder.
        if (args[1].empty()) return fail("init needs a folder name, not ''");
        ce::set_device_root(args[1]);
    }
    std::error_code ec;
    std::filesystem::create_directories(ce::device_state_dir(), ec);
    if (ec) return fail("cannot create " + ce::device_state_dir().string() + ": " + ec.message());
    ce::device_run_dir();
    if (!std::filesystem::exists(ce::device_profile_path()) &&
        !ce::default_device_profile().save(ce::device_profile_path()))
        return fail("cannot write the profile");
    if (!ce::create_device_folders()) return fail("cannot create the special folders");
    std::printf("%s\n", ce::device_root().c_str());
    return 0;
}

int status(const std::vector<std::string>& args) {
    if (args.size() > 1) return fail("status takes no arguments");
    if (!std::filesystem::exists(ce::device_profile_path()))
        return fail("no device at " + ce::device_root().string() + " (run devicectl init)");
    std::printf("%s\n", ce::device_root().c_str());
    const auto profile = ce::device_profile();
    for (const auto& [k, v] : profile.values()) std::printf("%s = %s\n", k.c_str(), v.c_str());
    return 0;
}

VerbRegistration init_verb({"init", "  init [DIR]                    create a device (default: the current one)", init});
VerbRegistration status_verb({"status", "  status                        print the device root and its profile", status});

}  // namespace
}  // namespace devicectl
