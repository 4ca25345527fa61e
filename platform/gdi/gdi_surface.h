// Hooks for the window system: device contexts over any surface.
//
// How painting plugs in: the window manager keeps each window's rectangle
// on the screen. GetDC(hwnd) and BeginPaint call the source set here, which
// answers with create_surface_dc(display().screen(), client origin, client
// rectangle and, for BeginPaint, the update rectangle as clip_to). The DC
// then draws straight into the framebuffer at the window's place, clipped
// to it; SelectClipRgn(dc, nullptr) resets to that rectangle, never beyond.
// EndPaint/ReleaseDC call ReleaseDC, which frees the DC, and the window
// manager then calls display().present(). A window manager that composes
// off-screen gives each window its own Surface instead and blits it into
// the screen itself.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/gdi/surface.h"

#include <functional>
#include <memory>

namespace ce::gdi {

// A DC that draws on surface with logical (0, 0) at device point origin,
// never outside bounds (device coordinates). ReleaseDC(window, dc) or
// DeleteDC frees it.
HDC create_surface_dc(std::shared_ptr<Surface> surface, POINT origin, RECT bounds, HWND window = nullptr);

// GetDC(hwnd) for a non-null window asks this source; without one it fails.
using WindowDcSource = std::function<HDC(HWND)>;
void set_window_dc_source(WindowDcSource source);

// The surface of a bitmap handle, or null: the window system's composer
// and the screenshot code read pixels through it.
std::shared_ptr<Surface> bitmap_surface(HBITMAP bitmap);

}  // namespace ce::gdi
