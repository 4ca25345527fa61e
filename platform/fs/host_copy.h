// Moving a file or folder tree between host file systems, where rename()
// cannot: copy everything, make it durable, then delete the source.
#pragma once

#include "platform/kernel/types.h"

#include <filesystem>

namespace ce {

// to must not exist. On failure the source is left as it was, any partial
// copy is removed, and the handheld's error code is returned; ERROR_SUCCESS
// otherwise.
DWORD move_by_copy(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies one regular file to a new path (O_EXCL unless replace is set),
// keeping its mode and modification time; fsyncs it.
DWORD copy_host_file(const std::filesystem::path& from, const std::filesystem::path& to, bool replace);

}  // namespace ce
