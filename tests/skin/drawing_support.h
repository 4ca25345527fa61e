// A fresh device with a 32-bit screen for drawing tests, offscreen canvases
// whose pixels the tests read back, picture files made with ImageMagick and
// expected images assembled by it.
#pragma once

#include "foundation/platform_detection.h"

#include "foundation/log.h"
#include "foundation/registry.h"
#include "platform/device/special_folders.h"
#include "platform/display/display.h"
#include "skin/canvas.h"
#include "skin/hdc_selector.h"
#include "skin/screen_metrics.h"
#include "tests/support/device_log.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace skin_testing {

inline ce::DeviceProfile drawing_profile(const char* platform = "PocketPC", int width = 240, int height = 320,
                                         int dpi = 96) {
    ce::DeviceProfile p = ce::default_device_profile();
    p.set("platform", platform);
    p.set("screen_width", std::to_string(width));
    p.set("screen_height", std::to_string(height));
    p.set("screen_dpi", std::to_string(dpi));
    p.set("screen_depth", "32");
    p.set("display", "headless");
    return p;
}

using testing_support::read_bytes;

class DrawingDevice {
public:
    explicit DrawingDevice(const ce::DeviceProfile& profile = drawing_profile()) : device_(profile) {
        skin::release_screen_dc();
        ce::shutdown_display();
        ce::create_device_folders();
        std::filesystem::create_directories(device_.host("Skin"));
        log_off();                                // the process notices: a log left on by an earlier device ends
        forget_platform_detection_for_testing();  // each device is its own kind of handheld
    }
    ~DrawingDevice() {
        skin::release_screen_dc();
        ce::shutdown_display();
    }

    const testing_support::TempDevice& device() const { return device_; }
    // Host path of a picture file in the device folder "\Skin".
    std::filesystem::path picture_file(const std::string& name) const { return device_.host("Skin/" + name); }
    // Device path of a base name in "\Skin".
    static std::u16string base(const std::string& name) {
        return u"\\Skin\\" + std::u16string(name.begin(), name.end());
    }

    // Writes a 24-bit BMP of what the ImageMagick arguments draw.
    void make_bmp(const std::string& name, const std::string& drawing) const {
        std::vector<std::string> argv{"convert"};
        for (const auto& w : testing_support::words(drawing)) argv.push_back(w);
        argv.insert(argv.end(),
                    {"-type", "TrueColor", "-define", "bmp:format=bmp3", "BMP3:" + picture_file(name).string()});
        const auto made = testing_support::run_tool(argv);
        ASSERT_EQ(made.status, 0) << drawing << ": " << made.out;
    }

    // Logging on, into "\Temp\skin_tests.txt".
    void log_on() const { ASSERT_TRUE(write_registry_dword(u"HKEY_CURRENT_USER\\Software\\QUARN", u"Log", 1)); }
    void log_off() const {
        write_registry_dword(u"HKEY_CURRENT_USER\\Software\\QUARN", u"Log", 0);
        get_log();
    }
    // The log file's text, narrowed (the tests log ASCII).
    std::string log_text() const { return testing_support::read_device_log(device_.host("Temp/skin_tests.txt")); }

private:
    testing_support::TempDevice device_;
};

// A memory bitmap of the screen's depth with a canvas over it.
class Offscreen {
public:
    Offscreen(int width, int height, ce::COLORREF fill)
        : width_(width),
          height_(height),
          bitmap_(ce::CreateCompatibleBitmap(skin::get_screen_dc(), width, height)),
          selector_(std::make_unique<skin::HDCSelector>(nullptr, bitmap_)),
          canvas_(std::make_unique<skin::Canvas>(selector_->dc(), skin::Point{0, 0}, skin::Point{width, height})) {
        const ce::RECT all{0, 0, width, height};
        ce::HBRUSH brush = ce::CreateSolidBrush(fill);
        ce::FillRect(dc(), &all, brush);
        ce::DeleteObject(brush);
    }
    ~Offscreen() {
        canvas_.reset();
        selector_.reset();
        ce::DeleteObject(bitmap_);
    }

    ce::HDC dc() const { return selector_->dc(); }
    skin::Canvas& canvas() { return *canvas_; }
    // Reads past the canvas's clip, which GetPixel would refuse, and puts
    // the clip back.
    ce::COLORREF pixel(int x, int y) const {
        ce::SelectClipRgn(dc(), nullptr);
        const ce::COLORREF c = ce::GetPixel(dc(), x, y);
        canvas_->apply_clip();
        return c;
    }
    // Red, green, blue per pixel, rows top to bottom: ImageMagick's rgb: layout.
    std::vector<std::uint8_t> rgb() const {
        std::vector<std::uint8_t> out;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const ce::COLORREF c = pixel(x, y);
                out.push_back(ce::GetRValue(c));
                out.push_back(ce::GetGValue(c));
                out.push_back(ce::GetBValue(c));
            }
        return out;
    }

private:
    int width_, height_;
    ce::HBITMAP bitmap_;
    std::unique_ptr<skin::HDCSelector> selector_;
    std::unique_ptr<skin::Canvas> canvas_;
};

// The raw rgb: pixels of the image ImageMagick makes from the arguments.
inline std::vector<std::uint8_t> magick_rgb(const std::filesystem::path& scratch, const std::string& arguments) {
    const auto out = scratch / "expected.rgb";
    std::filesystem::remove(out);
    std::vector<std::string> argv{"convert"};
    for (const auto& w : testing_support::words(arguments)) argv.push_back(w);
    argv.insert(argv.end(), {"-depth", "8", "rgb:" + out.string()});
    if (testing_support::run_tool(argv).status != 0) return {};
    return read_bytes(out);
}

// Where two rgb images differ, as "(x, y)" of the first few pixels.
inline std::string differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width) {
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    std::string out;
    int shown = 0;
    for (std::size_t i = 0; i < a.size() && shown < 8; i += 3) {
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) {
            const std::size_t p = i / 3;
            out += "(" + std::to_string(p % std::size_t(width)) + ", " + std::to_string(p / std::size_t(width)) + ") ";
            ++shown;
        }
    }
    return out;
}

}  // namespace skin_testing
