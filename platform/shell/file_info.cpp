#include "platform/shell/file_info.h"

#include "platform/device/device_path.h"
#include "platform/system/last_error.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace ce {
namespace {

constexpr std::uintptr_t icon_handle_base = 0x1C000000;
constexpr int program_icons_first = 16;
constexpr int program_icons_count = 1000;
constexpr DWORD_PTR system_image_list = 0x1A000000;

int program_icon_index(const std::u16string& path) {
    std::uint32_t h = 2166136261u;  // FNV-1a over the path without regard to case
    for (char16_t c : path) {
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
        if (c == u'/') c = u'\\';
        h = (h ^ c) * 16777619u;
    }
    return program_icons_first + int(h % program_icons_count);
}

bool is_program(const std::u16string& path) {
    if (path.size() < 4) return false;
    std::u16string tail = path.substr(path.size() - 4);
    for (auto& c : tail)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return tail == u".exe";
}

}  // namespace

DWORD_PTR SHGetFileInfo(const char16_t* path, DWORD, SHFILEINFO* info, UINT info_size, UINT flags) {
    if (!path || (info && info_size < sizeof(SHFILEINFO))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string text = path;
    const auto host = host_path_of(text);
    std::error_code ec;
    if (!host || !std::filesystem::exists(*host, ec)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    const bool folder = std::filesystem::is_directory(*host, ec);
    const int index =
        folder ? shell_folder_icon_index : (is_program(text) ? program_icon_index(text) : shell_document_icon_index);
    if (info) {
        std::memset(info, 0, sizeof *info);
        info->iIcon = index;
        if (flags & SHGFI_ICON) info->hIcon = reinterpret_cast<HICON>(icon_handle_base + std::uintptr_t(index));
        if (flags & SHGFI_DISPLAYNAME) {
            const size_t slash = text.find_last_of(u"\\/");
            const std::u16string name = slash == std::u16string::npos ? text : text.substr(slash + 1);
            const size_t n = std::min<size_t>(name.size(), 259);
            std::memcpy(info->szDisplayName, name.data(), n * sizeof(char16_t));
        }
    }
    return (flags & SHGFI_SYSICONINDEX) ? system_image_list : 1;
}

namespace shell {

int icon_index_of(HICON icon) {
    const auto v = reinterpret_cast<std::uintptr_t>(icon);
    if (v < icon_handle_base || v >= icon_handle_base + program_icons_first + program_icons_count) return -1;
    return int(v - icon_handle_base);
}

}  // namespace shell
}  // namespace ce
