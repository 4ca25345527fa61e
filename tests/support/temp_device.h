// A fresh device in a temporary folder for one test, removed afterwards.
#pragma once

#include "platform/device/device.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

class TempDevice {
public:
    explicit TempDevice(const ce::DeviceProfile& profile = ce::default_device_profile()) {
        char tmpl[] = "/tmp/voxtrel-device-XXXXXX";
        root_ = ::mkdtemp(tmpl);
        ce::set_device_root(root_);
        ::setenv("VOXTREL_DEVICE", root_.c_str(), 1);  // for child processes
        // The profile alone decides the backends; the caller's shell may have
        // set them for a person's use.
        for (const char* name : {"VOXTREL_AUDIO", "VOXTREL_MIC", "VOXTREL_DISPLAY"}) ::unsetenv(name);
        ce::device_run_dir();
        // Nothing a test does may open a browser or a mail program on the
        // host: tests that want a handler name their own recording stub.
        ce::DeviceProfile own = profile;
        for (const char* handler : {"open_handler", "mail_handler"})
            if (!profile.values().count(handler)) own.set(handler, "none");
        own.save(ce::device_profile_path());
    }
    ~TempDevice() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempDevice(const TempDevice&) = delete;
    TempDevice& operator=(const TempDevice&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // Host path of a device path given with '/' separators, e.g. "Temp/a.txt".
    std::filesystem::path host(const std::string& relative) const { return root_ / relative; }

private:
    std::filesystem::path root_;
};

}  // namespace testing_support
