// install and uninstall: the stand-in for the handheld's CAB installer. It
// copies the deliverables and the assets the build lists in its assets.txt
// (nothing else of the build folder) into \Program Files\Voxtrel, keeps
// "InstallDir", makes the Start-menu shortcut and calls the four hooks of
// setup.dll in the installer's order; uninstall calls the removal hooks and
// removes what install put there.
#include "foundation/registry.h"
#include "platform/device/device.h"
#include "platform/device/device_path.h"
#include "platform/device/special_folders.h"
#include "platform/fs/files.h"
#include "platform/kernel/host_text.h"
#include "platform/process/module.h"
#include "platform/shell/shortcut.h"
#include "platform/system/system_info.h"
#include "setup/setup_hooks.h"
#include "tools/devicectl/verbs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace devicectl {
namespace {

namespace fs = std::filesystem;

const std::u16string install_dir = u"\\Program Files\\Voxtrel";
const std::u16string install_key = u"HKEY_LOCAL_MACHINE\\Software\\Apps\\QUARN Voxtrel";
const char* const deliverables[] = {"Voxtrel.exe", "VoxtrelCommands.exe", "setup.dll"};

std::string utf8(const std::u16string& s) {
    return ce::to_host_text(s);
}
std::u16string utf16(const std::string& s) {
    return ce::from_host_text(s);
}

// What install put on the device, one device path a line, so that uninstall
// removes exactly that (a file the program made later stays).
fs::path manifest_path() {
    return ce::device_state_dir() / "installed-Voxtrel.txt";
}

bool is_smartphone_device() {
    char16_t text[200] = {};
    ce::SystemParametersInfo(ce::SPI_GETPLATFORMTYPE, sizeof text, text, 0);
    return std::u16string(text) == u"SmartPhone";
}

std::u16string program_shortcut() {
    const int folder = is_smartphone_device() ? ce::CSIDL_STARTMENU : ce::CSIDL_PROGRAMS;
    return ce::special_folder_path(folder) + u"\\Voxtrel.lnk";
}

std::optional<fs::path> host_of(const std::u16string& device_path) {
    auto h = ce::resolve_device_path(device_path);
    if (!h) return std::nullopt;
    return h->path;
}

// The installer's hold on the library. It stays loaded to the end of this
// short process: its process-wide state (log, registry connection, shell
// library) is made to last as long as the process, as in the programs.
class SetupLibrary {
public:
    explicit SetupLibrary(const std::u16string& path) : module_(ce::LoadLibrary(path.c_str())) {}
    SetupLibrary(const SetupLibrary&) = delete;
    SetupLibrary& operator=(const SetupLibrary&) = delete;
    template <class F>
    F get(const char* name) const {
        return module_ ? reinterpret_cast<F>(ce::GetProcAddress(module_, name)) : nullptr;
    }
    bool loaded() const { return module_ != nullptr; }

private:
    ce::HMODULE module_;
};

bool device_exists() {
    return fs::exists(ce::device_profile_path());
}

// The library's own copy of the platform finds the device through the
// environment, as the installed programs do.
void export_device() {
    ::setenv("VOXTREL_DEVICE", ce::device_root().c_str(), 1);
}

// The build's list of its assets (bin/assets.txt): one path a line,
// relative to the bin folder, '/' between levels. A line that leaves the
// folder is refused rather than copied from somewhere else.
std::optional<std::vector<fs::path>> read_asset_list(const fs::path& build, std::string* error) {
    std::ifstream in(build / "assets.txt");
    if (!in) {
        *error = build.string() + " holds no assets.txt (build the skins first)";
        return std::nullopt;
    }
    std::vector<fs::path> assets;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        const fs::path rel(line);
        bool ok = rel.is_relative() && line.find('\\') == std::string::npos;
        for (const auto& part : rel)
            if (part.empty() || part == "." || part == "..") ok = false;
        if (!ok) {
            *error = "assets.txt names '" + line + "', which is not a file of the build";
            return std::nullopt;
        }
        std::error_code ec;
        if (!fs::is_regular_file(build / rel, ec)) {
            *error = "assets.txt names " + line + ", which is not built";
            return std::nullopt;
        }
        assets.push_back(rel);
    }
    return assets;
}

int install(const std::vector<std::string>& args) {
    if (args.size() != 2) return fail("usage: install BUILD_DIR");
    if (!device_exists()) return fail("no device at " + ce::device_root().string() + " (run devicectl init)");
    const fs::path build = fs::absolute(args[1]);
    if (!fs::is_regular_file(build / "setup.dll")) return fail(build.string() + " holds no setup.dll");
    // Installing again, as the installer does with a package that is there
    // already: the hooks are told, the files replaced, and removal later
    // takes what both installs put there.
    std::vector<std::u16string> installed;
    const bool again = fs::exists(manifest_path());
    if (again) {
        std::ifstream previous(manifest_path());
        for (std::string line; std::getline(previous, line);)
            if (!line.empty()) installed.push_back(utf16(line));
    }
    std::string asset_error;
    const auto assets = read_asset_list(build, &asset_error);
    if (!assets) return fail(asset_error);
    ce::create_device_folders();
    export_device();

    const auto target = host_of(install_dir);
    std::error_code ec;
    if (!target || (fs::create_directories(*target, ec), ec)) return fail("cannot create the program folder");
    const auto note = [&installed](const std::u16string& path) {
        if (std::find(installed.begin(), installed.end(), path) == installed.end()) installed.push_back(path);
    };
    // The installer unpacks the setup library first and asks it before it
    // copies anything else.
    fs::copy_file(build / "setup.dll", *target / "setup.dll", fs::copy_options::overwrite_existing, ec);
    if (ec) return fail("cannot copy setup.dll: " + ec.message());
    note(install_dir + u"\\setup.dll");
    SetupLibrary setup(install_dir + u"\\setup.dll");
    auto install_init = setup.get<InstallInitFn>("Install_Init");
    auto install_exit = setup.get<InstallExitFn>("Install_Exit");
    if (!install_init || !install_exit) return fail("setup.dll lacks its install hooks");
    if (install_init(nullptr, TRUE, again ? TRUE : FALSE, install_dir.c_str()) != 0)
        return fail("Install_Init refused");

    for (const char* name : deliverables) {
        if (std::string(name) == "setup.dll") continue;
        if (!fs::is_regular_file(build / name)) {
            std::fprintf(stderr, "devicectl: %s not built yet; left out\n", name);
            continue;
        }
        fs::copy_file(build / name, *target / name, fs::copy_options::overwrite_existing, ec);
        if (ec) return fail(std::string("cannot copy ") + name + ": " + ec.message());
        fs::permissions(*target / name, fs::perms::owner_all, fs::perm_options::add, ec);
        note(install_dir + u"\\" + utf16(name));
    }
    // Skins with their pictures, and whatever else the build lists.
    for (const auto& rel : *assets) {
        fs::create_directories((*target / rel).parent_path(), ec);
        fs::copy_file(build / rel, *target / rel, fs::copy_options::overwrite_existing, ec);
        if (ec) return fail("cannot copy " + rel.string() + ": " + ec.message());
        std::u16string device_path = install_dir;
        for (const auto& part : rel) device_path += u"\\" + utf16(part.string());
        note(device_path);
    }
    if (!write_registry_string(install_key, u"InstallDir", install_dir)) return fail("cannot write InstallDir");
    const std::u16string shortcut = program_shortcut();
    const std::u16string shortcut_target = u"\"" + install_dir + u"\\Voxtrel.exe\"";
    ce::DeleteFileW(shortcut);
    if (!ce::SHCreateShortcut(shortcut.c_str(), shortcut_target.c_str()))
        std::fprintf(stderr, "devicectl: cannot create %s\n", utf8(shortcut).c_str());

    std::ofstream manifest(manifest_path());
    for (const auto& p : installed) manifest << utf8(p) << "\n";
    manifest.close();
    install_exit(nullptr, install_dir.c_str(), 0, 0, 0, 0, 0);
    std::printf("%s into %s\n", again ? "installed again" : "installed", utf8(install_dir).c_str());
    return 0;
}

// A shortcut of ours is one whose target starts one of the programs.
bool is_our_shortcut(const std::u16string& path) {
    auto t = ce::shell::read_shortcut_target(path);
    return t && t->find(install_dir + u"\\Voxtrel") != std::u16string::npos;
}

// The library reads the log switch with the create-or-open call, which
// leaves HKEY_CURRENT_USER\Software\QUARN behind even on a device where
// nobody set anything: such an empty key goes with the program.
void remove_if_empty(ce::HKEY root, const char16_t* parent, const char16_t* name) {
    ce::HKEY key = nullptr;
    const std::u16string path = std::u16string(parent) + u"\\" + name;
    if (ce::RegOpenKeyEx(root, path.c_str(), 0, 0, &key) != ce::LONG(ce::ERROR_SUCCESS)) return;
    char16_t entry[ce::MAX_REGISTRY_NAME + 1];
    ce::DWORD size = ce::MAX_REGISTRY_NAME + 1;
    const bool no_values =
        ce::RegEnumValue(key, 0, entry, &size, nullptr, nullptr, nullptr, nullptr) == ce::LONG(ce::ERROR_NO_MORE_ITEMS);
    size = ce::MAX_REGISTRY_NAME + 1;
    const bool no_keys =
        ce::RegEnumKeyEx(key, 0, entry, &size, nullptr, nullptr, nullptr, nullptr) == ce::LONG(ce::ERROR_NO_MORE_ITEMS);
    ce::RegCloseKey(key);
    if (no_values && no_keys) {
        ce::HKEY parent_key = nullptr;
        if (ce::RegOpenKeyEx(root, parent, 0, 0, &parent_key) == ce::LONG(ce::ERROR_SUCCESS)) {
            ce::RegDeleteKey(parent_key, name);
            ce::RegCloseKey(parent_key);
        }
    }
}

int uninstall(const std::vector<std::string>& args) {
    if (args.size() != 1) return fail("usage: uninstall");
    if (!device_exists()) return fail("no device at " + ce::device_root().string() + " (run devicectl init)");
    std::ifstream manifest(manifest_path());
    if (!manifest) return fail("Voxtrel is not installed");
    std::vector<std::u16string> installed;
    for (std::string line; std::getline(manifest, line);)
        if (!line.empty()) installed.push_back(utf16(line));
    manifest.close();
    export_device();
    {
        SetupLibrary setup(install_dir + u"\\setup.dll");
        auto uninstall_init = setup.get<UninstallInitFn>("Uninstall_Init");
        auto uninstall_exit = setup.get<UninstallExitFn>("Uninstall_Exit");
        if (!uninstall_init || !uninstall_exit)
            std::fprintf(stderr, "devicectl: setup.dll missing or without its removal hooks; removing anyway\n");
        if (uninstall_init && uninstall_init(nullptr, install_dir.c_str()) != 0) return fail("Uninstall_Init refused");
        // The library is still loaded while the files go, as on the handheld;
        // on Linux an open shared object survives its deletion.
        for (const auto& p : installed) ce::DeleteFileW(p);
        const std::u16string shortcut = program_shortcut();
        if (is_our_shortcut(shortcut)) ce::DeleteFileW(shortcut);
        if (uninstall_exit) uninstall_exit(nullptr);
    }
    // Folders install made, deepest first, when nothing else is in them.
    if (auto host = host_of(install_dir)) {
        std::vector<fs::path> folders;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(*host, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_directory()) folders.push_back(it->path());
        for (auto it = folders.rbegin(); it != folders.rend(); ++it) fs::remove(*it, ec);
        fs::remove(*host, ec);
        if (fs::exists(*host))
            std::fprintf(stderr, "devicectl: %s keeps files the program made\n", utf8(install_dir).c_str());
    }
    ce::HKEY apps = nullptr;
    if (ce::RegOpenKeyEx(ce::HKEY_LOCAL_MACHINE, u"Software\\Apps", 0, 0, &apps) == ce::LONG(ce::ERROR_SUCCESS)) {
        ce::RegDeleteKey(apps, u"QUARN Voxtrel");
        ce::RegCloseKey(apps);
    }
    remove_if_empty(ce::HKEY_CURRENT_USER, u"Software", u"QUARN");
    fs::remove(manifest_path());
    std::printf("removed %s\n", utf8(install_dir).c_str());
    return 0;
}

VerbRegistration install_verb({"install",
                               "  install BUILD_DIR             install Voxtrel from a build (its bin folder)",
                               install});
VerbRegistration uninstall_verb({"uninstall", "  uninstall                     remove Voxtrel again", uninstall});

}  // namespace
}  // namespace devicectl
