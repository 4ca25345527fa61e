// screentest: a window in the work area that draws a test card through the
// GDI and echoes input, to check the device's screen by hand.
//   screentest [--picture DEVICE_PATH] [--screenshot FILE.png]
// With --screenshot it saves what the device shows (title bar included) and
// ends; otherwise it runs until Back (Esc) is pressed. Taps draw dots.
#include "platform/display/display.h"
#include "platform/display/virtual_keys.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/image_api.h"
#include "platform/gdi/png_writer.h"
#include "platform/system/system_info.h"
#include "platform/window/message_queue.h"
#include "platform/window/paint.h"
#include "platform/window/screen.h"
#include "platform/window/window.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace ce;

namespace {

std::u16string widen(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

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
    const COLORREF bars[] = {RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255), RGB(255, 255, 0),
                             RGB(0, 255, 255), RGB(255, 0, 255), RGB(0, 0, 0),   RGB(128, 128, 128)};
    for (int i = 0; i < 8; ++i) fill(dc, RECT{i * w / 8, 0, (i + 1) * w / 8, 24}, bars[i]);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 96));
    text(dc, u"Tahoma", -16, FW_BOLD, u"Voxtrel screen test", RECT{0, 28, w, 50},
         DT_CENTER | DT_SINGLELINE | DT_VCENTER);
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

struct Test {
    HBITMAP picture = nullptr;
    std::string shot;
    bool saved = false;
    int result = 0;
};
Test test;

// What the device shows (the shell's screen with its title bar), else this
// program's own display when it shows the screen itself.
bool save_device_screen(const std::string& file) {
    if (auto screen = read_device_screen()) return gdi::save_png(*screen, file);
    return display().save_screenshot(file);
}

LRESULT card_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        draw_card(dc, client.right, client.bottom, test.picture);
        EndPaint(hwnd, &ps);
        if (!test.shot.empty() && !test.saved) {
            test.saved = true;
            // The shell composes what was painted within its next round.
            SetTimer(hwnd, 1, 200, nullptr);
        }
        return 0;
    }
    case WM_TIMER:
        KillTimer(hwnd, 1);
        if (!save_device_screen(test.shot)) {
            std::fprintf(stderr, "screentest: cannot write %s\n", test.shot.c_str());
            test.result = 1;
        }
        DestroyWindow(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE: {
        const int x = short(LOWORD(lparam)), y = short(HIWORD(lparam));
        HDC dc = GetDC(hwnd);
        fill(dc, RECT{x - 1, y - 1, x + 2, y + 2}, RGB(200, 0, 0));
        ReleaseDC(hwnd, dc);
        if (message == WM_LBUTTONDOWN) std::printf("tap %d %d\n", x, y);
        std::fflush(stdout);
        return 0;
    }
    case WM_KEYDOWN:
        std::printf("key 0x%02X\n", unsigned(wparam));
        std::fflush(stdout);
        if (wparam == VK_ESCAPE) DestroyWindow(hwnd);
        return 0;
    case WM_CHAR:
        std::printf("char U+%04X\n", unsigned(wparam));
        std::fflush(stdout);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(test.result);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wparam, lparam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string picture_path;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--screenshot" && i + 1 < argc)
            test.shot = argv[++i];
        else if (a == "--picture" && i + 1 < argc)
            picture_path = argv[++i];
        else {
            std::fprintf(stderr, "usage: screentest [--picture DEVICE_PATH] [--screenshot FILE.png]\n");
            return 2;
        }
    }
    test.picture = picture_path.empty() ? nullptr : SHLoadDIBitmap(widen(picture_path).c_str());
    if (!picture_path.empty() && !test.picture)
        std::fprintf(stderr, "screentest: cannot load %s\n", picture_path.c_str());
    WNDCLASS wc{};
    wc.lpfnWndProc = card_proc;
    wc.lpszClassName = u"ScreenTest";
    RegisterClass(&wc);
    // The work area: below the shell's title bar, above its menu bar.
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    HWND hwnd = CreateWindowEx(0, wc.lpszClassName, u"Screen test", WS_VISIBLE, work.left, work.top,
                               work.right - work.left, work.bottom - work.top, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd) {
        std::fprintf(stderr, "screentest: cannot create its window\n");
        return 1;
    }
    if (test.shot.empty()) {
        std::printf("screentest on the device's screen; press Back (Esc) to end\n");
        std::fflush(stdout);
    }
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (test.picture) DeleteObject(test.picture);
    return test.result;
}
