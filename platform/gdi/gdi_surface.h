// Hooks for the window system: device contexts over any surface.
//
// How painting plugs in: the window system keeps a picture (a Surface) of
// each top-level window. GetDC(hwnd) and BeginPaint call the source set
// here, which answers with create_surface_dc(picture, client origin inside
// it, client rectangle and, for BeginPaint, the update rectangle). The DC
// draws into the picture, clipped to it; SelectClipRgn(dc, nullptr) resets
// to that rectangle, never beyond. ReleaseDC frees the DC and calls the
// released hook, with which the window system composes the pictures on
// display().screen() and presents it. GetDC(nullptr) draws on the screen
// itself.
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
// Called after ReleaseDC freed a DC made for a window (create_surface_dc
// with a window), outside the GDI's lock: the window system shows what was
// drawn.
using WindowDcReleased = std::function<void(HWND)>;
void set_window_dc_released(WindowDcReleased released);

// The surface of a bitmap handle, or null: the window system's composer
// and the screenshot code read pixels through it.
std::shared_ptr<Surface> bitmap_surface(HBITMAP bitmap);

}  // namespace ce::gdi
