// button and keys: the device's hardware buttons as the shell sees them
// (registry keys on a Pocket PC, shortcut files on a Smartphone).
#include "foundation/hardware_key.h"
#include "platform/device/device.h"
#include "platform/kernel/host_text.h"
#include "platform/process/shell_execute.h"
#include "platform/registry/notifications.h"
#include "platform/shell/shortcut.h"
#include "tools/devicectl/verbs.h"

#include <cstdio>

namespace devicectl {
namespace {

std::string utf8(const std::u16string& s) {
    return ce::to_host_text(s);
}

bool same(const std::u16string& a, const std::string& b) {
    const std::u16string w = ce::from_host_text(b);
    if (a.size() != w.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = w[i];
        if (x >= u'A' && x <= u'Z') x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = char16_t(y - u'A' + u'a');
        if (x != y) return false;
    }
    return true;
}

// The key's own name: the registry sub-key, or the shortcut's file title.
std::u16string short_name(const HardwareKey& key) {
    const std::u16string& where = key.key_path().empty() ? key.shortcut_file() : key.key_path();
    std::u16string tail = where.substr(where.find_last_of(u"\\/") + 1);
    if (!key.shortcut_file().empty()) tail = tail.substr(0, tail.rfind(u'.'));
    return tail;
}

std::vector<HardwareKey> loaded_keys() {
    auto keys = list_hardware_keys();
    for (auto& k : keys) k.load();  // Smartphone keys come unloaded
    return keys;
}

bool have_device() {
    return std::filesystem::exists(ce::device_profile_path());
}

int keys(const std::vector<std::string>& args) {
    if (args.size() != 1) return fail("keys takes no arguments");
    if (!have_device()) return fail("no device at " + ce::device_root().string() + " (run devicectl init)");
    std::printf("key\tname\tcommand\treset command\n");
    for (const auto& k : loaded_keys())
        std::printf("%s\t%s\t%s\t%s\n", utf8(short_name(k)).c_str(), utf8(k.name()).c_str(), utf8(k.command()).c_str(),
                    utf8(k.reset_command()).c_str());
    return 0;
}

int button(const std::vector<std::string>& args) {
    if (args.size() != 2) return fail("usage: button NAME");
    if (!have_device()) return fail("no device at " + ce::device_root().string() + " (run devicectl init)");
    for (const auto& k : loaded_keys()) {
        if (!same(short_name(k), args[1]) && !same(k.name(), args[1])) continue;
        // A shortcut's target may name an icon after a '?'.
        const std::u16string command = k.command().substr(0, k.command().find(u'?'));
        if (command.empty()) return fail("button " + args[1] + " has no command");
        std::u16string program, parameters;
        ce::split_command_line(command, &program, &parameters);
        ce::SHELLEXECUTEINFO info{};
        info.cbSize = sizeof info;
        info.lpVerb = u"open";
        info.lpFile = program.c_str();
        info.lpParameters = parameters.c_str();
        if (!ce::ShellExecuteEx(&info))
            return fail("cannot start " + utf8(command) + " (error " + std::to_string(ce::GetLastError()) + ")");
        std::printf("started %s\n", utf8(command).c_str());
        return 0;
    }
    return fail("no button '" + args[1] + "' (devicectl keys lists them)");
}

VerbRegistration keys_verb({"keys", "  keys                          list the hardware buttons and their commands",
                            keys});
VerbRegistration button_verb({"button", "  button NAME                   press a hardware button: run its command",
                              button});

}  // namespace
}  // namespace devicectl
