// Shared set-up for the drawing tests: a fresh device whose screen is
// 32 bits deep (exact colours) unless a test asks otherwise, and small
// helpers to make and read memory bitmaps.
#pragma once

#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "tests/support/temp_device.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gdi_testing {

inline ce::DeviceProfile profile_with(int depth, int width = 240, int height = 320, int dpi = 96) {
    ce::DeviceProfile p = ce::default_device_profile();
    p.set("screen_depth", std::to_string(depth));
    p.set("screen_width", std::to_string(width));
    p.set("screen_height", std::to_string(height));
    p.set("screen_dpi", std::to_string(dpi));
    p.set("display", "headless");
    return p;
}

class GdiTest : public ::testing::Test {
protected:
    explicit GdiTest(int depth = 32) : device_(profile_with(depth)) { ce::shutdown_display(); }
    ~GdiTest() override { ce::shutdown_display(); }

    testing_support::TempDevice device_;
};

// A memory DC with its own bitmap, both freed at the end.
class Canvas {
public:
    Canvas(int width, int height, ce::COLORREF fill = 0) {
        dc_ = ce::CreateCompatibleDC(nullptr);
        bitmap_ = ce::CreateCompatibleBitmap(dc_, width, height);
        old_ = ce::SelectObject(dc_, bitmap_);
        ce::RECT all{0, 0, width, height};
        ce::HBRUSH brush = ce::CreateSolidBrush(fill);
        ce::FillRect(dc_, &all, brush);
        ce::DeleteObject(brush);
        width_ = width;
        height_ = height;
    }
    ~Canvas() {
        ce::SelectObject(dc_, old_);
        ce::DeleteDC(dc_);
        ce::DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    ce::HDC dc() const { return dc_; }
    ce::HBITMAP bitmap() const { return bitmap_; }
    ce::COLORREF at(int x, int y) const { return ce::GetPixel(dc_, x, y); }
    void set(int x, int y, ce::COLORREF c) { ce::SetPixel(dc_, x, y, c); }
    // Rows of the picture as strings, one character a pixel from the legend.
    std::string row(int y, ce::COLORREF ink, char on = '#', char off = '.') const {
        std::string s;
        for (int x = 0; x < width_; ++x) s += at(x, y) == ink ? on : off;
        return s;
    }
    // Smallest rectangle holding every pixel that is not the background.
    ce::RECT ink_box(ce::COLORREF background) const {
        ce::RECT r{width_, height_, 0, 0};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (at(x, y) != background) {
                    r.left = std::min<ce::LONG>(r.left, x);
                    r.top = std::min<ce::LONG>(r.top, y);
                    r.right = std::max<ce::LONG>(r.right, x + 1);
                    r.bottom = std::max<ce::LONG>(r.bottom, y + 1);
                }
        return r;
    }

private:
    ce::HDC dc_ = nullptr;
    ce::HBITMAP bitmap_ = nullptr;
    ce::HGDIOBJ old_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace gdi_testing
