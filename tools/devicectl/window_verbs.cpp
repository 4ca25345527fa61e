// windows: the top-level windows of the device, as other programs see them.
#include "platform/device/device.h"
#include "platform/kernel/host_text.h"
#include "platform/window/window.h"
#include "platform/window/window_table.h"
#include "tools/devicectl/verbs.h"

#include <cstdio>
#include <string>

namespace devicectl {
namespace {

std::string text_of(int (*get)(ce::HWND, char16_t*, int), ce::HWND hwnd) {
    char16_t buffer[512];
    const int n = get(hwnd, buffer, 512);
    return ce::to_host_text(std::u16string(buffer, size_t(n > 0 ? n : 0)));
}

ce::BOOL print_window(ce::HWND hwnd, ce::LPARAM) {
    ce::DWORD pid = 0;
    ce::GetWindowThreadProcessId(hwnd, &pid);
    const ce::HWND owner = ce::GetParent(hwnd);
    std::printf("%#llx\t%u\t%s\t%s\t%s\t%s\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(hwnd)),
                unsigned(pid), ce::IsWindowVisible(hwnd) ? "visible" : "hidden",
                text_of(ce::GetClassName, hwnd).c_str(), text_of(ce::GetWindowText, hwnd).c_str(),
                owner ? "owned" : "");
    return 1;
}

int windows(const std::vector<std::string>& args) {
    if (args.size() > 1) return fail("windows takes no arguments");
    if (!std::filesystem::exists(ce::device_profile_path()))
        return fail("no device at " + ce::device_root().string() + " (run devicectl init)");
    std::printf("window\tprocess\tstate\tclass\ttitle\towner\n");
    ce::EnumWindows(print_window, 0);
    return 0;
}

VerbRegistration windows_verb({"windows",
                               "  windows                       list the top-level windows (class, title, process)",
                               windows});

}  // namespace
}  // namespace devicectl
