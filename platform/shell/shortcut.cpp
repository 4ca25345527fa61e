#include "platform/shell/shortcut.h"

#include "platform/device/device_path.h"
#include "platform/system/last_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace ce {

namespace {
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
}

BOOL SHCreateShortcut(const char16_t* shortcut_path, const char16_t* target) {
    if (!shortcut_path || !target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string wide = target;
    std::string bytes = std::to_string(wide.size()) + "#";
    for (char16_t c : wide) {
        if (c > 0xFF) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        bytes.push_back(char(c));
    }
    const auto host = host_path_of(shortcut_path);
    if (!host) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    const int fd = ::open(host->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ERROR_PATH_NOT_FOUND);
        return 0;
    }
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    ::close(fd);
    if (!ok) {
        ::unlink(host->c_str());
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return 1;
}

namespace shell {

std::optional<std::u16string> read_shortcut_target(const std::u16string& shortcut_path) {
    const auto host = host_path_of(shortcut_path);
    if (!host) return std::nullopt;
    std::ifstream in(*host, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto hash = text.find('#');
    if (hash == std::string::npos || hash == 0 || hash > 9) return std::nullopt;
    size_t length = 0;
    for (size_t i = 0; i < hash; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        length = length * 10 + size_t(text[i] - '0');
    }
    std::u16string out;
    for (size_t i = hash + 1; i < text.size() && out.size() < length; ++i)
        out.push_back(char16_t(static_cast<unsigned char>(text[i])));
    return out;
}

}  // namespace shell
}  // namespace ce
