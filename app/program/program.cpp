#include "app/program/program.h"

#include "app/document.h"
#include "app/program/main_form.h"
#include "app/program/skin_check.h"
#include "foundation/application.h"
#include "foundation/log.h"
#include "platform/kernel/host_text.h"
#include "platform/shell/message_box.h"
#include "platform/system/clock.h"
#include "skin/form.h"
#include "skin/language.h"
#include "skin/menu_manager.h"
#include "skin/properties.h"
#include "skin/screen_metrics.h"

#include <memory>

namespace program {

StartCommand start_command_of(const std::u16string& command_line) {
    if (command_line.compare(0, 4, u"call") == 0) return StartCommand::call;
    if (command_line.compare(0, 6, u"record") == 0) return StartCommand::record;
    return StartCommand::show;
}

namespace {

void log_tick(const char16_t* mark) {
    get_log() << mark << unsigned(ce::GetTickCount()) << u"\n";
}

// The document's life, with the main form's inside it; false when the main
// skin failed its check (the box was shown, nothing was saved).
bool run_document(const std::u16string& command_line) {
    Document document;
    document.load_settings();

    const skin::Point screen = skin::get_screen_size();
    document.main_properties.load(main_skin_path, screen, {0, 0});
    const std::u16string failure =
        skin_failure_text(document.main_properties, main_skin_path, skin_version_tag, screen);
    if (!failure.empty()) {
        // A second start may go on meanwhile; it finds no form window and
        // starts a recorder of its own once this one has ended.
        Application::show_running_instance_close_bracket();
        get_log() << u"Main skin refused: " << failure << u"\n";
        ce::MessageBoxW(nullptr, failure.c_str(), product_name, ce::MB_ICONWARNING);
        return false;
    }
    skin::load_start_language(document.main_properties, product_name);
    log_tick(u"====2 ");

    std::unique_ptr<skin::Form> form = make_main_form(document.main_properties);
    log_tick(u"====3 ");

    const StartCommand command = start_command_of(command_line);
    if (command == StartCommand::call) {
        // A start for a call that records nothing (AutoRecord off, no call
        // talking, a stale notification) has nothing to stay for: a hidden,
        // idle recorder would only stand in the way of the next start. It
        // is decided while the lock is still held, so that no second start
        // hands its command line to a form that is about to go; that start
        // finds no recorder and starts one of its own.
        document.start_record(true, u"", 0);
        if (!document.is_recording()) {
            get_log() << u"Nothing to record for the call\n";
            form.reset();
            return true;
        }
    }
    Application::show_running_instance_close_bracket();
    if (command != StartCommand::call) {
        if (command == StartCommand::record) document.start_record(false, u"", 0);
        form->show(true);
    }

    log_tick(u"====4 ");
    document.start();
    form->do_modal();

    document.save_settings();
    form.reset();
    return true;
}

}  // namespace

int run(ce::HINSTANCE instance, const std::u16string& command_line) {
    log_tick(u"====1 ");
    get_log() << u"Cmd={" << command_line << u"}\n";
    if (Application::show_running_instance_open_bracket(command_line, program_name)) return 0;

    {
        Application application(instance, program_name);
        skin::use_device_menu_managers();
        run_document(command_line);
    }
    skin::release_screen_dc();
    return 0;
}

}  // namespace program
