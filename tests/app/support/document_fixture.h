// A document on a temporary device: storage cards from the profile, wave
// devices on files running faster than real time, and a listener that
// writes down every event.
#pragma once

#include "app/document.h"
#include "foundation/application.h"
#include "platform/system/clock.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace app_testing {

// Installs a compiled test skin, with the pictures named in its list, as the
// program's dialogs skin ("skins\settings\dialogs.skin" of the program
// folder, \Windows here).
inline void install_as_dialogs_skin(const testing_support::TempDevice& device, const std::filesystem::path& skin,
                                    const std::vector<std::pair<const char*, const char*>>& pictures) {
    namespace fs = std::filesystem;
    const fs::path dialogs = device.host("Windows/skins/settings/dialogs.skin");
    fs::create_directories(dialogs.parent_path());
    fs::copy_file(skin, dialogs, fs::copy_options::overwrite_existing);
    for (const auto& picture : pictures) {
        const std::string file = std::string(picture.first) + ".bmp";
        fs::copy_file(skin.parent_path() / file, dialogs.parent_path() / file, fs::copy_options::overwrite_existing);
    }
}

class EventLog : public DocumentListener {
public:
    void on_document_event(const DocumentEvent& event) override {
        codes.push_back(event.code);
        if (event.code == DocumentEvent::FILES_CHANGED || event.code == DocumentEvent::SCAN_FINISHED)
            sizes.push_back(Document::instance()->records.size());
    }
    int count(int32_t code) const { return int(std::count(codes.begin(), codes.end(), code)); }
    std::vector<int32_t> codes;
    std::vector<std::size_t> sizes;  // list length at each list event
};

inline ce::DeviceProfile document_profile(const std::map<std::string, std::string>& extra = {}) {
    ce::DeviceProfile p = ce::default_device_profile();
    p.set("audio", "file");
    p.set("audio_speed", "4");
    p.set("mic", "tone:440");
    for (const auto& [k, v] : extra) p.set(k, v);
    return p;
}

inline void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Host path of a device path such as "\My Documents\My Voxtrel\a.wav".
inline std::filesystem::path host_of(const testing_support::TempDevice& device, const std::u16string& device_path) {
    std::string relative;
    for (char16_t c : device_path) relative += c == u'\\' ? '/' : char(c);
    while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
    return device.host(relative);
}

inline std::string narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += char(c);
    return out;
}

}  // namespace app_testing
