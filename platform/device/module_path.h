// The running program's module path as a device path.
#pragma once

#include "platform/kernel/types.h"

#include <string>

namespace ce {

// A program installed under the device root has its own device path
// ("\Program Files\Voxtrel\Voxtrel.exe"); one run from outside the device
// (tests, benchmarks, devicectl) is "\Windows\<its file name>".
std::u16string module_device_path();

// The handheld's call; module must be nullptr (the process). Copies at most
// size characters, zero-terminated when there is room; returns the count
// copied without the zero. When the path does not fit, the buffer is filled
// whole (size characters, no terminator) and size is returned.
DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size);

// Tests stand in another module path (e.g. an installer process's); an empty
// text goes back to the real one.
void set_module_path_for_testing(std::u16string device_path);

}  // namespace ce
