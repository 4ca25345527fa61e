#include "skin/screen_metrics.h"

#include "skin/device_kind.h"

namespace skin {

namespace {

ce::HDC& held_screen_dc() {
    static ce::HDC dc = nullptr;
    return dc;
}

int smartphone_bar_height(int screen_width) {
    switch (screen_width) {
    case 176:
        return 20;
    case 240:
    case 320:
    case 400:
        return 27;
    case 352:
        return 40;
    case 480:
    case 640:
    case 800:
        return 54;
    default:
        return 0;
    }
}

int pocket_pc_bar_height(int dpi) {
    if (dpi >= 192) return 52;
    if (dpi >= 128) return 35;
    return 26;
}

}  // namespace

ScreenMetrics::ScreenMetrics() {
    ce::HDC dc = get_screen_dc();
    width_ = ce::GetDeviceCaps(dc, ce::HORZRES);
    height_ = ce::GetDeviceCaps(dc, ce::VERTRES);
    dpi_ = ce::GetDeviceCaps(dc, ce::LOGPIXELSY);
}

ce::HDC get_screen_dc() {
    ce::HDC& dc = held_screen_dc();
    if (!dc) dc = ce::GetDC(nullptr);
    return dc;
}

void release_screen_dc() {
    ce::HDC& dc = held_screen_dc();
    if (!dc) return;
    ce::ReleaseDC(nullptr, dc);
    dc = nullptr;
}

Point get_screen_size(int* dpi) {
    ScreenMetrics metrics;
    if (dpi) *dpi = metrics.dpi();
    return {metrics.width(), metrics.height()};
}

WorkArea get_work_area() {
    int dpi = 0;
    const Point screen = get_screen_size(&dpi);
    const int bar = device_is_smartphone() ? smartphone_bar_height(screen.x) : pocket_pc_bar_height(dpi);
    return {{0, bar}, {screen.x, screen.y - 2 * bar}};
}

}  // namespace skin
