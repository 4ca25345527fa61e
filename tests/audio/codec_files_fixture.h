// A fixture for decoder tests: a Temp folder in a fresh device, names of its
// files as the host and the device see them, and the PCM a file decodes to
// when the registry opens it with the expected codec.
#pragma once

#include "audio/codec_registry.h"
#include "tests/audio/decode_fixtures.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace decode_fixtures {

class CodecFiles : public ::testing::Test {
protected:
    explicit CodecFiles(std::u16string codec) : codec_(std::move(codec)) {}
    void SetUp() override { std::filesystem::create_directories(dev.host("Temp")); }
    std::filesystem::path host(const std::string& name) { return dev.host("Temp/" + name); }
    static std::u16string device(const std::string& name) {
        return u"\\Temp\\" + std::u16string(name.begin(), name.end());
    }
    // Empty when the file does not open or opens as another codec.
    Bytes decode(const std::string& name) {
        auto r = audio::open_reader(device(name));
        if (!r || r->codec_name() != codec_) return {};
        return pull_all(*r->producer());
    }
    testing_support::TempDevice dev;

private:
    std::u16string codec_;
};

}  // namespace decode_fixtures
