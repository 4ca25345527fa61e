// Kernel object handles: one table per process, so that a handle of a closed
// object is refused instead of reaching freed memory. Every kind of object
// (open file, search, registry key, mutex, process) derives from
// KernelObject; the waitable ones answer WaitForSingleObject.
#pragma once

#include "platform/kernel/types.h"

#include <memory>

namespace ce {

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_ABANDONED = 0x00000080;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED (with the last error set).
    // Objects that cannot be waited on fail with ERROR_INVALID_HANDLE.
    virtual DWORD wait(DWORD timeout_ms);
};

// A new handle for the object; never nullptr nor INVALID_HANDLE_VALUE.
HANDLE register_handle(std::shared_ptr<KernelObject> object);

// The object behind a handle when it is open and of kind T; nullptr otherwise
// (and ERROR_INVALID_HANDLE as last error).
std::shared_ptr<KernelObject> object_of_handle(HANDLE handle);
template <class T>
std::shared_ptr<T> handle_object(HANDLE handle) {
    auto object = std::dynamic_pointer_cast<T>(object_of_handle(handle));
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// Removes the handle; the object goes when its last user lets go of it.
// FALSE with ERROR_INVALID_HANDLE for a handle that is not open.
BOOL CloseHandle(HANDLE handle);

// WAIT_FAILED with ERROR_INVALID_HANDLE for a handle that is not open.
DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms);

}  // namespace ce
