// A fresh device in a temporary folder for one test, removed afterwards.
#pragma once

#include "platform/device/device.h"
#include "tests/support/scoped_env.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

class TempDevice {
public:
    explicit TempDevice(const ce::DeviceProfile& profile = ce::default_device_profile()) : outer_(innermost()) {
        char tmpl[] = "/tmp/voxtrel-device-XXXXXX";
        root_ = ::mkdtemp(tmpl);
        make_current(root_);
        innermost() = this;
        ce::device_run_dir();
        // Nothing a test does may open a browser or a mail program on the
        // host: tests that want a handler name their own recording stub.
        ce::DeviceProfile own = profile;
        for (const char* handler : {"open_handler", "mail_handler"})
            if (!profile.values().count(handler)) own.set(handler, "none");
        own.save(ce::device_profile_path());
    }
    // A device made inside another one's life (a test's own device within its
    // fixture's) gives the outer one back as the current device.
    ~TempDevice() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        innermost() = outer_;
        if (outer_) make_current(outer_->root_);
    }
    TempDevice(const TempDevice&) = delete;
    TempDevice& operator=(const TempDevice&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // Host path of a device path given with '/' separators, e.g. "Temp/a.txt".
    std::filesystem::path host(const std::string& relative) const { return root_ / relative; }

private:
    static TempDevice*& innermost() {
        static TempDevice* device = nullptr;
        return device;
    }
    static void make_current(const std::filesystem::path& root) {
        ce::set_device_root(root);
        ::setenv("VOXTREL_DEVICE", root.c_str(), 1);  // for child processes
    }

    TempDevice* outer_;
    // The profile alone decides the backends; the caller's shell may have set
    // them for a person's use, and they come back with the device.
    ScopedEnv audio_{"VOXTREL_AUDIO", nullptr};
    ScopedEnv mic_{"VOXTREL_MIC", nullptr};
    ScopedEnv display_{"VOXTREL_DISPLAY", nullptr};
    std::filesystem::path root_;
};

}  // namespace testing_support
