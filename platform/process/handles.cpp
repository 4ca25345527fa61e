#include "platform/process/handles.h"

#include "platform/system/last_error.h"

#include <map>
#include <mutex>

namespace ce {
namespace {

std::mutex table_mutex;
std::map<std::uintptr_t, std::shared_ptr<KernelObject>>& table() {
    static auto* t = new std::map<std::uintptr_t, std::shared_ptr<KernelObject>>;
    return *t;
}
std::uintptr_t next_handle = 0x100;

}  // namespace

HANDLE register_kernel_object(std::shared_ptr<KernelObject> object) {
    if (!object) return nullptr;
    std::lock_guard lock(table_mutex);
    const std::uintptr_t h = next_handle;
    next_handle += 4;
    table()[h] = std::move(object);
    return reinterpret_cast<HANDLE>(h);
}

std::shared_ptr<KernelObject> kernel_object(HANDLE handle) {
    std::lock_guard lock(table_mutex);
    auto it = table().find(reinterpret_cast<std::uintptr_t>(handle));
    return it == table().end() ? nullptr : it->second;
}

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<KernelObject> last;  // destroyed outside the lock
    std::lock_guard lock(table_mutex);
    auto it = table().find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == table().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    last = std::move(it->second);
    table().erase(it);
    return 1;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms) {
    auto object = kernel_object(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->wait(timeout_ms);
}

}  // namespace ce
