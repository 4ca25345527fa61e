// A fresh device in a temporary folder for one test, removed afterwards.
#pragma once

#include "platform/device/device.h"
#include "tests/support/scoped_env.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class TempDevice {
public:
    explicit TempDevice(const ce::DeviceProfile& profile = ce::default_device_profile()) {
        char tmpl[] = "/tmp/voxtrel-device-XXXXXX";
        root_ = ::mkdtemp(tmpl);
        make_current(root_);
        live().push_back(this);
        ce::device_run_dir();
        // Nothing a test does may open a browser or a mail program on the
        // host: tests that want a handler name their own recording stub.
        ce::DeviceProfile own = profile;
        for (const char* handler : {"open_handler", "mail_handler"})
            if (!profile.values().count(handler)) own.set(handler, "none");
        own.save(ce::device_profile_path());
    }
    // A device made inside another one's life (a test's own device within its
    // fixture's) gives the outer one back as the current device. Devices need
    // not end in the order they began (a fixture replacing its device makes
    // the new one before the old one goes): the newest live one stays current.
    ~TempDevice() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        auto& devices = live();
        const bool was_current = !devices.empty() && devices.back() == this;
        std::erase(devices, this);
        if (was_current && !devices.empty()) make_current(devices.back()->root_);
    }
    TempDevice(const TempDevice&) = delete;
    TempDevice& operator=(const TempDevice&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // Host path of a device path given with '/' separators, e.g. "Temp/a.txt".
    std::filesystem::path host(const std::string& relative) const { return root_ / relative; }

private:
    static std::vector<TempDevice*>& live() {
        static std::vector<TempDevice*> devices;
        return devices;
    }
    static void make_current(const std::filesystem::path& root) {
        ce::set_device_root(root);
        ::setenv("VOXTREL_DEVICE", root.c_str(), 1);  // for child processes
    }

    // The profile alone decides the backends; the caller's shell may have set
    // them for a person's use, and they come back with the device.
    ScopedEnv audio_{"VOXTREL_AUDIO", nullptr};
    ScopedEnv mic_{"VOXTREL_MIC", nullptr};
    ScopedEnv display_{"VOXTREL_DISPLAY", nullptr};
    std::filesystem::path root_;
};

}  // namespace testing_support
