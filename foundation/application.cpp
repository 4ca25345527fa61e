#include "foundation/application.h"

#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/kernel/host_text.h"
#include "platform/process/mutex.h"
#include "platform/system/com.h"
#include "platform/window/window_table.h"

namespace {

// The check's state belongs to the process, not to the Application.
struct InstanceCheck {
    std::u16string command_line;
    std::u16string name;
    std::u16string class_name;
    ce::HANDLE mutex = nullptr;
    bool found = false;
};
InstanceCheck check;

Application* the_application = nullptr;

}  // namespace

Application::Application(ce::HINSTANCE instance, const std::u16string& name) {
    ce::CoInitializeEx(nullptr, ce::COINIT_MULTITHREADED);
    instance_ = instance;
    window_class_name_ = window_class_prefix + name;
    name_ = name;
    if (the_application) fatal_error(u"Application::Application", u"instance != 0");
    the_application = this;
    scheduler_ = std::make_unique<CActiveScheduler>(instance_, window_class_name_);
}

Application::~Application() {
    scheduler_.reset();
    show_running_instance_close_bracket();
    the_application = nullptr;
    ce::CoUninitialize();
}

bool Application::show_running_instance_open_bracket(const std::u16string& command_line, const std::u16string& name) {
    get_log() << u"Application::show_running_instance_open_bracket cmd_line=" << command_line << u"\n";
    check.name = name;
    check.class_name = window_class_prefix + name;
    check.command_line = command_line;
    check.found = false;
    if (!check.mutex) check.mutex = ce::CreateMutex(nullptr, FALSE, check.class_name.c_str());
    if (!check.mutex) {
        get_log() << u"Application::show_running_instance_open_bracket mutex==0\n";
        return false;
    }
    // A start that is still on its way holds the lock until its main window
    // exists, so two quick starts never both miss each other.
    ce::WaitForSingleObject(check.mutex, ce::INFINITE);
    ce::EnumWindows(&Application::EnumProc, 0);
    return check.found;
}

void Application::show_running_instance_close_bracket() {
    if (!check.mutex) return;
    ce::ReleaseMutex(check.mutex);
    ce::CloseHandle(check.mutex);
    check.mutex = nullptr;
}

ce::BOOL Application::EnumProc(ce::HWND hwnd, ce::LPARAM) {
    char16_t class_buffer[39] = {};
    const int length = ce::GetClassName(hwnd, class_buffer, 39);
    if (ce::GetParent(hwnd)) return TRUE;
    const std::u16string class_name(class_buffer, std::size_t(length > 0 ? length : 0));
    if (class_name == check.class_name) {
        std::u16string handle;
        append_int64(handle, std::int64_t(reinterpret_cast<std::uintptr_t>(hwnd)));
        get_log() << u"Application::EnumProc window found hwnd=" << handle << u" 1\n";
        check.found = true;
        const std::u16string text = check.command_line.empty() ? empty_command_line_text : check.command_line;
        ce::COPYDATASTRUCT data{};
        data.dwData = 0;
        data.cbData = ce::DWORD(text.size() * 2);
        data.lpData = const_cast<char16_t*>(text.data());
        ce::SendMessage(hwnd, ce::WM_COPYDATA, 0, reinterpret_cast<ce::LPARAM>(&data));
        get_log() << u"Application::EnumProc window found 2\n";
        return FALSE;
    }
    if (class_name == u"Dialog") {
        char16_t title[260] = {};
        const int n = ce::GetWindowText(hwnd, title, 260);
        if (std::u16string(title, std::size_t(n > 0 ? n : 0)) == check.name) {
            get_log() << u"Application::EnumProc window found 2\n";
            check.found = true;
            ce::SetForegroundWindow(hwnd);
            return FALSE;
        }
    }
    return TRUE;
}

std::u16string command_line_of(int argc, const char* const* argv) {
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) joined += ' ';
        joined += argv[i];
    }
    return ce::from_host_text(joined);
}
