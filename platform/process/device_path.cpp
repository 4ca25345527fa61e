#include "platform/process/device_path.h"

#include "platform/device/device_path.h"

namespace ce::process {

std::optional<std::filesystem::path> host_path_of(const std::u16string& device_path) {
    auto host = resolve_device_path(device_path);
    if (!host) return std::nullopt;
    return host->path;
}

}  // namespace ce::process
