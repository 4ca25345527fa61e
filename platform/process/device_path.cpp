#include "platform/process/device_path.h"

#include "platform/device/device.h"
#include "platform/window/window_internal.h"

namespace ce::process {
namespace {

namespace fs = std::filesystem;

std::string fold(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

}  // namespace

std::optional<fs::path> host_path_of(const std::u16string& device_path) {
    const std::string text = ce::detail::to_utf8(device_path);
    fs::path out = device_root();
    size_t i = 0;
    bool missing = false;
    while (i <= text.size()) {
        size_t j = text.find_first_of("\\/", i);
        if (j == std::string::npos) j = text.size();
        const std::string part = text.substr(i, j - i);
        i = j + 1;
        if (part.empty()) continue;
        if (part == "." || part == "..") return std::nullopt;
        if (part.find('\0') != std::string::npos) return std::nullopt;
        fs::path next = out / part;
        std::error_code ec;
        if (!missing && !fs::exists(next, ec)) {
            bool found = false;
            for (auto it = fs::directory_iterator(out, ec); !ec && it != fs::directory_iterator();
                 it.increment(ec)) {
                if (fold(it->path().filename().string()) == fold(part)) {
                    next = it->path();
                    found = true;
                    break;
                }
            }
            missing = !found;
        }
        out = next;
    }
    return out;
}

}  // namespace ce::process
