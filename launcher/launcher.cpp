#include "launcher/launcher.h"

#include "foundation/application.h"
#include "foundation/path.h"
#include "launcher/splash.h"
#include "platform/kernel/host_text.h"
#include "platform/process/shell_execute.h"
#include "platform/window/message_queue.h"
#include "platform/window/window.h"

#include <memory>

namespace launcher {

bool wants_splash(const std::u16string& command_line) {
    return command_line.empty() || command_line.compare(0, 6, u"record") == 0;
}

namespace {

void start_main_program(const std::u16string& command_line) {
    const std::u16string program = get_expanded_path(main_program_path);
    ce::SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.lpVerb = u"open";
    info.lpFile = program.c_str();
    info.lpParameters = command_line.c_str();
    info.nShow = ce::SW_SHOWNORMAL;
    // A recorder that cannot start gives no message: the splash, if any,
    // goes after its 20 s.
    ce::ShellExecuteEx(&info);
}

}  // namespace

int run(ce::HINSTANCE instance, const std::u16string& command_line, int show_state) {
    auto application = std::make_unique<Application>(instance, program_name);
    if (Application::show_running_instance_open_bracket(command_line, program_name)) return 0;
    const bool splash = wants_splash(command_line) && show_splash(instance, show_state);
    start_main_program(command_line);
    // The recorder's own check waits on this lock; from here on it, and
    // every further launcher, goes on.
    Application::show_running_instance_close_bracket();
    if (splash) {
        ce::MSG msg;
        while (ce::GetMessage(&msg, nullptr, 0, 0) > 0) {
            ce::TranslateMessage(&msg);
            ce::DispatchMessage(&msg);
        }
    }
    return 0;
}

}  // namespace launcher
