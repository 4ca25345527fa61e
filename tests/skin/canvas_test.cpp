#include "skin/canvas.h"
#include "skin/cursor.h"
#include "skin/hdc_selector.h"
#include "skin/screen_metrics.h"
#include "tests/skin/drawing_support.h"

#include <gtest/gtest.h>

namespace {

using skin::ClipRect;
using skin::Point;
using skin_testing::DrawingDevice;
using skin_testing::Offscreen;

struct ClipCase {
    const char* name;
    Point position, size;
    ClipRect expected;
};

// Each row is pushed onto the canvas's own rectangle (0, 0, 240, 320).
const ClipCase clip_cases[] = {
    {"cut at the right and bottom", {200, 300}, {100, 100}, {200, 300, 240, 320}},
    {"inside", {10, 20}, {30, 40}, {10, 20, 40, 60}},
    {"around the whole canvas", {-5, -5}, {500, 500}, {0, 0, 240, 320}},
    {"right of the canvas", {300, 0}, {10, 10}, {300, 0, 300, 0}},
    {"above the canvas", {10, -30}, {10, 10}, {10, 0, 10, 0}},
    {"empty size", {5, 6}, {0, 0}, {5, 6, 5, 6}},
};

TEST(CanvasClip, PushIntersectsWithTheCurrentClip) {
    DrawingDevice device;
    Offscreen screen(240, 320, 0);
    skin::Canvas& canvas = screen.canvas();
    ASSERT_EQ(canvas.clip(), (ClipRect{0, 0, 240, 320}));
    for (const ClipCase& c : clip_cases) {
        canvas.push_clip(c.position, c.size);
        EXPECT_EQ(canvas.clip(), c.expected) << c.name;
        canvas.pop_clip();
        EXPECT_EQ(canvas.clip(), (ClipRect{0, 0, 240, 320})) << c.name;
    }
}

TEST(CanvasClip, NestedPushesPopInOrderAndTheFirstStays) {
    DrawingDevice device;
    Offscreen screen(240, 320, 0);
    skin::Canvas& canvas = screen.canvas();
    canvas.push_clip({200, 300}, {100, 100});
    canvas.push_clip({210, 305}, {10, 5});
    EXPECT_EQ(canvas.clip(), (ClipRect{210, 305, 220, 310}));
    canvas.push_clip({300, 0}, {10, 10});
    EXPECT_EQ(canvas.clip(), (ClipRect{300, 305, 300, 305}));
    canvas.push_clip({0, 0}, {240, 320});
    EXPECT_EQ(canvas.clip(), (ClipRect{300, 305, 300, 305})) << "nothing grows out of an empty clip";
    const ClipRect after_pop[] = {{300, 305, 300, 305}, {210, 305, 220, 310}, {200, 300, 240, 320}, {0, 0, 240, 320}};
    for (const ClipRect& want : after_pop) {
        canvas.pop_clip();
        EXPECT_EQ(canvas.clip(), want);
    }
    canvas.pop_clip();
    EXPECT_EQ(canvas.clip(), (ClipRect{0, 0, 240, 320}));
    EXPECT_EQ(canvas.clip_depth(), 1u);
}

TEST(CanvasClip, FillsStayInsideTheClipAndTheDeviceContextFollowsPops) {
    DrawingDevice device;
    Offscreen screen(8, 8, 0xFFFFFF);
    skin::Canvas& canvas = screen.canvas();
    canvas.push_clip({2, 2}, {3, 3});
    canvas.fill_rect({0, 0}, {8, 8}, skin::Color{0x10, 0x20, 0x30, 0});  // alpha is not a colour
    canvas.pop_clip();
    canvas.fill_rect({7, 0}, {1, 1}, skin::Color{0xFF, 0, 0, 255});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            ce::COLORREF want = (x >= 2 && x < 5 && y >= 2 && y < 5) ? ce::RGB(0x10, 0x20, 0x30) : 0xFFFFFF;
            if (x == 7 && y == 0) want = ce::RGB(0xFF, 0, 0);
            EXPECT_EQ(screen.pixel(x, y), want) << x << ", " << y;
        }
}

TEST(CanvasClip, AnEmptyClipDrawsNothing) {
    DrawingDevice device;
    Offscreen screen(8, 8, 0xFFFFFF);
    skin::Canvas& canvas = screen.canvas();
    canvas.push_clip({10, 0}, {4, 4});
    canvas.fill_rect({0, 0}, {8, 8}, skin::Color{0, 0, 0, 255});
    canvas.push_clip({2, 2}, {0, 3});
    canvas.fill_rect({0, 0}, {8, 8}, skin::Color{0, 0, 0, 255});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(screen.pixel(x, y), 0xFFFFFFu) << x << ", " << y;
}

TEST(CanvasHolder, ForwardsToItsCanvas) {
    DrawingDevice device;
    Offscreen screen(4, 4, 0);
    skin::CanvasHolder holder(std::make_unique<skin::Canvas>(screen.dc(), Point{1, 1}, Point{2, 2}));
    holder.fill_rect({0, 0}, {4, 4}, skin::Color{0, 0, 0xFF, 255});
    EXPECT_EQ(screen.pixel(0, 0), 0u);
    EXPECT_EQ(screen.pixel(1, 1), ce::RGB(0, 0, 0xFF));
    holder.push_clip({2, 2}, {5, 5});
    EXPECT_EQ(holder->clip(), (ClipRect{2, 2, 3, 3}));
    holder.pop_clip();
    EXPECT_EQ(holder->clip(), (ClipRect{1, 1, 3, 3}));
}

TEST(HDCSelector, WithoutBitmapHasNoDeviceContext) {
    DrawingDevice device;
    skin::HDCSelector empty(nullptr, nullptr);
    EXPECT_EQ(empty.dc(), nullptr);
}

TEST(HDCSelector, SelectsAndGivesTheBitmapBack) {
    DrawingDevice device;
    ce::HBITMAP bitmap = ce::CreateCompatibleBitmap(skin::get_screen_dc(), 2, 2);
    {
        skin::HDCSelector selector(nullptr, bitmap);
        ASSERT_NE(selector.dc(), nullptr);
        ce::SetPixel(selector.dc(), 1, 1, ce::RGB(1, 2, 3));
        EXPECT_FALSE(ce::DeleteObject(bitmap)) << "still selected";
    }
    skin::HDCSelector again(nullptr, bitmap);
    EXPECT_EQ(ce::GetPixel(again.dc(), 1, 1), ce::RGB(1, 2, 3));
}

using HDCSelectorDeathTest = ::testing::Test;

TEST(HDCSelectorDeathTest, ABitmapThatCannotBeSelectedIsFatal) {
    DrawingDevice device;
    device.log_on();
    ce::HBITMAP bitmap = ce::CreateCompatibleBitmap(skin::get_screen_dc(), 2, 2);
    skin::HDCSelector first(nullptr, bitmap);
    // A bitmap lives in one device context at a time.
    EXPECT_EXIT(skin::HDCSelector second(nullptr, bitmap), ::testing::ExitedWithCode(fatal_exit_status), "");
    EXPECT_NE(device.log_text().find("Gluck: Failed to select bitmap into context @ HDCSelector::HDCSelector\n"),
              std::string::npos)
        << device.log_text();
    device.log_off();
}

struct CursorCase {
    const char16_t* name;
    ce::LPCWSTR id;  // null: unknown
};

const CursorCase cursor_cases[] = {
    {u"ARROW", ce::IDC_ARROW},
    {u"HAND", ce::IDC_HAND},
    {u"IBEAM", ce::IDC_IBEAM},
    {u"SIZENESW", ce::IDC_SIZENESW},
    {u"SIZENS", ce::IDC_SIZENS},
    {u"SIZENWSE", ce::IDC_SIZENWSE},
    {u"SIZEWE", ce::IDC_SIZEWE},
    {u"WAIT", ce::IDC_WAIT},
    {u"SIZEALL", ce::IDC_SIZEALL},
    {u"NO", ce::IDC_NO},
    {u"HELP", ce::IDC_HELP},
    {u"APPSTARTING", ce::IDC_APPSTARTING},
    {u"Hand", nullptr},
    {u"hand", nullptr},
    {u"", nullptr},
    {u"ARROW ", nullptr},
    {u"CROSS", nullptr},
};

TEST(CursorRep, NamesAreExact) {
    DrawingDevice device;
    for (const CursorCase& c : cursor_cases) {
        skin::CursorRep cursor;
        const bool known = cursor.parse(c.name);
        EXPECT_EQ(known, c.id != nullptr) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
        EXPECT_EQ(cursor.handle(), c.id ? ce::LoadCursorW(nullptr, c.id) : nullptr);
    }
}

TEST(CursorRep, WithoutCursorShowsTheArrow) {
    DrawingDevice device;
    skin::CursorRep wait;
    ASSERT_TRUE(wait.parse(u"WAIT"));
    wait.apply();
    EXPECT_EQ(ce::GetCursor(), ce::LoadCursorW(nullptr, ce::IDC_WAIT));
    skin::CursorRep none;
    none.apply();
    EXPECT_EQ(ce::GetCursor(), ce::LoadCursorW(nullptr, ce::IDC_ARROW));
}

struct MetricsCase {
    const char* platform;
    int width, height, dpi;
    Point origin, size;
};

const MetricsCase metrics_cases[] = {
    {"PocketPC", 240, 320, 96, {0, 26}, {240, 268}},    {"PocketPC", 480, 640, 192, {0, 52}, {480, 536}},
    {"PocketPC", 320, 240, 131, {0, 35}, {320, 170}},   {"Smartphone", 176, 220, 96, {0, 20}, {176, 180}},
    {"Smartphone", 240, 320, 131, {0, 27}, {240, 266}}, {"Smartphone", 352, 416, 96, {0, 40}, {352, 336}},
    {"Smartphone", 800, 480, 192, {0, 54}, {800, 372}}, {"Smartphone", 300, 400, 96, {0, 0}, {300, 400}},
};

TEST(ScreenMetrics, SizeDpiAndWorkAreaFollowTheDevice) {
    for (const MetricsCase& c : metrics_cases) {
        DrawingDevice device(skin_testing::drawing_profile(c.platform, c.width, c.height, c.dpi));
        skin::ScreenMetrics metrics;
        EXPECT_EQ(metrics.width(), c.width);
        EXPECT_EQ(metrics.height(), c.height);
        EXPECT_EQ(metrics.dpi(), c.dpi);
        const skin::WorkArea area = skin::get_work_area();
        EXPECT_EQ(area.origin, c.origin) << c.platform << " " << c.width;
        EXPECT_EQ(area.size, c.size) << c.platform << " " << c.width;
    }
}

}  // namespace
