// Kernel-object handles: one table per process, so CloseHandle and
// WaitForSingleObject work for every kind of object the platform makes.
#pragma once

#include "platform/window/windows_types.h"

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
    virtual DWORD wait(DWORD timeout_ms) = 0;
};

HANDLE register_kernel_object(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> kernel_object(HANDLE handle);

BOOL CloseHandle(HANDLE handle);
DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms);

}  // namespace ce
