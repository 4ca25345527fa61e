#include "launcher/splash.h"

#include "foundation/path.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/image_api.h"
#include "platform/window/message_queue.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "platform/window/window_table.h"
#include "skin/hdc_selector.h"

namespace launcher {
namespace {

// The picture belongs to the process while the splash lives; a second
// splash replaces it.
struct SplashPicture {
    ce::HBITMAP bitmap = nullptr;
    int width = 0;
    int height = 0;

    void release() {
        if (bitmap) ce::DeleteObject(bitmap);
        bitmap = nullptr;
        width = height = 0;
    }
};
SplashPicture picture;

void load_picture() {
    picture.release();
    picture.bitmap = ce::SHLoadDIBitmap(get_expanded_path(splash_picture_path).c_str());
    if (!picture.bitmap) return;  // a missing file: no picture, 0 x 0
    ce::BITMAP info{};
    if (ce::GetObjectW(picture.bitmap, sizeof info, &info) == 0) return;
    picture.width = int(info.bmWidth);
    picture.height = int(info.bmHeight);
}

void paint(ce::HWND hwnd) {
    ce::PAINTSTRUCT ps{};
    const ce::HDC dc = ce::BeginPaint(hwnd, &ps);
    {
        skin::HDCSelector source(dc, picture.bitmap);
        if (source.dc()) ce::BitBlt(dc, 0, 0, picture.width, picture.height, source.dc(), 0, 0, ce::SRCCOPY);
    }
    ce::EndPaint(hwnd, &ps);
}

}  // namespace

ce::LRESULT splash_window_proc(ce::HWND hwnd, ce::UINT message, ce::WPARAM wparam, ce::LPARAM lparam) {
    switch (message) {
    case ce::WM_PAINT:
        paint(hwnd);
        return 0;
    case ce::WM_TIMER:
        if (wparam == splash_timeout_timer) {
            ce::PostMessage(hwnd, ce::WM_CLOSE, 0, 0);
        } else if (wparam == splash_check_timer) {
            if (ce::FindWindow(main_window_class, nullptr)) ce::PostMessage(hwnd, ce::WM_CLOSE, 0, 0);
        }
        return 0;
    case ce::WM_DESTROY:
        ce::KillTimer(hwnd, splash_timeout_timer);
        ce::KillTimer(hwnd, splash_check_timer);
        picture.release();
        ce::PostQuitMessage(0);
        return 0;
    default:
        return ce::DefWindowProc(hwnd, message, wparam, lparam);
    }
}

bool show_splash(ce::HINSTANCE instance, int show_state) {
    ce::WNDCLASS wc{};
    wc.style = ce::CS_HREDRAW | ce::CS_VREDRAW;
    wc.lpfnWndProc = splash_window_proc;
    wc.hInstance = instance;
    // The programs of this device carry no icon resources, so the class has
    // none, as on a module without one.
    wc.hIcon = nullptr;
    wc.hCursor = ce::LoadCursorW(nullptr, ce::IDC_ARROW);
    wc.hbrBackground = static_cast<ce::HBRUSH>(ce::GetStockObject(ce::WHITE_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = splash_class_name;
    if (!ce::RegisterClass(&wc)) return false;

    load_picture();
    const ce::HDC screen = ce::GetDC(nullptr);
    const int screen_width = ce::GetDeviceCaps(screen, ce::HORZRES);
    const int screen_height = ce::GetDeviceCaps(screen, ce::VERTRES);
    ce::ReleaseDC(nullptr, screen);
    const ce::HWND hwnd = ce::CreateWindowEx(0, splash_class_name, splash_title, ce::WS_POPUP,
                                             (screen_width - picture.width) / 2, (screen_height - picture.height) / 2,
                                             picture.width, picture.height, nullptr, nullptr, instance, nullptr);
    if (!hwnd) {
        picture.release();
        return false;
    }
    ce::ShowWindow(hwnd, show_state);
    ce::UpdateWindow(hwnd);
    ce::SetTimer(hwnd, splash_timeout_timer, splash_timeout_ms, nullptr);
    ce::SetTimer(hwnd, splash_check_timer, splash_check_ms, nullptr);
    return true;
}

}  // namespace launcher
