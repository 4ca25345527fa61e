// Device paths from arbitrary UTF-16: a path either is refused or maps to a
// host path inside the device root, never through a symlink that leads out
// nor into the state folder (a link to the root included); every name maps
// to a host name that gives it back.
#include "platform/device/device.h"
#include "platform/device/device_path.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path& root() {
    static fs::path r = [] {
        char tmpl[] = "/tmp/voxtrel-fuzz-device-XXXXXX";
        fs::path p = ::mkdtemp(tmpl);
        ce::set_device_root(p);
        fs::create_directories(p / "My Documents" / "My Voxtrel");
        fs::create_directories(p / ".device");
        fs::create_symlink("/etc", p / "out");
        fs::create_symlink(p / "My Documents", p / "in");
        fs::create_symlink(p, p / "rootlink");
        fs::create_symlink("..", p / "My Documents" / "up");
        static fs::path to_remove = p;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(to_remove, ec);
        });
        return fs::path(p);
    }();
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& base = root();
    std::u16string path;
    for (std::size_t i = 0; i + 1 < size; i += 2) path += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    auto host = ce::resolve_device_path(path);
    if (!host) return 0;
    auto rel = host->path.lexically_relative(base);
    if (!rel.empty() && *rel.begin() == "..") std::abort();
    if (!rel.empty() && rel != "." && *rel.begin() == ".device") std::abort();
    if (host->exists) {
        char real[PATH_MAX];
        if (::realpath(host->path.c_str(), real)) {
            std::string r = real;
            char base_real[PATH_MAX];
            std::string b = ::realpath(base.c_str(), base_real);
            if (r.compare(0, b.size(), b) != 0) std::abort();
            auto inside = fs::path(r).lexically_relative(b);
            if (!inside.empty() && *inside.begin() != "." &&
                ce::names_equal_ignoring_case(ce::device_name_of(inside.begin()->string()), u".device"))
                std::abort();
        }
    }
    for (auto name : ce::device_path_components(path))
        if (ce::device_name_of(ce::host_name_of(name)) != name) std::abort();
    std::u16string_view view(path);
    auto cut = view.size() / 2;
    (void)ce::wildcard_match(view.substr(0, cut), view.substr(cut));
    return 0;
}
