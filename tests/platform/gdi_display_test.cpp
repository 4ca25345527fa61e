#include "gdi_test_support.h"

#include "platform/display/virtual_keys.h"
#include "platform/gdi/image_decoder.h"
#include "platform/gdi/png_writer.h"
#include "tests/support/scoped_env.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

using namespace ce;

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The display of the process that shows the device's screen.
class GdiDisplay : public gdi_testing::GdiTest {
protected:
    GdiDisplay() { set_display_role(DisplayRole::device_screen); }
    ~GdiDisplay() override {
        shutdown_display();
        set_display_role(DisplayRole::client);
    }
};

TEST_F(GdiDisplay, ScreenshotRoundTripsThroughPng) {
    HDC screen = GetDC(nullptr);
    HBRUSH colours[] = {CreateSolidBrush(RGB(255, 0, 0)), CreateSolidBrush(RGB(0, 128, 255)),
                        CreateSolidBrush(RGB(1, 2, 3))};
    RECT a{0, 0, 240, 100}, b{10, 100, 230, 200}, c{239, 319, 240, 320};
    FillRect(screen, &a, colours[0]);
    FillRect(screen, &b, colours[1]);
    FillRect(screen, &c, colours[2]);
    ReleaseDC(nullptr, screen);
    for (HBRUSH br : colours) DeleteObject(br);

    fs::path shot = device_.host("shot.png");
    ASSERT_TRUE(display().save_screenshot(shot));
    auto img = ce::gdi::decode_image(read_all(shot));
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 240);
    ASSERT_EQ(img->height, 320);
    const auto& fb = *display().screen();
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x)
            ASSERT_EQ(img->pixels[static_cast<std::size_t>(y) * 240 + x] & 0xFFFFFF, fb.pixel(x, y) & 0xFFFFFF)
                << x << "," << y;
    EXPECT_EQ(img->pixels[5] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img->pixels[319 * 240 + 239] & 0xFFFFFF, 0x010203u);

    // ImageMagick agrees that it is a valid 240 x 320 PNG.
    pid_t pid = fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execlp("identify", "identify", shot.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(GdiDisplay, PresentsAreCounted) {
    unsigned long before = display().presents();
    display().present();
    display().present();
    EXPECT_EQ(display().presents(), before + 2);
}

TEST_F(GdiDisplay, ScreenOffShowsBlackWhileTheFramebufferKeepsDrawing) {
    HDC screen = GetDC(nullptr);
    RECT all{0, 0, 240, 320};
    FillRect(screen, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    display().set_power(false);
    EXPECT_FALSE(display().powered());
    fs::path shot = device_.host("off.png");
    ASSERT_TRUE(display().save_screenshot(shot));
    auto img = ce::gdi::decode_image(read_all(shot));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixels[0] & 0xFFFFFF, 0u);
    EXPECT_EQ(GetPixel(screen, 0, 0), 0xFFFFFFu);
    display().set_power(true);
    ReleaseDC(nullptr, screen);
}

TEST_F(GdiDisplay, PngWriterRefusesWhatItCannotWrite) {
    ce::gdi::Surface s(2, 2, 32);
    EXPECT_FALSE(ce::gdi::save_png(s, device_.host("no/such/folder/x.png")));
    EXPECT_FALSE(fs::exists(device_.host("no/such/folder/x.png.tmp")));
    ce::gdi::Surface empty(0, 0, 32);
    EXPECT_FALSE(ce::gdi::save_png(empty, device_.host("empty.png")));
}

TEST_F(GdiDisplay, InputEventsComeOutInOrderAcrossThreads) {
    Display& d = display();
    InputEvent e;
    EXPECT_FALSE(d.poll_event(e));
    EXPECT_FALSE(d.wait_event(std::chrono::milliseconds(20)));
    std::thread injector([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        d.post_event({InputEvent::Kind::stylus_down, 10, 20, 0, 0});
        d.post_event({InputEvent::Kind::stylus_up, 10, 21, 0, 0});
        d.post_event({InputEvent::Kind::key_down, 0, 0, VK_TSOFT1, 0});
        d.post_event({InputEvent::Kind::character, 0, 0, 0, u'\u00e9'});
    });
    EXPECT_TRUE(d.wait_event(std::chrono::seconds(10)));
    injector.join();
    ASSERT_TRUE(d.poll_event(e));
    EXPECT_EQ(e.kind, InputEvent::Kind::stylus_down);
    EXPECT_EQ(e.x, 10);
    EXPECT_EQ(e.y, 20);
    ASSERT_TRUE(d.poll_event(e));
    EXPECT_EQ(e.kind, InputEvent::Kind::stylus_up);
    ASSERT_TRUE(d.poll_event(e));
    EXPECT_EQ(e.key, 0x70u);
    ASSERT_TRUE(d.poll_event(e));
    EXPECT_EQ(e.ch, u'\u00e9');
    EXPECT_FALSE(d.poll_event(e));
}

TEST_F(GdiDisplay, SetCursorReturnsThePreviousOneAndShowsTheWaitIndicator) {
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_TRUE(wait);
    ASSERT_TRUE(arrow);
    EXPECT_NE(wait, arrow);
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1234)), nullptr);
    EXPECT_EQ(LoadCursorW(reinterpret_cast<HINSTANCE>(1), IDC_ARROW), nullptr) << "no cursor resources";
    EXPECT_EQ(LoadCursorW(nullptr, u"ARROW"), nullptr);

    HCURSOR before = SetCursor(arrow);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(GetCursor(), wait);
    EXPECT_TRUE(display().wait_indicator_shown());
    EXPECT_EQ(SetCursor(arrow), wait);  // a scoped wait cursor restoring the previous one
    EXPECT_FALSE(display().wait_indicator_shown());
    SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
    EXPECT_TRUE(display().wait_indicator_shown());
    SetCursor(before);
}

TEST_F(GdiDisplay, SetCursorDoesNotOpenTheDisplayButALaterOneShowsIt) {
    shutdown_display();
    HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_EQ(display_if_open(), nullptr);
    EXPECT_TRUE(display().wait_indicator_shown());
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_FALSE(display().wait_indicator_shown());
    SetCursor(before);
}

TEST_F(GdiDisplay, BackendComesFromTheProfileAndFallsBackToHeadless) {
    EXPECT_EQ(display().backend(), "headless");
    EXPECT_EQ(make_display("no-such-backend", DisplayConfig{}), nullptr);
    // Without a host display SDL cannot start, and the device still runs.
    {
        const testing_support::ScopedEnv no_x("DISPLAY", nullptr), no_wayland("WAYLAND_DISPLAY", nullptr),
            driver("SDL_VIDEODRIVER", "x11"), sdl("VOXTREL_DISPLAY", "sdl");
        shutdown_display();
        testing::internal::CaptureStderr();
        EXPECT_EQ(display().backend(), "headless");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("running headless"), std::string::npos) << err;
    }
    shutdown_display();
}

TEST_F(GdiDisplay, SdlBackendOpensAWindowWhenADisplayExists) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no host display";
#if defined(__SANITIZE_ADDRESS__)
    // The host's X and GL drivers leak on purpose and load from modules
    // that leak checking cannot name; the plain build covers this test.
    GTEST_SKIP() << "host graphics drivers under the leak checker";
#endif
    DisplayConfig config;
    config.zoom = 1;
    auto d = make_display("sdl", config);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->backend(), "sdl");
    d->present();
    InputEvent e;
    d->poll_event(e);  // pumping host events must not block
}

TEST_F(GdiDisplay, SdlMapsMouseToStylusAndKeysToTheKeypad) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no host display";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "host graphics drivers under the leak checker";
#endif
    DisplayConfig config;
    config.zoom = 2;
    auto d = make_display("sdl", config);
    ASSERT_TRUE(d);
    InputEvent e;
    while (d->poll_event(e)) {}  // whatever the window system said on opening
    SDL_Event ev{};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.x = 21;
    ev.button.y = 41;
    SDL_PushEvent(&ev);
    struct Key {
        SDL_Keycode host;
        unsigned device;
    };
    const Key keys[] = {{SDLK_F1, VK_TSOFT1},     {SDLK_F2, VK_TSOFT2}, {SDLK_RETURN, VK_RETURN},
                        {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_q, 'Q'},        {SDLK_7, '7'},
                        {SDLK_F8, VK_TSTAR},      {SDLK_F9, VK_TPOUND}, {SDLK_PAGEUP, VK_PRIOR},
                        {SDLK_F6, VK_TVOLUMEUP}};
    for (const Key& k : keys) {
        SDL_Event kev{};
        kev.type = SDL_KEYDOWN;
        kev.key.keysym.sym = k.host;
        SDL_PushEvent(&kev);
    }
    ASSERT_TRUE(d->poll_event(e));
    EXPECT_EQ(e.kind, InputEvent::Kind::stylus_down);
    EXPECT_EQ(e.x, 10) << "window pixels divided by the zoom";
    EXPECT_EQ(e.y, 20);
    for (const Key& k : keys) {
        ASSERT_TRUE(d->poll_event(e));
        EXPECT_EQ(e.kind, InputEvent::Kind::key_down);
        EXPECT_EQ(e.key, k.device) << SDL_GetKeyName(k.host);
    }
}

// Text typed on the host keyboard arrives in UTF-8 and reaches the device as
// UTF-16 units: a character beyond the BMP as its two surrogates.
TEST_F(GdiDisplay, SdlTypedTextArrivesAsUtf16Units) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no host display";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "host graphics drivers under the leak checker";
#endif
    auto d = make_display("sdl", DisplayConfig{});
    ASSERT_TRUE(d);
    InputEvent e;
    while (d->poll_event(e)) {}
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    std::strcpy(ev.text.text, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA4");  // a, e acute, euro, microphone
    SDL_PushEvent(&ev);
    const std::u16string expected = u"a\u00E9\u20AC\U0001F3A4";
    std::u16string typed;
    while (typed.size() < expected.size() && d->poll_event(e)) {
        ASSERT_EQ(e.kind, InputEvent::Kind::character);
        typed += e.ch;
    }
    EXPECT_EQ(typed, expected);
}

TEST_F(GdiDisplay, ProfileGivesScreenSizeDepthAndZoom) {
    ce::DeviceProfile p = gdi_testing::profile_with(24, 320, 240, 130);
    p.set("display_zoom", "3");
    p.save(ce::device_profile_path());
    DisplayConfig c = display_config_from_profile();
    EXPECT_EQ(c.width, 320);
    EXPECT_EQ(c.height, 240);
    EXPECT_EQ(c.dpi, 130);
    EXPECT_EQ(c.depth, 32) << "depths other than 16 are kept as 32 bits";
    EXPECT_EQ(c.zoom, 3);
    const testing_support::ScopedEnv zoom("VOXTREL_ZOOM", "1");
    EXPECT_EQ(display_config_from_profile().zoom, 1);
}

}  // namespace

namespace {

using ce::VIDEO_POWER_MANAGEMENT;

int power_escape(HDC dc, int escape, VIDEO_POWER_MANAGEMENT* vpm) {
    return ce::ExtEscape(dc, escape, sizeof *vpm, reinterpret_cast<const char*>(vpm), sizeof *vpm,
                         reinterpret_cast<char*>(vpm));
}

class GdiPowerEscapes : public gdi_testing::GdiTest {};

TEST_F(GdiPowerEscapes, SwitchTheDisplayOffAndOn) {
    HDC screen = ce::GetDC(nullptr);
    ce::DWORD asked = ce::SETPOWERMANAGEMENT;
    EXPECT_GT(ce::ExtEscape(screen, ce::QUERYESCSUPPORT, 4, reinterpret_cast<const char*>(&asked), 0, nullptr), 0);
    asked = 4242;
    EXPECT_EQ(ce::ExtEscape(screen, ce::QUERYESCSUPPORT, 4, reinterpret_cast<const char*>(&asked), 0, nullptr), 0);

    VIDEO_POWER_MANAGEMENT vpm;
    vpm.PowerState = ce::VideoPowerOff;
    EXPECT_GT(power_escape(screen, ce::SETPOWERMANAGEMENT, &vpm), 0);
    EXPECT_FALSE(ce::display().powered());
    std::ifstream state(device_.host(".device/display_power"));
    std::string word;
    state >> word;
    EXPECT_EQ(word, "off");
    VIDEO_POWER_MANAGEMENT got{};
    got.PowerState = 0;
    EXPECT_GT(power_escape(screen, ce::GETPOWERMANAGEMENT, &got), 0);
    EXPECT_EQ(got.Length, 12u);
    EXPECT_EQ(got.PowerState, ce::VideoPowerOff);

    vpm.PowerState = ce::VideoPowerOn;
    power_escape(screen, ce::SETPOWERMANAGEMENT, &vpm);
    EXPECT_TRUE(ce::display().powered());
    vpm.PowerState = 9;
    EXPECT_LT(power_escape(screen, ce::SETPOWERMANAGEMENT, &vpm), 0) << "unknown power state";
    EXPECT_LT(ce::ExtEscape(screen, ce::SETPOWERMANAGEMENT, 4, "abcd", 0, nullptr), 0) << "short record";
    EXPECT_TRUE(ce::display().powered());
    ce::ReleaseDC(nullptr, screen);
}

TEST_F(GdiPowerEscapes, ADriverWithoutThemLeavesTheDisplayAlone) {
    ce::DeviceProfile p = gdi_testing::profile_with(32);
    p.set("display_power_escapes", "off");
    p.save(ce::device_profile_path());
    HDC screen = ce::GetDC(nullptr);
    ce::DWORD asked = ce::SETPOWERMANAGEMENT;
    EXPECT_EQ(ce::ExtEscape(screen, ce::QUERYESCSUPPORT, 4, reinterpret_cast<const char*>(&asked), 0, nullptr), 0);
    VIDEO_POWER_MANAGEMENT vpm;
    vpm.PowerState = ce::VideoPowerOff;
    EXPECT_EQ(power_escape(screen, ce::SETPOWERMANAGEMENT, &vpm), 0);
    EXPECT_TRUE(ce::display().powered());
    ce::ReleaseDC(nullptr, screen);
}

}  // namespace
