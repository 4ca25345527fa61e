#include "platform/fs/files.h"

#include "platform/device/storage_cards.h"
#include "platform/fs/card_space.h"
#include "platform/fs/file_status_internal.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>

namespace ce {

using namespace fs_detail;

BOOL GetDiskFreeSpaceExW(std::u16string_view path, std::uint64_t* free_to_caller, std::uint64_t* total,
                         std::uint64_t* total_free) {
    struct stat st;
    auto host = existing(path, st);
    if (!host) return FALSE;
    struct statvfs vfs;
    if (::statvfs(host->path.c_str(), &vfs) != 0) return fail_errno();
    std::uint64_t host_free = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    std::uint64_t host_total = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    std::uint64_t host_total_free = static_cast<std::uint64_t>(vfs.f_bfree) * vfs.f_frsize;
    if (auto card = card_holding(host->path); card && card->size_bytes > 0) {
        std::uint64_t used = card_used_bytes(*card);
        std::uint64_t left = used >= card->size_bytes ? 0 : card->size_bytes - used;
        host_free = std::min(host_free, left);
        host_total_free = std::min(host_total_free, left);
        host_total = card->size_bytes;
    }
    if (free_to_caller) *free_to_caller = host_free;
    if (total) *total = host_total;
    if (total_free) *total_free = host_total_free;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD GetTempPathW(DWORD buffer_length, WCHAR* buffer) {
    static constexpr std::u16string_view temp = u"\\Temp\\";
    if (!buffer || buffer_length <= temp.size()) return static_cast<DWORD>(temp.size() + 1);
    std::copy(temp.begin(), temp.end(), buffer);
    buffer[temp.size()] = 0;
    return static_cast<DWORD>(temp.size());
}

}  // namespace ce
