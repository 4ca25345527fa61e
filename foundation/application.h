// The program's application object and the single-instance check.
//
// Before the Application is made, the main routine asks
// show_running_instance_open_bracket whether an instance already runs: it
// takes the named lock "PellardClass_" + name (waiting while another start
// holds it) and looks at the top-level windows of the device. A window of
// the class "PellardClass_" + name without a parent gets this start's
// command line by WM_COPYDATA (sent: the sender waits until the receiver
// has handled it); else a message box ("Dialog") titled with the name is
// brought to the front. The lock stays held until
// show_running_instance_close_bracket, or the end of the process.
#pragma once

#include "foundation/active.h"
#include "foundation/singleton.h"

#include <memory>
#include <string>

class Application : public Singleton<Application> {
public:
    Application(ce::HINSTANCE instance, const std::u16string& name);
    virtual ~Application();

    CActiveScheduler& scheduler() { return *scheduler_; }
    ce::HINSTANCE instance_handle() const { return instance_; }
    // "PellardClass_" + the application name.
    const std::u16string& window_class_name() const { return window_class_name_; }
    const std::u16string& name() const { return name_; }

    // True when a running instance was found and served; the caller ends.
    static bool show_running_instance_open_bracket(const std::u16string& command_line, const std::u16string& name);
    // Releases and closes the named lock if it is held; harmless twice.
    static void show_running_instance_close_bracket();
    static ce::BOOL EnumProc(ce::HWND hwnd, ce::LPARAM lparam);

private:
    ce::HINSTANCE instance_;
    std::u16string window_class_name_;
    std::u16string name_;
    std::unique_ptr<CActiveScheduler> scheduler_;
};

inline const std::u16string window_class_prefix = u"PellardClass_";
inline const std::u16string empty_command_line_text = u"%CommandLineEmpty%";

// The command line a program of the device was started with: the host's
// arguments after the program, joined by single blanks.
std::u16string command_line_of(int argc, const char* const* argv);
