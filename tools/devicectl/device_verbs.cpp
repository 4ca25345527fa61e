// init and status: creating a device and showing what it is.
#include "platform/device/device.h"
#include "platform/device/device_path.h"
#include "platform/device/special_folders.h"
#include "platform/fs/files.h"
#include "platform/registry/registry.h"
#include "platform/shell/shortcut.h"
#include "platform/system/idle_timer.h"
#include "tools/devicectl/verbs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

namespace devicectl {
namespace {

namespace fs = std::filesystem;

// The device keeps call recordings, caller numbers and the registry: none
// of it is for other users of the host. A device made before this rule is
// narrowed too.
void make_private() {
    ::chmod(ce::device_root().c_str(), 0700);
    ::chmod(ce::device_state_dir().c_str(), 0700);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(ce::device_state_dir(), ec))
        if (entry.is_regular_file(ec)) ::chmod(entry.path().c_str(), 0600);
}

// The browser and mail programs the handheld has: copies of shell-standin,
// built beside devicectl. An existing program is left as it is.
void add_shell_programs() {
    std::error_code ec;
    const fs::path standin = fs::read_symlink("/proc/self/exe", ec).parent_path() / "shell-standin";
    if (ec || !fs::is_regular_file(standin)) {
        std::fprintf(stderr, "devicectl: %s not built; no browser or mail program on the device\n", standin.c_str());
        return;
    }
    for (const char16_t* name : {u"\\Windows\\iexplore.exe", u"\\Windows\\Tmail.exe", u"\\Windows\\pmail.exe"}) {
        const auto host = ce::resolve_device_path(name);
        if (!host || host->exists) continue;
        fs::copy_file(standin, host->path, ec);
        if (!ec) ::chmod(host->path.c_str(), 0700);
    }
}

// The buttons a new handheld comes with. On a Pocket PC they are sub-keys
// of the shell's key root named after the button's key code (0x40 | VK_APPn),
// each with a display name and a default command; on a Smartphone they are
// the long-press shortcut files in \Windows. Buttons already there stay.
struct FactoryButton {
    const char16_t* key;
    const char16_t* name;
    const char16_t* command;
};
const FactoryButton pocket_pc_buttons[] = {
    {u"40C1", u"Button 1", u"\"\\Windows\\calendar.exe\""},
    {u"40C2", u"Button 2", u"\"\\Windows\\poutlook.exe\" contacts"},
    {u"40C3", u"Button 3", u"\"\\Windows\\Tmail.exe\""},
    {u"40C4", u"Button 4", u"\"\\Windows\\iexplore.exe\""},
};
const FactoryButton smartphone_buttons[] = {
    {u"Long_HOME", u"Hold Home", u"\"\\Windows\\quickmenu.exe\""},
    {u"Long_CAMERA", u"Hold Camera", u"\"\\Windows\\camera.exe\""},
    {u"Long_POC", u"Hold Comm Manager", u"\"\\Windows\\commmanager.exe\""},
    {u"Long_VolUp", u"Hold Volume Up", u"\"\\Windows\\voicenotes.exe\""},
};

bool set_text(ce::HKEY key, const char16_t* name, const std::u16string& text) {
    return ce::RegSetValueEx(key, name, 0, ce::REG_SZ, reinterpret_cast<const ce::BYTE*>(text.c_str()),
                             ce::DWORD((text.size() + 1) * sizeof(char16_t))) == ce::LONG(ce::ERROR_SUCCESS);
}

bool add_buttons(bool smartphone) {
    bool ok = true;
    if (smartphone) {
        for (const auto& b : smartphone_buttons) {
            const std::u16string file = std::u16string(u"\\Windows\\") + b.key + u".lnk";
            if (ce::GetFileAttributesW(file.c_str()) != ce::INVALID_FILE_ATTRIBUTES) continue;
            if (!ce::SHCreateShortcut(file.c_str(), b.command)) ok = false;
        }
        return ok;
    }
    for (const auto& b : pocket_pc_buttons) {
        const std::u16string path = std::u16string(u"SOFTWARE\\Microsoft\\Shell\\Keys\\") + b.key;
        ce::HKEY key = nullptr;
        ce::DWORD disposition = 0;
        if (ce::RegCreateKeyEx(ce::HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, ce::KEY_ALL_ACCESS, nullptr, &key,
                               &disposition) != ce::LONG(ce::ERROR_SUCCESS)) {
            ok = false;
            continue;
        }
        if (disposition == ce::REG_CREATED_NEW_KEY)
            ok = set_text(key, u"Name", b.name) && set_text(key, u"", b.command) && ok;
        ce::RegCloseKey(key);
    }
    return ok;
}

int init(const std::vector<std::string>& args) {
    if (args.size() > 2) return fail("usage: devicectl init [DIR]");
    if (args.size() == 2) {
        // An empty folder name would make a device of the current folder.
        if (args[1].empty()) return fail("init needs a folder name, not ''");
        ce::set_device_root(args[1]);
    }
    std::error_code ec;
    std::filesystem::create_directories(ce::device_state_dir(), ec);
    if (ec) return fail("cannot create " + ce::device_state_dir().string() + ": " + ec.message());
    ce::device_run_dir();
    if (!std::filesystem::exists(ce::device_profile_path()) &&
        !ce::default_device_profile().save(ce::device_profile_path()))
        return fail("cannot write the profile");
    if (!ce::create_device_folders()) return fail("cannot create the special folders");
    make_private();
    add_shell_programs();
    std::string platform = ce::device_profile().get("platform", "PocketPC");
    for (char& c : platform) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (!add_buttons(platform == "smartphone")) return fail("cannot give the device its buttons");
    make_private();  // the registry and logs made just now
    std::printf("%s\n", ce::device_root().c_str());
    return 0;
}

int status(const std::vector<std::string>& args) {
    if (args.size() > 1) return fail("status takes no arguments");
    if (!std::filesystem::exists(ce::device_profile_path()))
        return fail("no device at " + ce::device_root().string() + " (run devicectl init)");
    std::printf("%s\n", ce::device_root().c_str());
    const auto profile = ce::device_profile();
    for (const auto& [k, v] : profile.values()) std::printf("%s = %s\n", k.c_str(), v.c_str());
    // What a person holding the device would notice: whether its screen is
    // lit, and whether a program keeps it from idling.
    std::ifstream power(ce::device_state_dir() / "display_power");
    std::string word;
    std::printf("display power: %s\n", power >> word && word == "off" ? "off" : "on");
    const ce::IdleTimerState idle = ce::idle_timer_state();
    if (idle.resets == 0) {
        std::printf("idle timer: never reset\n");
    } else {
        char when[32] = "?";
        std::tm local{};
        if (localtime_r(&idle.last, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
        std::printf("idle timer: reset %llu times, last at %s\n", static_cast<unsigned long long>(idle.resets), when);
    }
    return 0;
}

VerbRegistration init_verb({"init", "  init [DIR]                    create a device (default: the current one)", init,
                            false});
VerbRegistration status_verb({"status",
                              "  status                        print the device root, its profile, the display\n"
                              "                                power and the idle timer",
                              status});

}  // namespace
}  // namespace devicectl
