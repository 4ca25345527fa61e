#include "platform/shell/file_info.h"

#include "platform/device/device_path.h"
#include "platform/fs/files.h"

#include <algorithm>
#include <cstring>

namespace ce {
namespace {

constexpr std::uintptr_t icon_base = 0x51C0000;
constexpr int program_icons = 200;  // indexes 10 .. 209

bool ends_with_no_case(std::u16string_view s, std::u16string_view tail) {
    return s.size() >= tail.size() && names_equal_ignoring_case(s.substr(s.size() - tail.size()), tail);
}

int program_icon(std::u16string_view file_name) {
    std::uint32_t h = 2166136261u;
    for (char16_t c : file_name) h = (h ^ fold_name_char(c)) * 16777619u;
    return 10 + int(h % program_icons);
}

}  // namespace

DWORD_PTR SHGetFileInfo(const WCHAR* path, DWORD, SHFILEINFO* info, UINT info_size, UINT flags) {
    if (!path || !info || info_size < sizeof(SHFILEINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string_view p(path);
    if (p.size() >= 2 && p.front() == u'"' && p.back() == u'"') p = p.substr(1, p.size() - 2);
    const DWORD attributes = GetFileAttributesW(p);
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
    const std::size_t cut = p.find_last_of(u"\\/");
    const std::u16string_view name = cut == std::u16string_view::npos ? p : p.substr(cut + 1);
    int index = SYSTEM_GENERIC_ICON;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) index = SYSTEM_FOLDER_ICON;
    else if (ends_with_no_case(name, u".exe") || ends_with_no_case(name, u".dll")) index = program_icon(name);
    info->iIcon = index;
    info->dwAttributes = attributes;
    info->hIcon = (flags & SHGFI_ICON) ? reinterpret_cast<HICON>(icon_base + std::uintptr_t(index)) : nullptr;
    const std::size_t n = std::min<std::size_t>(name.size(), MAX_PATH - 1);
    std::memcpy(info->szDisplayName, name.data(), n * sizeof(WCHAR));
    info->szDisplayName[n] = 0;
    info->szTypeName[0] = 0;
    // The system image list stands behind every icon; any non-zero value.
    return (flags & SHGFI_SYSICONINDEX) ? DWORD_PTR(icon_base) : DWORD_PTR(1);
}

BOOL DestroyIcon(HICON icon) { return icon ? TRUE : FALSE; }

int system_icon_index(HICON icon) {
    const auto v = reinterpret_cast<std::uintptr_t>(icon);
    return v >= icon_base && v < icon_base + 10 + program_icons ? int(v - icon_base) : -1;
}

}  // namespace ce
