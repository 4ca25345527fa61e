// Windows on a headless screen for the screen tests: a fresh 32-bit device
// (exact colours), the screen connected, and windows that paint themselves
// in one colour and record the input messages they get.
#pragma once

#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/window/message_queue.h"
#include "platform/window/paint.h"
#include "platform/window/screen.h"
#include "platform/window/window.h"
#include "tests/platform/gdi_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace screen_testing {

struct Received {
    ce::HWND hwnd;
    ce::UINT message;
    ce::WPARAM wparam;
    int x;
    int y;
    bool operator==(const Received&) const = default;
};

inline std::vector<Received> received;
inline std::map<ce::HWND, int> paints;

// Paints the client in the colour kept in GWL_USERDATA.
inline ce::LRESULT colour_proc(ce::HWND hwnd, ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam) {
    switch (message) {
    case ce::WM_PAINT: {
        ce::PAINTSTRUCT ps;
        ce::HDC dc = ce::BeginPaint(hwnd, &ps);
        ce::HBRUSH brush = ce::CreateSolidBrush(ce::COLORREF(ce::GetWindowLong(hwnd, ce::GWL_USERDATA)));
        ce::RECT client;
        ce::GetClientRect(hwnd, &client);
        ce::FillRect(dc, &client, brush);  // BeginPaint's clip keeps it to the update area
        ce::DeleteObject(brush);
        ce::EndPaint(hwnd, &ps);
        ++paints[hwnd];
        return 0;
    }
    case ce::WM_LBUTTONDOWN:
    case ce::WM_LBUTTONUP:
    case ce::WM_MOUSEMOVE:
    case ce::WM_KEYDOWN:
    case ce::WM_KEYUP:
    case ce::WM_CHAR:
        received.push_back(Received{hwnd, message, wparam, short(ce::LOWORD(lparam)), short(ce::HIWORD(lparam))});
        return 0;
    default:
        return ce::DefWindowProc(hwnd, message, wparam, lparam);
    }
}

class ScreenTest : public gdi_testing::GdiTest {
protected:
    ScreenTest() {
        ce::connect_screen();
        received.clear();
        paints.clear();
        ce::WNDCLASS wc{};
        wc.lpfnWndProc = colour_proc;
        wc.lpszClassName = u"ScreenTestColour";
        ce::RegisterClass(&wc);
    }
    ~ScreenTest() override {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            if (ce::IsWindow(*it)) ce::DestroyWindow(*it);
        pump();
        ce::UnregisterClass(u"ScreenTestColour", nullptr);
    }

    ce::HWND make(ce::COLORREF colour, int x, int y, int w, int h, ce::HWND parent = nullptr) {
        const ce::DWORD style = parent ? ce::WS_CHILD : 0;
        ce::HWND hwnd =
            ce::CreateWindowEx(0, u"ScreenTestColour", u"", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
        ce::SetWindowLong(hwnd, ce::GWL_USERDATA, ce::LONG_PTR(colour));
        ce::ShowWindow(hwnd, ce::SW_SHOW);
        made_.push_back(hwnd);
        return hwnd;
    }

    static void pump() {
        ce::MSG m;
        while (ce::PeekMessage(&m, nullptr, 0, 0, ce::PM_REMOVE)) {
            ce::TranslateMessage(&m);
            ce::DispatchMessage(&m);
        }
    }

    // The screen's colour at a point, as COLORREF.
    static ce::COLORREF at(int x, int y) {
        auto& d = ce::display();
        std::lock_guard lock(d.screen_mutex());
        return ce::gdi::colorref_from_pixel(d.screen()->pixel(x, y) & 0xFFFFFF);
    }

    std::vector<ce::HWND> made_;
};

}  // namespace screen_testing
