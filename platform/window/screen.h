// The window system on the device's screen.
//
// Each visible top-level window of this process keeps a picture of itself
// (a surface of its size); window DCs (BeginPaint, GetDC(hwnd)) draw into
// that picture at the window's place, clipped to the client area, to every
// ancestor's client area and, for BeginPaint, to the update rectangle.
// Releasing a window DC composes the screen: the pictures of the visible
// top-level windows, bottom of the z-order first (the foreground window
// last), over black, then presents it. Showing, hiding, moving or
// destroying a window invalidates the windows under the area it changed.
//
// The first thread that paints opens the display and becomes its input
// thread: its GetMessage/PeekMessage turn the display's events into input
// messages (stylus to the window under the point, or the capture, in client
// coordinates; keys and characters to the focus window). That thread also
// pumps the sdl window, which must stay on the thread that opened it.
//
// The first process of the device that paints owns the device's screen
// (<run>/display names it); devicectl asks it for screenshots and hands it
// input over its socket in <run>.
#pragma once

#include "platform/display/display.h"
#include "platform/gdi/surface.h"
#include "platform/window/paint.h"

#include <memory>
#include <vector>

namespace ce {

// The painting on the screen: the default window DC provider. Tests that
// replaced it put it back with set_window_dc_provider(&screen_dc_provider())
// and connect_screen().
WindowDcProvider& screen_dc_provider();
// Installs the provider and the GDI's window DC hooks (done at start).
void connect_screen();

// Composes the visible windows' pictures on the display and presents it.
void compose_screen();

// One display event as input messages; the input thread's loop calls it.
void route_input_event(const InputEvent& event);

// The live process that shows the device's screen, 0 for none.
DWORD display_owner_process();
// What the owner's screen shows now (black while switched off); null when
// no program owns the screen or it does not answer.
std::shared_ptr<gdi::Surface> read_device_screen();
// Hands events to the owner's display, in order; false when none answers.
bool send_device_input(const std::vector<InputEvent>& events);

}  // namespace ce
