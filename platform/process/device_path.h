// Device paths ("\Program Files\Voxtrel\Voxtrel.exe") to host paths under
// device_root(), for the process layer: the device's one mapping
// (resolve_device_path in platform/device), host path only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ce::process {

// As resolve_device_path: names found without regard to case, ".." never
// above the root, links that leave the device and the state folder refused
// (std::nullopt, last error set). Missing components are kept as written,
// so the result may not exist.
std::optional<std::filesystem::path> host_path_of(const std::u16string& device_path);

}  // namespace ce::process
