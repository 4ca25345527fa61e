// A search handle over entries found ahead of time, shared by the file and
// the storage-card enumerations so that FindClose ends either.
#pragma once

#include "platform/fs/files.h"

#include <vector>

namespace ce {

// INVALID_HANDLE_VALUE with empty_error when entries is empty; otherwise
// *first gets entries[0] and FindNextFileW walks the rest.
HANDLE open_entry_list(std::vector<WIN32_FIND_DATAW> entries, WIN32_FIND_DATAW* first, DWORD empty_error);

}  // namespace ce
