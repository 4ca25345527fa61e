// screentest: draws a test card on the device's screen through the GDI and
// echoes input, to check a display backend by hand.
//   screentest [--picture DEVICE_PATH] [--screenshot FILE.png]
// With --screenshot it saves the card and ends (headless use); otherwise it
// runs until the window is closed or Backspace is pressed. Taps draw dots.
#include "platform/display/display.h"
#include "platform/display/virtual_keys.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/image_api.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace ce;

namespace {

std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void fill(HDC dc, RECT r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void text(HDC dc, const char16_t* face, LONG height, LONG weight, const std::u16string& s, RECT r, UINT flags) {
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    std::memcpy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face) * sizeof(char16_t));
    HFONT f = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, f);
    DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &r, flags);
    SelectObject(dc, old);
    DeleteObject(f);
}

void draw_card(HDC dc, int w, int h, HBITMAP picture) {
    fill(dc, RECT{0, 0, w, h}, RGB(255, 255, 255));
    const COLORREF bars[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0),
                             RGB(0, 255, 255), RGB(255, 0, 255), RGB(0, 0, 0), RGB(128, 128, 128)};
    for (int i = 0; i < 8; ++i) fill(dc, RECT{i * w / 8, 0, (i + 1) * w / 8, 24}, bars[i]);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 96));
    text(dc, u"Tahoma", -16, FW_BOLD, u"Voxtrel screen test", RECT{0, 28, w, 50}, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    text(dc, u"Tahoma", -12, FW_NORMAL,
         widen(std::to_string(w) + " x " + std::to_string(h) + ", " + std::to_string(GetDeviceCaps(dc, BITSPIXEL)) +
               " bits, " + std::to_string(GetDeviceCaps(dc, LOGPIXELSY)) + " dpi"),
         RECT{0, 50, w, 66}, DT_CENTER | DT_SINGLELINE);
    text(dc, u"Courier New", -12, FW_NORMAL, u"Tap to draw, keys are echoed, Back ends.", RECT{4, 70, w - 4, 110},
         DT_WORDBREAK | DT_CENTER);
    if (picture) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, picture);
        BITMAP bm;
        GetObjectW(picture, sizeof bm, &bm);
        BitBlt(dc, (w - bm.bmWidth) / 2, 112, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string shot, picture_path;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--screenshot" && i + 1 < argc) shot = argv[++i];
        else if (a == "--picture" && i + 1 < argc) picture_path = argv[++i];
        else {
            std::fprintf(stderr, "usage: screentest [--picture DEVICE_PATH] [--screenshot FILE.png]\n");
            return 2;
        }
    }
    Display& d = display();
    const int w = d.config().width, h = d.config().height;
    HBITMAP picture = picture_path.empty() ? nullptr : SHLoadDIBitmap(widen(picture_path).c_str());
    if (!picture_path.empty() && !picture) std::fprintf(stderr, "screentest: cannot load %s\n", picture_path.c_str());
    HDC screen = GetDC(nullptr);
    draw_card(screen, w, h, picture);
    d.present();
    if (!shot.empty()) {
        bool ok = d.save_screenshot(shot);
        ReleaseDC(nullptr, screen);
        if (!ok) std::fprintf(stderr, "screentest: cannot write %s\n", shot.c_str());
        return ok ? 0 : 1;
    }
    std::printf("screentest on the %s display; close the window or press Back (Esc) to end\n", d.backend().c_str());
    for (bool running = true; running;) {
        if (!d.wait_event(std::chrono::milliseconds(500))) continue;
        InputEvent e;
        while (running && d.poll_event(e)) {
            switch (e.kind) {
            case InputEvent::Kind::quit: running = false; break;
            case InputEvent::Kind::stylus_down:
            case InputEvent::Kind::stylus_move:
                fill(screen, RECT{e.x - 1, e.y - 1, e.x + 2, e.y + 2}, RGB(200, 0, 0));
                if (e.kind == InputEvent::Kind::stylus_down) std::printf("tap %d %d\n", e.x, e.y);
                break;
            case InputEvent::Kind::key_down:
                std::printf("key 0x%02X\n", e.key);
                if (e.key == VK_ESCAPE) running = false;
                break;
            case InputEvent::Kind::character:
                std::printf("char U+%04X\n", static_cast<unsigned>(e.ch));
                break;
            default: break;
            }
        }
        std::fflush(stdout);
        d.present();
    }
    ReleaseDC(nullptr, screen);
    if (picture) DeleteObject(picture);
    return 0;
}
