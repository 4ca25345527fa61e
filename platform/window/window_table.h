// The device's table of top-level windows, shared by every process of the
// device (files in device_run_dir()/windows). Entries of processes that died
// are ignored and removed by whoever reads them.
#pragma once

#include "platform/kernel/types.h"

namespace ce {

using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

// Every top-level window of the device, top of the z-order first (the most
// recently created or brought to the front), until the callback answers 0.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lparam);
// Class (case-insensitive) and title (exact); null matches any.
HWND FindWindow(const char16_t* class_name, const char16_t* title);

}  // namespace ce
