// Invalid areas and painting. The window system keeps each window's invalid
// rectangle and produces WM_PAINT while it is not empty; the drawing itself
// belongs to the GDI, which supplies window device contexts through
// set_window_dc_provider.
#pragma once

#include "platform/kernel/types.h"

namespace ce {

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

// rect null: the whole client area. The area is clipped to the client.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// The invalid rectangle (empty when valid); true when the window is invalid.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// Sends WM_PAINT at once when the window is invalid.
BOOL UpdateWindow(HWND hwnd);
// Fills `ps` with the invalid rectangle, sends WM_ERASEBKGND when an erase
// was asked for, validates the window and gets a DC from the provider.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// The GDI's side of painting. Without a provider BeginPaint gives a null DC
// (the bookkeeping still works, which is all the window tests need).
class WindowDcProvider {
public:
    virtual ~WindowDcProvider() = default;
    virtual HDC acquire_window_dc(HWND hwnd, const RECT& paint_rect) = 0;
    virtual void release_window_dc(HWND hwnd, HDC dc) = 0;
};
void set_window_dc_provider(WindowDcProvider* provider);
WindowDcProvider* window_dc_provider();

inline bool IsRectEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

}  // namespace ce
