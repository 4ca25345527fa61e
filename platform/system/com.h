// COM's per-thread start and end. Nothing of COM is emulated beyond the
// count of initialisations, which tells S_OK from S_FALSE as the handheld does.
#pragma once

#include "platform/kernel/types.h"

namespace ce {

constexpr DWORD COINIT_MULTITHREADED = 0x0;

// S_OK for the thread's first initialisation, S_FALSE for a further one.
HRESULT CoInitializeEx(void* reserved, DWORD co_init);
void CoUninitialize();

}  // namespace ce
