// Local memory blocks, as the clipboard and its callers pass them around.
// A handle is the block's address (movable blocks never move here), so
// LocalLock gives the handle back; the platform still knows every live
// block, and a handle that is not one fails instead of crashing.
#pragma once

#include "platform/kernel/types.h"

#include <cstddef>

namespace ce {

using HLOCAL = HANDLE;

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_MOVEABLE = 0x0002;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

// Null with ERROR_NOT_ENOUGH_MEMORY when the block cannot be had.
HLOCAL LocalAlloc(UINT flags, std::size_t bytes);
// Null when freed; the handle itself (ERROR_INVALID_HANDLE) when it is no block.
HLOCAL LocalFree(HLOCAL block);
// 0 for a handle that is no block.
std::size_t LocalSize(HLOCAL block);
void* LocalLock(HLOCAL block);
BOOL LocalUnlock(HLOCAL block);

}  // namespace ce
