// Automatic call recording: the notification that starts the program for a
// call, the monitor that starts and stops its recordings, and the phone's
// loudspeaker.
#include "app/document.h"

#include "foundation/app_notification.h"
#include "foundation/log.h"
#include "foundation/path.h"

namespace {

constexpr char16_t call_notification[] = u"QuarnVoxtrel.Call";

std::u16string launcher_call_command() {
    return u"\"" + get_expanded_path(u"%app_path%/VoxtrelCommands.exe") + u"\" call";
}

}  // namespace

void Document::set_auto_record(bool on) {
    if (on) {
        if (!set_app_notification(call_notification, launcher_call_command())) {
            get_log() << u"AutoRecord stays off: the call notification cannot be registered\n";
            return;
        }
        auto_record = true;
        call_monitor.reset();
        call_monitor = std::make_unique<CallMonitor>(*this);
        // A long call must not end its recording with the phone's sleep.
        talking_sleep_override(true);
    } else {
        if (!stop_app_notification(call_notification)) {
            get_log() << u"AutoRecord stays on: the call notification cannot be stopped\n";
            return;
        }
        auto_record = false;
        call_monitor.reset();
        talking_sleep_override(false);
    }
}

void Document::on_call_start(const std::u16string& name, const std::u16string& number, int32_t direction) {
    start_record(true, caller_prefix(name.empty() ? number : name), direction);
}

void Document::on_call_stop() {
    get_log() << u"on_call_stop\n";
    if (call_recording) stop();
}

int32_t Document::current_call_state(std::u16string& name, std::u16string& number) {
    return get_call_state(name, number);
}

std::u16string Document::caller_prefix(const std::u16string& caller) {
    return caller_file_prefix(caller);
}

void Document::switch_speaker(bool on) {
    speaker_phone.set_speaker(on);
    speaker_switched_ = on;
}
