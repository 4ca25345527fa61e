// Windows painting on the screen: place, clipping, z-order and what is
// painted again when a window stops covering another.
#include "platform/gdi/image_decoder.h"
#include "tests/platform/screen_test_support.h"

#include <fstream>

namespace {

using namespace ce;
using namespace screen_testing;

constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0;

class ScreenPaint : public ScreenTest {};

TEST_F(ScreenPaint, WindowShowsAtItsPlaceAndNowhereElse) {
    make(kRed, 20, 30, 50, 40);
    pump();
    const struct {
        int x, y;
        COLORREF expected;
    } cases[] = {
        {20, 30, kRed},   {69, 69, kRed},   {44, 50, kRed},                      // corners and middle
        {19, 30, kBlack}, {70, 30, kBlack}, {20, 29, kBlack}, {20, 70, kBlack},  // just outside
    };
    for (const auto& c : cases) EXPECT_EQ(at(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(ScreenPaint, ScreenshotHoldsTheWindow) {
    make(kGreen, 100, 200, 10, 10);
    pump();
    const auto file = device_.host("shot.png");
    ASSERT_TRUE(display().save_screenshot(file));
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto image = gdi::decode_image(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels[size_t(205) * 240 + 105] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(image->pixels[size_t(205) * 240 + 95] & 0xFFFFFF, 0u);
}

TEST_F(ScreenPaint, ChildIsClippedToItsParentsClientArea) {
    HWND parent = make(kBlue, 10, 10, 60, 60);
    make(kWhite, 30, 30, 50, 50, parent);  // reaches beyond the parent
    pump();
    EXPECT_EQ(at(40, 40), kWhite);
    EXPECT_EQ(at(69, 69), kWhite);
    EXPECT_EQ(at(39, 39), kBlue);
    EXPECT_EQ(at(70, 70), kBlack) << "outside the parent";
    EXPECT_EQ(at(85, 85), kBlack);
}

TEST_F(ScreenPaint, PaintingOnlyChangesTheUpdateArea) {
    HWND w = make(kRed, 0, 0, 100, 100);
    pump();
    SetWindowLong(w, GWL_USERDATA, LONG_PTR(kGreen));
    RECT part{10, 10, 20, 20};
    InvalidateRect(w, &part, 0);
    pump();
    EXPECT_EQ(at(10, 10), kGreen);
    EXPECT_EQ(at(19, 19), kGreen);
    EXPECT_EQ(at(20, 20), kRed);
    EXPECT_EQ(at(9, 15), kRed);
}

TEST_F(ScreenPaint, GetDcDrawsAtTheWindowClippedToItsClient) {
    HWND w = make(kRed, 50, 60, 20, 20);
    pump();
    HDC dc = GetDC(w);
    ASSERT_NE(dc, nullptr);
    const auto presents = display().presents();
    RECT huge{-100, -100, 1000, 1000};
    HBRUSH brush = CreateSolidBrush(kWhite);
    FillRect(dc, &huge, brush);
    DeleteObject(brush);
    EXPECT_EQ(ReleaseDC(w, dc), 1);
    EXPECT_GT(display().presents(), presents) << "releasing shows what was drawn";
    EXPECT_EQ(at(50, 60), kWhite);
    EXPECT_EQ(at(69, 79), kWhite);
    EXPECT_EQ(at(49, 60), kBlack);
    EXPECT_EQ(at(70, 79), kBlack);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(std::uintptr_t(0x1234))), nullptr) << "no such window";
}

TEST_F(ScreenPaint, LaterWindowCoversAndForegroundComesOnTop) {
    HWND below = make(kBlue, 0, 0, 100, 100);
    HWND above = make(kGreen, 50, 50, 100, 100);
    pump();
    EXPECT_EQ(at(75, 75), kGreen);
    EXPECT_EQ(at(25, 25), kBlue);
    EXPECT_EQ(at(125, 125), kGreen);
    ASSERT_TRUE(SetForegroundWindow(below));
    pump();
    EXPECT_EQ(at(75, 75), kBlue) << "the foreground window is on top";
    EXPECT_EQ(at(125, 125), kGreen);
    ASSERT_TRUE(SetForegroundWindow(above));
    pump();
    EXPECT_EQ(at(75, 75), kGreen);
}

// Each way of uncovering the lower window makes it paint the part it gets back.
struct Uncover {
    const char* name;
    void (*act)(HWND above);
    COLORREF at_125_125;  // what shows afterwards where only the upper window was
};

class ScreenUncover : public ScreenTest, public ::testing::WithParamInterface<Uncover> {};

TEST_P(ScreenUncover, WindowBelowPaintsAgain) {
    HWND below = make(kBlue, 0, 0, 100, 100);
    HWND above = make(kGreen, 50, 50, 100, 100);
    pump();
    ASSERT_EQ(at(75, 75), kGreen);
    const int before = paints[below];
    GetParam().act(above);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(below, &update, 0));
    EXPECT_EQ(update.left, 50);
    EXPECT_EQ(update.top, 50);
    EXPECT_EQ(update.right, 100);
    EXPECT_EQ(update.bottom, 100);
    pump();
    EXPECT_EQ(paints[below], before + 1);
    EXPECT_EQ(at(75, 75), kBlue);
    EXPECT_EQ(at(125, 125), GetParam().at_125_125);
}

INSTANTIATE_TEST_SUITE_P(Ways, ScreenUncover,
                         ::testing::Values(Uncover{"hide", [](HWND w) { ShowWindow(w, SW_HIDE); }, kBlack},
                                           Uncover{"move", [](HWND w) { MoveWindow(w, 120, 120, 100, 100, 1); },
                                                   kGreen},
                                           Uncover{"destroy", [](HWND w) { DestroyWindow(w); }, kBlack}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ScreenPaint, HidingAChildRepaintsItsParentThere) {
    HWND parent = make(kBlue, 0, 0, 100, 100);
    HWND child = make(kWhite, 10, 10, 20, 20, parent);
    pump();
    ASSERT_EQ(at(15, 15), kWhite);
    ShowWindow(child, SW_HIDE);
    pump();
    EXPECT_EQ(at(15, 15), kBlue);
}

}  // namespace
