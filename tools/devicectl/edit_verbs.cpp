// compose and clipboard: text for the device's edit fields as the input
// method and the clipboard give it.
#include "platform/device/device.h"
#include "platform/kernel/host_text.h"
#include "platform/kernel/local_memory.h"
#include "platform/window/clipboard.h"
#include "platform/window/ime.h"
#include "tools/devicectl/verbs.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace devicectl {
namespace {

bool have_device() {
    return std::filesystem::exists(ce::device_profile_path());
}

int no_device() {
    return fail("no device at " + ce::device_root().string() + " (run devicectl init)");
}

int compose(const std::vector<std::string>& args) {
    if (args.size() != 2) return fail("usage: devicectl compose TEXT");
    if (!have_device()) return no_device();
    if (!ce::compose_on_device(ce::from_host_text(args[1])))
        return fail("no program has the focus (none shows a window)");
    return 0;
}

// The clipboard's Unicode text up to its terminator.
int show_clipboard() {
    if (!ce::OpenClipboard(nullptr)) return fail("the clipboard is open in another program; try again");
    std::u16string text;
    bool have = false;
    if (ce::HANDLE block = ce::GetClipboardData(ce::CF_UNICODETEXT)) {
        have = true;
        const auto* p = static_cast<const char16_t*>(ce::LocalLock(block));
        const size_t units = ce::LocalSize(block) / 2;
        size_t n = 0;
        while (p && n < units && p[n]) ++n;
        if (p) text.assign(p, n);
    }
    ce::CloseClipboard();
    if (!have) {
        std::printf("(no text on the clipboard)\n");
        return 0;
    }
    std::printf("%s\n", ce::to_host_text(text).c_str());
    return 0;
}

int set_clipboard(const std::string& host_text) {
    const std::u16string text = ce::from_host_text(host_text);
    if (!ce::OpenClipboard(nullptr)) return fail("the clipboard is open in another program; try again");
    ce::EmptyClipboard();
    ce::HLOCAL block = ce::LocalAlloc(ce::LMEM_MOVEABLE, (text.size() + 1) * 2);
    bool ok = false;
    if (block) {
        auto* p = static_cast<char16_t*>(ce::LocalLock(block));
        std::memcpy(p, text.c_str(), (text.size() + 1) * 2);
        ok = ce::SetClipboardData(ce::CF_UNICODETEXT, block) != nullptr;
        if (!ok) ce::LocalFree(block);
    }
    ce::CloseClipboard();
    return ok ? 0 : fail("cannot write the clipboard");
}

int clipboard(const std::vector<std::string>& args) {
    if (!have_device()) return no_device();
    if (args.size() == 1) return show_clipboard();
    if (args.size() == 3 && args[1] == "set") return set_clipboard(args[2]);
    if (args.size() == 2 && args[1] == "clear") {
        if (!ce::OpenClipboard(nullptr)) return fail("the clipboard is open in another program; try again");
        ce::EmptyClipboard();
        ce::CloseClipboard();
        return 0;
    }
    return fail("usage: devicectl clipboard [set TEXT | clear]");
}

VerbRegistration compose_verb({"compose",
                               "  compose TEXT                  the input method finishes TEXT for the focus window",
                               compose});
VerbRegistration clipboard_verb({"clipboard",
                                 "  clipboard [set TEXT | clear]  print, set or clear the clipboard's text",
                                 clipboard});

}  // namespace
}  // namespace devicectl
