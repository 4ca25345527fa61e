// Device paths ("\Program Files\Voxtrel\Voxtrel.exe") to host paths under
// device_root(). This is the process layer's own small mapping; the general
// one of the file layer supersedes it when both exist.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ce::process {

// '\' and '/' separate; each component that does not exist with its exact
// name is looked up without regard to case. "." and ".." are refused (no
// climbing out of the device). Missing components are kept as written, so
// the result may not exist.
std::optional<std::filesystem::path> host_path_of(const std::u16string& device_path);

}  // namespace ce::process
