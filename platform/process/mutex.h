// Mutexes, named ones shared by every process of the device. A named mutex
// is a lock file in device_run_dir() held with flock, so the system frees it
// when its owner dies, however it dies. Ownership is per thread and
// recursive, as on the handheld.
#pragma once

#include "platform/kernel/handles.h"

namespace ce {

// A mutex whose owning thread ended without releasing it goes to the next
// waiter with WAIT_ABANDONED (it then owns it).
// Sets ERROR_ALREADY_EXISTS (183) when a mutex of that name was already open
// in some process of the device, else 0. Wait with WaitForSingleObject, close
// with CloseHandle.
HANDLE CreateMutex(const void* security, BOOL initial_owner, const char16_t* name);
// False with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);

}  // namespace ce
