#include "platform/device/module_path.h"

#include "platform/device/device_path.h"
#include "platform/kernel/host_text.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <mutex>

namespace ce {
namespace {

std::mutex override_mutex;
std::u16string module_override;

}  // namespace

std::u16string module_device_path() {
    {
        std::lock_guard<std::mutex> lock(override_mutex);
        if (!module_override.empty()) return module_override;
    }
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return u"\\Windows\\unknown.exe";
    std::filesystem::path exe(std::string(buffer, static_cast<std::size_t>(n)));
    if (auto device = device_path_of_host(exe)) return *device;
    return u"\\Windows\\" + from_host_text(exe.filename().string());
}

DWORD GetModuleFileNameW(HMODULE, WCHAR* buffer, DWORD size) {
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::u16string path = module_device_path();
    if (path.size() >= size) {
        std::copy_n(path.begin(), size, buffer);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::copy(path.begin(), path.end(), buffer);
    buffer[path.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

void set_module_path_for_testing(std::u16string device_path) {
    std::lock_guard<std::mutex> lock(override_mutex);
    module_override = std::move(device_path);
}

}  // namespace ce
