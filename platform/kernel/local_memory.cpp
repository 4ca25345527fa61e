#include "platform/kernel/local_memory.h"

#include "platform/system/last_error.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace ce {
namespace {

std::mutex blocks_mutex;
// Address -> size of every live block.
std::unordered_map<void*, std::size_t>& blocks() {
    static auto* b = new std::unordered_map<void*, std::size_t>;
    return *b;
}

}  // namespace

HLOCAL LocalAlloc(UINT flags, std::size_t bytes) {
    // A zero-byte block is still a distinct block with a size of 0.
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (flags & LMEM_ZEROINIT) std::memset(p, 0, bytes ? bytes : 1);
    std::lock_guard lock(blocks_mutex);
    blocks()[p] = bytes;
    return p;
}

HLOCAL LocalFree(HLOCAL block) {
    if (!block) return nullptr;
    {
        std::lock_guard lock(blocks_mutex);
        if (!blocks().erase(block)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return block;
        }
    }
    std::free(block);
    return nullptr;
}

std::size_t LocalSize(HLOCAL block) {
    std::lock_guard lock(blocks_mutex);
    auto it = blocks().find(block);
    if (it == blocks().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return it->second;
}

void* LocalLock(HLOCAL block) {
    std::lock_guard lock(blocks_mutex);
    if (!blocks().count(block)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return block;
}

BOOL LocalUnlock(HLOCAL block) {
    std::lock_guard lock(blocks_mutex);
    return blocks().count(block) ? 1 : 0;
}

}  // namespace ce
